#include "domain/stt_language.h"

namespace bw {

Fields<SttLanguage> json_fields(Tag<SttLanguage>) {
    return {"SttLanguage", field("code", &SttLanguage::code).required(),
            field("name", &SttLanguage::name).required()};
}

std::vector<SttLanguage> default_stt_languages() {
    return {{"en", "English"}, {"es", "Spanish"}, {"fr", "French"},
            {"de", "German"},  {"pl", "Polish"},  {"all", "All Languages"}};
}

}  // namespace bw
