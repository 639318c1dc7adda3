/*
 * Cleans up and judges what a speech service returns, and tells an audio format from its first
 * bytes. The functions keep no state and do not call one another, so the caller chooses which to
 * apply and in what order. Where they cannot decide, they fall back: a reply that cannot be
 * unwrapped is returned unchanged, and unknown audio is called wav.
 */
#include "application/pipeline/transcript.h"

#include "base/json.h"
#include "base/text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace bw {
namespace {

/// The text between a leading "```" line and a closing "```", or the text itself.
std::string_view without_code_fence(std::string_view text) {
    text = trim(text);
    // Six characters are the least that hold two separate fences; a lone "```" both starts and
    // ends with the same one.
    if (!text.starts_with("```") || !text.ends_with("```") || text.size() < 6) return text;
    text.remove_suffix(3);
    const auto line_end = text.find('\n');
    if (line_end == std::string_view::npos) return text;
    // The whole opening line goes, with any language tag: "```json", "{}" and "```" on three lines
    // give "{}".
    return trim(text.substr(line_end + 1));
}

bool in_cjk_block(char32_t c) {
    static constexpr std::array<std::pair<char32_t, char32_t>, 16> blocks{{
        {0x1100, 0x11FF},    // Hangul Jamo
        {0x2E80, 0x2FDF},    // CJK radicals
        {0x3000, 0x303F},    // CJK symbols and punctuation
        {0x3040, 0x309F},    // Hiragana
        {0x30A0, 0x30FF},    // Katakana
        {0x3130, 0x318F},    // Hangul compatibility Jamo
        {0x31F0, 0x31FF},    // Katakana phonetic extensions
        {0x3400, 0x4DBF},    // CJK extension A
        {0x4E00, 0x9FFF},    // CJK unified ideographs
        {0xA960, 0xA97F},    // Hangul Jamo extended A
        {0xAC00, 0xD7AF},    // Hangul syllables
        {0xD7B0, 0xD7FF},    // Hangul Jamo extended B
        {0xF900, 0xFAFF},    // CJK compatibility ideographs
        {0xFF00, 0xFFEF},    // half- and full-width forms
        {0x20000, 0x2FA1F},  // CJK extensions B and later
        {0x30000, 0x323AF},  // CJK extensions G and H
    }};
    // Both ends of a block belong to it.
    for (const auto& [first, last] : blocks)
        if (c >= first && c <= last) return true;
    return false;
}

/// Texts that services return for music, silence or noise, compared without final punctuation.
constexpr std::array<std::string_view, 3> no_speech_replies{"thank you for watching", "thanks for watching",
                                                            "[blank_audio]"};

std::string_view without_final_punctuation(std::string_view text) {
    while (!text.empty() && std::string_view(".!?,;:").contains(text.back())) text.remove_suffix(1);
    return trim_end(text);
}

}  // namespace

std::string unwrap_json_transcript(std::string_view reply) {
    const auto body = without_code_fence(reply);
    const auto parsed = parse_json(body);
    // The reply itself is returned, not `body`, so plain text keeps its fences and spacing.
    if (!parsed) return std::string(reply);
    if (parsed->is_string()) return parsed->get<std::string>();
    if (!parsed->is_object()) return std::string(reply);
    // The order of the keys decides: {"transcript":"a","text":"b"} gives "b".
    for (const auto key : {"text", "transcription", "transcript"})
        if (auto value = string_member(*parsed, key)) return *std::move(value);
    // A single member is taken whatever its key, so {"result":"hi"} gives "hi". With two unknown
    // keys the choice would be a guess.
    if (parsed->size() == 1 && parsed->begin()->is_string()) return parsed->begin()->get<std::string>();
    return std::string(reply);
}

bool is_cjk_language(std::string_view code) {
    return code == "zh" || code == "yue" || code == "ja" || code == "ko";
}

std::string remove_cjk(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    while (!text.empty()) {
        const char32_t c = take_char(text);
        if (!in_cjk_block(c)) append_char(kept, c);
    }
    // Only the ends are trimmed: "OK 你好 go" keeps both inner spaces and becomes "OK  go".
    return std::string(trim(kept));
}

bool is_unusable_transcript(std::string_view text, bool transcribing, const UsabilityRules& rules) {
    if (is_blank(text)) return true;
    if (!transcribing) return false;
    const auto lower = fold_case(text);
    // Only transcripts strictly shorter than the limit are checked, so a long one may mention a
    // phrase. Empty phrases are skipped because every text contains the empty string.
    if (char_count(text) < rules.retry_phrase_max_length)
        for (const auto& phrase : rules.retry_phrases)
            if (const auto folded = fold_case(phrase); !folded.empty() && lower.contains(folded)) return true;
    // A transcript that contains the first 40 characters of the prompt is taken as an echo of it.
    if (const auto echo = fold_case(trim(first_chars(rules.sent_prompt, 40)));
        !echo.empty() && lower.contains(echo))
        return true;
    // The match must be exact: "Thanks for watching!" is rejected, "thanks for watching my talk"
    // is kept.
    const auto bare = without_final_punctuation(trim(lower));
    for (const auto reply : no_speech_replies)
        if (bare == reply) return true;
    return false;
}

std::string_view audio_format_of(std::string_view bytes) {
    const auto at = [&](std::size_t offset, std::string_view tag) {
        // The size is checked first, since substr throws for an offset beyond the end.
        return bytes.size() >= offset + tag.size() && bytes.substr(offset, tag.size()) == tag;
    };
    if (at(0, "RIFF") && at(8, "WAVE")) return "wav";
    if (at(0, "OggS")) return "ogg";
    if (at(0, "fLaC")) return "flac";
    if (at(0, "\x1A\x45\xDF\xA3")) return "webm";
    // The tag comes after a four-byte box size.
    if (at(4, "ftyp")) return "m4a";
    if (at(0, "ID3")) return "mp3";
    // An MP3 without an ID3 tag starts with eleven set bits: for FF FB, 0xFB & 0xE0 is 0xE0. The
    // casts matter where char is signed and 0xFF would read as -1.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0)
        return "mp3";
    return "wav";
}

}  // namespace bw
