/*
 * Runs the HTML-to-Markdown and text-to-JSON converters over tables of input and exact expected
 * output, then feeds them input that is nested too deep or names an external entity. Each
 * conversion returns either text or an error, so the loops assert success before they read the
 * value. `nested` builds the deep input for both converters. The refusals pin a limit of 256
 * levels, and for HTML also the time the refusals may take.
 */
#include "base/json.h"
#include "infrastructure/transforms/html_to_markdown.h"
#include "infrastructure/transforms/text_to_json.h"
#include "support/checks.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

// Writes `open` `depth` times, then `inner`, then `close` `depth` times: `nested("<a>", "</a>",
// 2)` gives `<a><a>x</a></a>`. Each piece must therefore stand for exactly one level, and a depth
// of 0 gives `inner` alone.
std::string nested(std::string_view open, std::string_view close, int depth, std::string_view inner = "x") {
    std::string text;
    for (int level = 0; level < depth; ++level) text += open;
    text += inner;
    for (int level = 0; level < depth; ++level) text += close;
    return text;
}

TEST(HtmlToMarkdown, ConvertsTheCommonElements) {
    // Each pair holds the HTML and the whole Markdown expected, to the last character. A code
    // fence must be longer than the longest run of backticks inside it: a block with a run of
    // three gets a fence of four, and the inline text with a run of two gets three. Underscores
    // are escaped at the edge of a word, as in `_x_`, but not inside `snake_case`.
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
        {"<p>&lt;tag&gt; &amp; &eacute;&nbsp;x</p>", "\\<tag> & é x"},
        // Text that Markdown would read as formatting stays as the page showed it.
        {"<p>2*3*4, snake_case, _x_, [a](b), `c`, ~d~, &amp;copy; and a\\b</p>",
         R"(2\*3\*4, snake_case, \_x\_, \[a\](b), \`c\`, \~d\~, \&copy; and a\\b)"},
        {"<p># no heading</p><p>1. no list</p><p>- nor this</p><p>&gt; nor a quote</p><ul><li>+ "
         "plus</li></ul>",
         "\\# no heading\n\n1\\. no list\n\n\\- nor this\n\n\\> nor a quote\n\n- \\+ plus"},
        {"<p>#tag 1.5 -1 <b>#</b> x</p>", "#tag 1.5 -1 **#** x"},
        {"<code>a``b</code> <code>`x`</code>", "```a``b``` `` `x` ``"},
        {"<pre>```\nfenced\n```</pre>", "````\n```\nfenced\n```\n````"},
        {R"html(<a href="https://x.example/a b(1)" title='say "hi"'>l</a> <img src="i.png" alt="[x]">)html",
         R"md([l](https://x.example/a%20b\(1\) "say \"hi\"") ![\[x\]](i.png))md"},
        {"<table><tr><th>a*b</th></tr></table>", "| a\\*b |\n| --- |"},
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
    // 200 levels stay under the limit of 256, so the refusals below can't be had by turning away
    // all deep input.
    EXPECT_OK(html_to_markdown(nested("<div>", "</div>", 200)));
    // One clock reading covers all five tags, so the refusals share a single second. A steady
    // clock isn't moved by changes to the system time.
    const auto started = std::chrono::steady_clock::now();
    for (const auto* tag : {"div", "b", "blockquote", "pre", "span"}) {
        // Each opening tag has its closing tag, so depth is the only thing wrong with this input.
        const auto html = nested(fmt::format("<{}>", tag), fmt::format("</{}>", tag), 20'000);
        EXPECT_EQ(error_of(html_to_markdown(html)), "nesting deeper than 256 levels") << tag;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);

    // Siblings that close by themselves are no nesting.
    std::string siblings = "<ul>";
    // In HTML a new `<li>` ends the open `<p>` and `<li>` before it. Counted as nested, these
    // 2,000 items would be thousands of levels deep and would be refused.
    for (int item = 0; item < 2'000; ++item) siblings += "<li><p>item";
    EXPECT_OK(html_to_markdown(siblings));
}

TEST(TextToJson, TakesTheFirstFormThatFits) {
    // The cases show the order of forms: JSON, XML, INI sections, delimited tables, and last an
    // array of the lines that aren't blank. Malformed XML and rows of unequal width, such as `a,b`
    // over `1,2,3`, fall through to lines. Numbers in INI and table input stay strings. In the
    // header `id,name,name,,name_2` the second `name` becomes `name_2`, the blank one `column_4`,
    // and the real `name_2` moves on to `name_2_2`.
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
        // No column is lost to a repeated or blank name, and none of the new keys takes an existing one.
        {"id,name,name,,name_2\n1,Ann,Bob,x,y",
         R"([{"id": "1", "name": "Ann", "name_2": "Bob", "column_4": "x", "name_2_2": "y"}])"},
        // Prose whose lines hold as many commas as each other is no table.
        {"Yes, I agree.\nNo, thanks.", R"(["Yes, I agree.", "No, thanks."])"},
        {"Well, when we met last week in the old town we talked\nThen, at last we left",
         R"(["Well, when we met last week in the old town we talked", "Then, at last we left"])"},
        {"No.,Date of last purchase,Total\n1,2024-01-02,3.50",
         R"([{"No.": "1", "Date of last purchase": "2024-01-02", "Total": "3.50"}])"},
    };
    for (const auto& [text, expected] : cases) {
        const auto converted = text_to_json(text);
        ASSERT_OK(converted) << text;
        // Comparing parsed values leaves spacing out, so the expected texts can stay compact.
        EXPECT_EQ(Json::parse(*converted), Json::parse(expected)) << text;
        // Writing the parsed result again in the pretty style must give the same bytes, which pins
        // the layout that the comparison above ignores.
        EXPECT_EQ(dump_json(Json::parse(*converted), JsonStyle::pretty), *converted) << "keeps key order";
    }
}

TEST(TextToJson, RefusesDeepNestingAndExternalEntities) {
    // The inner `1` makes this valid JSON apart from its depth; the default `x` would not. Text
    // that is too deep is an error and isn't turned into an array of lines.
    EXPECT_THAT(error_of(text_to_json(nested("[", "]", 20'000, "1"))), testing::HasSubstr("nesting deeper"));
    EXPECT_EQ(error_of(text_to_json(nested("<a>", "</a>", 20'000))), "nesting deeper than 256 levels");
    // The entity `e` names a local file, and the body of `r` consists of nothing but a reference
    // to it. The conversion must succeed all the same.
    const auto with_entity =
        text_to_json(R"(<!DOCTYPE r [<!ENTITY e SYSTEM "file:///etc/passwd">]><r>&e;</r>)");
    ASSERT_OK(with_entity);
    // A Unix password file has an entry starting with `root:`, so its absence shows that the
    // file's content didn't reach the output. What `r` holds instead is left open.
    EXPECT_THAT(*with_entity, testing::Not(testing::HasSubstr("root:")));
}

}  // namespace
}  // namespace bw
