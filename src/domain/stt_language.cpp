/*
 * Reads the lists of dictation languages from one embedded JSON resource, where each list stands
 * under its own name.
 */
#include "domain/stt_language.h"

#include "base/embedded.h"

#include <nlohmann/json.hpp>

namespace bw {

Fields<SttLanguage> json_fields(Tag<SttLanguage>) {
    return {"SttLanguage", field("code", &SttLanguage::code).required(),
            field("name", &SttLanguage::name).required()};
}

namespace {

SttLanguages built_in_list(std::string_view name) {
    const auto tables = parse_json(read_resource("settings/stt_languages.json")).value();
    return from_json_value<SttLanguages>(tables.at(name)).value();
}

}  // namespace

SttLanguages default_stt_languages() {
    // Parsed on the first call and kept for the life of the program; each caller gets its own copy
    // and may change it.
    static const SttLanguages languages = built_in_list("default");
    return languages;
}

SttLanguages builtin_curated_stt_languages() {
    static const SttLanguages languages = built_in_list("curated");
    return languages;
}

}  // namespace bw
