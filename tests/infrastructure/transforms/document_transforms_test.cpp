#include "base/json.h"
#include "infrastructure/transforms/html_to_markdown.h"
#include "infrastructure/transforms/text_to_json.h"
#include "support/checks.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

std::string nested(std::string_view open, std::string_view close, int depth, std::string_view inner = "x") {
    std::string text;
    for (int level = 0; level < depth; ++level) text += open;
    text += inner;
    for (int level = 0; level < depth; ++level) text += close;
    return text;
}

TEST(HtmlToMarkdown, ConvertsTheCommonElements) {
    const std::pair<const char*, const char*> cases[] = {
        {"<h2>Title</h2><p>Hello <b>bold</b> and <em>it</em>.</p>", "## Title\n\nHello **bold** and *it*."},
        {"<p>a<br>b</p><p>c</p>", "a  \nb\n\nc"},
        {R"(<a href="https://x.example/" title="T">link</a> <img src="i.png" alt="pic"> <a>bare</a>)",
         R"([link](https://x.example/ "T") ![pic](i.png) bare)"},
        {"<ul><li>one</li><li>two<ul><li>deep</li></ul></li></ul>", "- one\n- two\n  - deep"},
        {"<ol><li>a</li><li><p>b</p></li></ol>", "1. a\n\n2. b"},
        {"<blockquote><p>q1</p><p>q2</p></blockquote>", "> q1\n>\n> q2"},
        {"<pre><code>x = 1\n\n  y</code></pre>", "```\nx = 1\n\n  y\n```"},
        {"<p>use <code>ls -l</code> or <del>not</del></p><hr><p>end</p>",
         "use `ls -l` or ~~not~~\n\n---\n\nend"},
        {"<table><tr><th>A</th><th>B|C</th></tr><tr><td>1</td><td> 2 </td></tr></table>",
         "| A | B\\|C |\n| --- | --- |\n| 1 | 2 |"},
        {"<p>&lt;tag&gt; &amp; &eacute;&nbsp;x</p>", "<tag> & é x"},
        {"<script>alert(1)</script><style>p{}</style><!-- note --><custom-tag>kept</custom-tag>", "kept"},
        {"plain   words\n across lines", "plain words across lines"},
    };
    for (const auto& [html, markdown] : cases) {
        const auto converted = html_to_markdown(html);
        ASSERT_OK(converted) << html;
        EXPECT_EQ(*converted, markdown) << html;
    }
}

TEST(HtmlToMarkdown, RefusesDeepNestingQuickly) {
    EXPECT_OK(html_to_markdown(nested("<div>", "</div>", 200)));
    const auto started = std::chrono::steady_clock::now();
    for (const auto* tag : {"div", "b", "blockquote", "pre", "span"}) {
        const auto html = nested(fmt::format("<{}>", tag), fmt::format("</{}>", tag), 20'000);
        EXPECT_EQ(error_of(html_to_markdown(html)), "nesting deeper than 256 levels") << tag;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);

    // Siblings that close by themselves are no nesting.
    std::string siblings = "<ul>";
    for (int item = 0; item < 2'000; ++item) siblings += "<li><p>item";
    EXPECT_OK(html_to_markdown(siblings));
}

TEST(TextToJson, TakesTheFirstFormThatFits) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"b": 1, "a": [true, null]})", R"({"b": 1, "a": [true, null]})"},
        {R"(<r id="7"><item>a</item><item>b</item><one k="v">t</one><empty/></r>)",
         R"({"r": {"@id": "7", "item": ["a", "b"], "one": {"@k": "v", "#text": "t"}, "empty": ""}})"},
        {"; settings\ntop = 1\n[user]\nname = Ann\n\n[view]\nzoom=2",
         R"({"top": "1", "user": {"name": "Ann"}, "view": {"zoom": "2"}})"},
        {"name,note\nAnn,\"says \"\"hi\"\", twice\"\nBob,\"two\nlines\"\n",
         R"([{"name": "Ann", "note": "says \"hi\", twice"}, {"name": "Bob", "note": "two\nlines"}])"},
        {"a\tb\n1\t2", R"([{"a": "1", "b": "2"}])"},
        {"a;b\n1;2\n3;4", R"([{"a": "1", "b": "2"}, {"a": "3", "b": "4"}])"},
        {"first line\n\n  \nsecond, with comma", R"(["first line", "second, with comma"])"},
        {"<a><b></a>", R"(["<a><b></a>"])"},
        {"a,b\n1,2,3", R"(["a,b", "1,2,3"])"},
    };
    for (const auto& [text, expected] : cases) {
        const auto converted = text_to_json(text);
        ASSERT_OK(converted) << text;
        EXPECT_EQ(Json::parse(*converted), Json::parse(expected)) << text;
        EXPECT_EQ(dump_json(Json::parse(*converted), JsonStyle::pretty), *converted) << "keeps key order";
    }
}

TEST(TextToJson, RefusesDeepNestingAndExternalEntities) {
    EXPECT_THAT(error_of(text_to_json(nested("[", "]", 20'000, "1"))), testing::HasSubstr("nesting deeper"));
    EXPECT_EQ(error_of(text_to_json(nested("<a>", "</a>", 20'000))), "nesting deeper than 256 levels");
    const auto with_entity =
        text_to_json(R"(<!DOCTYPE r [<!ENTITY e SYSTEM "file:///etc/passwd">]><r>&e;</r>)");
    ASSERT_OK(with_entity);
    EXPECT_THAT(*with_entity, testing::Not(testing::HasSubstr("root:")));
}

}  // namespace
}  // namespace bw
