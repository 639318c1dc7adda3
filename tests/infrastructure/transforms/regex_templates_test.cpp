/*
 * Runs each regex template from the embedded resource over a sample of several lines and compares
 * the whole result. Samples are found by the template's label, so the order of the resource
 * doesn't matter, and a template without a sample fails the test.
 */
#include "base/embedded.h"
#include "infrastructure/transforms/regex_transform.h"
#include "support/checks.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>

namespace bw {
namespace {

// The editor offers these templates by their labels; each must do what its label says to a text of
// several lines, as the transform runs it.
TEST(RegexTemplates, EachDoesWhatItsLabelSaysToSeveralLines) {
    // The key is the label without its prefix; the value is the input and the expected output. The
    // samples also pin side effects: removing a URL leaves the spaces on both sides of it and
    // takes a full stop that directly follows it, and masking keeps the first character and the
    // domain.
    const std::map<std::string, std::pair<std::string, std::string>> samples = {
        {"remove_empty", {"one\n\n  \ntwo\n\nthree\n", "one\ntwo\nthree\n"}},
        {"trim_whitespace", {"  \n  one\ntwo  \n\n", "one\ntwo"}},
        {"remove_html", {"<p>one <b>two</b></p>\n<br/>three", "one two\nthree"}},
        {"remove_line_numbers", {"1. one\n2) two\n10.three\nkeep 4. this", "one\ntwo\nthree\nkeep 4. this"}},
        {"remove_urls", {"see https://a.example/x?y=1 now\nand http://b.example.", "see  now\nand "}},
        {"tabs_to_spaces", {"\tone\ntwo\t\tthree", "    one\ntwo        three"}},
        {"comma_to_newline", {"one, two, three\nfour, five", "one\ntwo\nthree\nfour\nfive"}},
        {"newline_to_comma", {"one\ntwo\nthree", "one, two, three"}},
        {"collapse_spaces", {"one   two\nthree  four five", "one two\nthree four five"}},
        {"smart_double_quotes", {"\u201cone\u201d\n\u201ctwo\u201d", "\"one\"\n\"two\""}},
        {"smart_single_quotes", {"it\u2019s\n\u2018two\u2019", "it's\n'two'"}},
        {"strip_md_links", {"see [one](https://a.example)\nand [two](b.md)!", "see one\nand two!"}},
        {"mask_emails",
         {"Write to ada.l@example.com\nor to bob+x@mail.example.org today.",
          "Write to a***@example.com\nor to b***@mail.example.org today."}},
    };
    const auto templates = nlohmann::json::parse(read_resource("actions/regex_templates.json"));
    // A template added to or taken from the resource must have its sample added or removed here as
    // well.
    ASSERT_EQ(templates.size(), samples.size());
    for (const auto& entry : templates) {
        const auto label = entry.at("label").get<std::string>();
        // Cuts by the length of the prefix without comparing it. A label shorter than the prefix
        // makes `substr` throw.
        const auto sample = samples.find(label.substr(std::string_view("aw.regex_template_").size()));
        // The iterator is read below, so an unknown label has to end the test here.
        ASSERT_NE(sample, samples.end()) << label;
        const auto result =
            preview_regex_transform(entry.at("pattern").get<std::string>(),
                                    entry.at("replacement").get<std::string>(), sample->second.first);
        ASSERT_OK(result) << label;
        EXPECT_EQ(*result, sample->second.second) << label;
    }
}

}  // namespace
}  // namespace bw
