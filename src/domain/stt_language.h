#pragma once

#include "base/record.h"

#include <string>
#include <vector>

namespace bw {

/// A dictation language: a code such as "en", or "all" for none in particular, and its display name.
struct SttLanguage {
    std::string code;
    std::string name;

    friend bool operator==(const SttLanguage&, const SttLanguage&) = default;
};

Fields<SttLanguage> json_fields(Tag<SttLanguage>);

using SttLanguages = std::vector<SttLanguage>;

/// The quick selection offered when recording: English, Spanish, French, German, Polish, and "all" last.
SttLanguages default_stt_languages();
/// Every language that the interface offers for dictation, "all" first.
SttLanguages builtin_curated_stt_languages();

}  // namespace bw
