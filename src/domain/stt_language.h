#pragma once

#include "base/record.h"

#include <string>
#include <vector>

namespace bw {

/// A dictation language: a code such as "en", or "all" for none in particular, and its display name.
struct SttLanguage {
    std::string code;
    std::string name;

    bool operator==(const SttLanguage&) const = default;
};

Fields<SttLanguage> json_fields(Tag<SttLanguage>);

/// English, Spanish, French, German, Polish and "All Languages", in that order.
std::vector<SttLanguage> default_stt_languages();

}  // namespace bw
