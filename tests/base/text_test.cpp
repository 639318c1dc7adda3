#include "base/text.h"

#include "base/crypto.h"
#include "base/dates.h"
#include "base/redact.h"
#include "support/checks.h"

namespace bw {
namespace {

TEST(Text, CuttingAndTrimmingRespectWholeChars) {
    EXPECT_EQ(trim("\u3000\t é\u00A0\r\n"), "é");
    EXPECT_EQ(trim(" \n"), "");
    EXPECT_EQ(first_bytes("aé😀", 6), "aé");
    EXPECT_EQ(first_chars("aé😀b", 3), "aé😀");
    EXPECT_EQ(char_count("aé😀"), 3U);
    EXPECT_EQ(to_lower("ÉЯ"), "éя");
    EXPECT_THAT(split_lines("a\r\n\nb\n"), testing::ElementsAre("a", "", "b"));
}

TEST(Text, BrokenUtf8IsFoundAndReplaced) {
    EXPECT_TRUE(is_valid_utf8("a\uFFFD😀"));
    for (const auto* bytes : {"\xFF", "a\xC3", "\xC0\x80", "\xED\xA0\x80"})
        EXPECT_FALSE(is_valid_utf8(bytes));
    EXPECT_EQ(to_valid_utf8("a\xFFz"), "a\uFFFDz");
}

TEST(Text, AFilledValueIsNeverSearchedAgain) {
    EXPECT_EQ(fill_placeholders("{a} {{b}} {c} {", {{"a", "{b}"}, {"b", "2"}}), "{b} {2} {c} {");
}

TEST(Crypto, MatchesPublishedVectors) {
    EXPECT_EQ(to_hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(to_hex(hmac_sha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    for (const auto& [bytes, text] :
         {std::pair{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}}) {
        EXPECT_EQ(to_base64(bytes), text);
        EXPECT_EQ(from_base64(text), bytes);
    }
    for (const auto* text : {"Zg", "Z===", "Zm9*", "    Zm8="}) EXPECT_FALSE(from_base64(text)) << text;
}

TEST(Dates, Rfc3339IsReadInAnyZoneAndWrittenInUtc) {
    EXPECT_EQ(to_rfc3339(parse_rfc3339("2026-03-01T00:30:00.25+01:30").value()),
              "2026-02-28T23:00:00.250000+00:00");
    for (const auto* text : {"2026-02-30T00:00:00Z", "2026-03-01T24:00:00Z", "2026-03-01", ""})
        EXPECT_FALSE(parse_rfc3339(text)) << text;
}

TEST(Redaction, HidesKeysByShapeAndByValue) {
    const std::vector<std::string> known{"short", "short-and-long", ""};
    for (const auto& [text, expected] : {
             std::pair{"key sk-proj-abcdefghij_klmnopqrst.", "key [REDACTED]."},
             {"X-Api-Key: abc\nnext", "X-[REDACTED]\nnext"},
             {R"({"access_token": "abc"})", "{[REDACTED]}"},
             {"got eyJhbGc.eyJzdWI.c2ln back", "got [REDACTED] back"},
             {"0123456789abcdef0123456789ABCDEF", "[REDACTED]"},
             {"short-and-long, short", "[REDACTED], [REDACTED]"},
             {"a task-with-a-rather-long-plain-name", "a task-with-a-rather-long-plain-name"},
             {"authorization: Bearer abc\r\nok", "[REDACTED]\r\nok"},
             {"sent bearer abcdefghijklmnop12 twice", "sent [REDACTED] twice"},
             {"bearer tiny", "bearer tiny"},
             {"gsk_abcdefghijklmnopqrstuvwx and xai-abcdefghijklmnopqrstuvwx", "[REDACTED] and [REDACTED]"},
             {"k=AIzaSyA1234567890abcdefghijklmnopqrstuv", "k=[REDACTED]"},
         })
        EXPECT_EQ(redact_secrets(text, known), expected);
}

}  // namespace
}  // namespace bw
