#include "base/text.h"

#include "base/crypto.h"
#include "base/dates.h"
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

TEST(Text, CaseIsComparedByFullFoldingAndLoweredAsAReaderExpects) {
    for (auto [text, lower] :
         {std::pair{"ΟΔΟΣ ΣΟΦΟΣ", "οδος σοφος"}, {"Σ", "σ"}, {"ΟΔΟΣ.", "οδος."}, {"Straße", "straße"}})
        EXPECT_EQ(to_lower(text), lower) << text;
    EXPECT_EQ(fold_case("STRASSE"), fold_case("Straße"));
    EXPECT_EQ(fold_case("ΟΔΟΣ"), fold_case("οδος"));

    for (auto [text, phrase, kept] :
         {std::tuple{"Sure! Here is the text. SURE! HERE IS", "sure! here is", " the text. "},
          {"Die STRASSE ist frei", "straße", "Die  ist frei"},
          {"ΟΔΟΣ και οδος", "Οδος", " και "},
          // "ß" folds to "ss": half of it is no match, and the text stays whole.
          {"Maße", "s", "Maße"},
          {"nothing here", "", "nothing here"}})
        EXPECT_EQ(remove_ignoring_case(text, phrase), kept) << text;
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

}  // namespace
}  // namespace bw
