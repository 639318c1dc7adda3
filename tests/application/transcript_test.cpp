/*
 * Model replies pass through small text functions that unwrap JSON, strip CJK characters and
 * reject replies that hold no speech, and audio bytes are matched to a container format. The
 * functions keep no state, so the tests are tables of inputs with their expected results.
 */
#include "application/pipeline/transcript.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(Transcript, JsonWrappersGiveTheirText) {
    // A JSON string, a "transcription" or "text" member and an object's only member are unwrapped,
    // also inside a code fence. With two unknown members there is no telling which is the text, so
    // the reply stays as it is, like arrays and plain words.
    for (auto [reply, text] : {std::pair{R"("hello")", "hello"},
                               {R"({"transcription": "hi there"})", "hi there"},
                               {"```json\n{\"text\": \"fenced\"}\n```", "fenced"},
                               {R"({"words": "only member"})", "only member"},
                               {R"({"a": "one", "b": "two"})", R"({"a": "one", "b": "two"})"},
                               {"plain words", "plain words"},
                               {"[1, 2]", "[1, 2]"}})
        EXPECT_EQ(unwrap_json_transcript(reply), text) << reply;
}

TEST(Transcript, CjkIsRemovedAndTrimmed) {
    // The ideographic full stop and the fullwidth letter go too, and the spaces left behind are
    // trimmed. Accented Latin letters stay.
    EXPECT_EQ(remove_cjk("Hello 世界。 ありがとう 안녕 ｗ"), "Hello");
    EXPECT_EQ(remove_cjk("Grüße, café"), "Grüße, café");
}

TEST(Transcript, RepliesThatAreNoTranscription) {
    // The phrases need real case folding: STRASSE must match "straße", and the capital Σ must
    // match the final ς. A phrase counts only in a short reply: "Subtitles by the community" has
    // 26 characters, under the 30 allowed, while the longer sentence is kept. Repeating just the
    // beginning of the sent prompt is enough to be rejected.
    const UsabilityRules rules{
        .retry_phrases = {"subtitles by", "untertitel der straße", "οδος"},
        .retry_phrase_max_length = 30,
        .sent_prompt = "Transcribe the following audio exactly as spoken, word for word."};
    for (auto [text, transcribing, unusable] :
         {std::tuple{"  \n", false, true},
          {"Thanks for watching!", true, true},
          {"Thanks for watching!", false, false},
          {"[BLANK_AUDIO]", true, true},
          {"Subtitles by the community", true, true},
          {"Subtitles by the community, and then a long sentence follows", true, false},
          {"transcribe the following audio exactly as spoken", true, true},
          {"UNTERTITEL DER STRASSE", true, true},
          {"ΟΔΟΣ", true, true},
          {"We met at noon.", true, false}})
        EXPECT_EQ(is_unusable_transcript(text, transcribing, rules), unusable) << text;
}

TEST(Transcript, TheContainerIsToldByItsFirstBytes) {
    // Lengths are given where the bytes contain zeros, which would otherwise end the string. The
    // M4A literal is split because the f of "ftyp" would be read as another digit of \x20. Unknown
    // bytes count as wav.
    for (const auto& [bytes, format] : {std::pair{std::string("RIFF\0\0\0\0WAVEfmt ", 16), "wav"},
                                        {std::string("ID3\3"), "mp3"},
                                        {std::string("\xFF\xFB\x90\x00", 4), "mp3"},
                                        {std::string("OggS"), "ogg"},
                                        {std::string("fLaC"), "flac"},
                                        {std::string("\x1A\x45\xDF\xA3", 4), "webm"},
                                        {std::string("\0\0\0\x20"
                                                     "ftypM4A ",
                                                     12),
                                         "m4a"},
                                        {std::string("xyz"), "wav"}})
        EXPECT_EQ(audio_format_of(bytes), format) << bytes;
}

}  // namespace
}  // namespace bw
