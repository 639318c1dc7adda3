#include "domain/stt_language.h"

#include "base/embedded.h"

#include <nlohmann/json.hpp>

namespace bw {

Fields<SttLanguage> json_fields(Tag<SttLanguage>) {
    return {"SttLanguage", field("code", &SttLanguage::code).required(),
            field("name", &SttLanguage::name).required()};
}

SttLanguages default_stt_languages() {
    static const SttLanguages languages = [] {
        const auto tables = parse_json(read_resource("settings/stt_languages.json")).value();
        return from_json_value<SttLanguages>(tables.at("default")).value();
    }();
    return languages;
}

}  // namespace bw
