#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Reading what a speech service answered: the text inside a JSON wrapper, stray CJK characters, and the
/// replies that are no transcription at all.
namespace bw {

/// The transcript inside a reply that came back as JSON: a JSON string, or an object's "text",
/// "transcription" or "transcript", or its only member when that is a string. Anything else stays as it is.
std::string unwrap_json_transcript(std::string_view reply);

/// Whether speech in this language is written with CJK characters.
bool is_cjk_language(std::string_view code);

/// Drops Han, kana, Hangul and CJK punctuation and full-width forms, which speech services invent for
/// silence in recordings of other languages.
std::string remove_cjk(std::string_view text);

/// What a transcription attempt is held against to tell whether it is usable.
struct UsabilityRules {
    /// Replies given instead of a transcription, in lower case.
    std::vector<std::string> retry_phrases;
    /// A retry phrase counts only in a reply shorter than this many characters.
    std::size_t retry_phrase_max_length = 100;
    /// The prompt sent with the recording; a model that echoes it heard nothing.
    std::string sent_prompt;
};

/// Blank, or for a plain transcription a reply that services give for a recording they could not hear.
bool is_unusable_transcript(std::string_view text, bool transcribing, const UsabilityRules& rules);

/// The container of a recording, as a file extension, told by its first bytes; "wav" when unknown.
std::string_view audio_format_of(std::string_view bytes);

}  // namespace bw
