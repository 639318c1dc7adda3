#include "locale/translate.h"

#include "base/embedded.h"
#include "base/json_codec.h"
#include "base/product.h"

namespace bw {
namespace {

TextTable build_builtin_en_strings() {
    auto table = from_json_text<TextTable>(read_resource("texts/en.json")).value();
    for (auto& [key, text] : table) text = fill_placeholders(text, {{"site", maker_site()}});
    return table;
}

}  // namespace

const TextTable& builtin_en_strings() {
    static const TextTable table = build_builtin_en_strings();
    return table;
}

std::string translate(std::string_view key, Placeholders values) {
    const auto row = builtin_en_strings().find(key);
    if (row == builtin_en_strings().end()) return fmt::format("[{}]", key);
    return fill_placeholders(row->second, values);
}

}  // namespace bw
