/*
 * Checks regex replacement in two ways: `RegexTransform::compile` followed by `apply` over a table
 * of patterns, and `preview_regex_transform`, which does both in one call and adds limits on its
 * input. The table covers the replacement syntax, inline flags, empty matches and word boundaries
 * next to letters of other scripts.
 */
#include "infrastructure/transforms/regex_transform.h"

#include "support/checks.h"

namespace bw {
namespace {

TEST(RegexTransform, ReplacesEveryMatchByTheUsersSyntax) {
    // A group that is unknown or took no part in the match gives empty text: `(a)|b` with `[$1]`
    // turns `ab` into `[a][]`. An empty match directly after another match is skipped: `a*` on
    // `baac` matches before `b`, then `aa`, then at the end, which gives `-b-c-`. A dot crosses a
    // line break in `a.b` but not in `(?i)A.B`.
    const struct {
        const char* pattern;
        const char* replacement;
        const char* input;
        const char* expected;
    } cases[] = {
        {R"(\d+)", "<$0>", "a1 b22", "a<1> b<22>"},
        {R"((\w+)@(\w+))", "$2 at ${1}", "me@home", "home at me"},
        {R"((?P<y>\d{4})-(?P<m>\d\d))", "${m}/${y}", "2026-12", "12/2026"},
        {"(a)|b", "[$1]", "ab", "[a][]"},
        {"a", "$9${nope}", "a", ""},
        {"a", R"($$1 \n\t\\ \q)", "a", "$1 \n\t\\ \\q"},
        {"a.b", "X", "a\nb", "X"},
        {"(?i)A.B", "X", "a\nb", "a\nb"},
        {"(?m)^", ">", "a\nb", ">a\n>b"},
        {R"(\w+)", "W", "héllo wörld", "W W"},
        {R"([\w-]+)", "W", "ab-ç d", "W W"},
        {R"(\s+)", "_", "a\u00A0b\u2003c", "a_b_c"},
        {R"(\d)", "D", "\u0663", "D"},
        {R"(\W)", "", "a, b", "ab"},
        {"(?x) \\d+ # digits\n [a-z]", "N", "x 12y", "x N"},
        {R"((?ix) A \  B)", "N", "a b", "N"},
        {R"(a(?x: b c )d)", "N", "abcd", "N"},
        {R"((?i)a(?x) b # then b)", "N", "Ab", "N"},
        {R"((?x-i) a)", "N", "a A", "N A"},
        {"x*", "-", "abc", "-a-b-c-"},
        {"a*", "-", "baac", "-b-c-"},
        {"", "-", "ab", "-a-b-"},
        // Word boundaries beside letters of every script, with the user's groups where they were.
        {R"(\bмир\b)", "[$0]", "мир, мирный мир", "[мир], мирный [мир]"},
        {R"(\bа\b)", "X", "а а а", "X X X"},
        {R"(\bа)", "X", "аа а", "Xа X"},
        {R"(\b(foo|bär)\b)", "$1!", "foo foobär bär", "foo! foobär bär!"},
        {R"(\b(\w)(\w*)\b)", "$2$1", "абв где", "бва дег"},
        {R"(\b(?P<w>日本)\b)", "<${w}>", "日本 日本語", "<日本> 日本語"},
        {R"(\bé\w*)", "X", "été bébé", "X bébé"},
        {R"(\b\.\b)", "X", "a.b . c.", "aXb . c."},
        {R"((?i)\bМИР\b)", "X", "мир", "X"},
        {R"(\bcat\b)", "X", "cat concat cat.", "X concat X."},
        {R"(\bx|y\b)", "Z", "x ay", "Z aZ"},
    };
    // The names bind to the struct's fields by position. All four are `const char*`, so the
    // compiler won't notice if the fields change places.
    for (const auto& [pattern, replacement, input, expected] : cases) {
        const auto transform = RegexTransform::compile(pattern, replacement);
        ASSERT_OK(transform) << pattern;
        EXPECT_EQ(transform->apply(input), expected) << pattern << " on " << input;
    }
}

TEST(RegexTransform, PreviewRefusesWhatItCannotRun) {
    // The preview returns the input unchanged for an empty pattern, whereas the compiled transform
    // above inserts its replacement at each position.
    EXPECT_EQ(*preview_regex_transform("", "x", "same"), "same");
    EXPECT_EQ(*preview_regex_transform("o", "0", "foo"), "f00");
    // 1,025 characters is the first length refused; the 1,024 tried below must still run.
    EXPECT_EQ(error_of(preview_regex_transform(std::string(1025, 'a'), "", "a")),
              "Regex pattern exceeds maximum length (1024 characters)");
    EXPECT_OK(preview_regex_transform(std::string(1024, 'a'), "", "a"));
    EXPECT_EQ(error_of(preview_regex_transform("a", "", std::string(600'001, 'a'))),
              "Input exceeds maximum allowed size.");
    // In turn: a lookbehind, a back reference, a possessive quantifier, an open group and an open
    // flag group. Only the start of the message is compared, so the reason after it may vary.
    for (const auto* unsupported : {"(?<=a)b", "(a)\\1", "a++", "(", "(?x"})
        EXPECT_THAT(error_of(preview_regex_transform(unsupported, "", "ab")),
                    testing::StartsWith("Regex apply failed: "))
            << unsupported;
}

}  // namespace
}  // namespace bw
