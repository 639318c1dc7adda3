/*
 * Turns HTML into Markdown in one walk over the tree that Gumbo parses. A rough count of open tags
 * first turns away extreme nesting; then the converter visits each node and tells the writer which
 * text, markers and breaks to put out. The writer holds spaces and line breaks back as owed until
 * the next text or marker comes, so blocks can ask for distance freely without piling up blank
 * lines. Depth is passed down through the recursion, and going past the limit throws, which the
 * entry point turns into an ordinary failure.
 */
#include "infrastructure/transforms/html_to_markdown.h"

#include "base/scope_exit.h"
#include "base/text.h"
#include "infrastructure/transforms/limits.h"

#include <fmt/format.h>
#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace bw {
namespace {

// Thrown from anywhere in the recursion to leave all its levels at once. It is caught in
// html_to_markdown and must not get past it.
struct TooDeep {};

// Bytes from 0x80 up belong to UTF-8 characters outside ASCII and count as part of a word, so an
// underscore between accented letters stays bare. The cast matters, since isalnum is undefined for
// negative values.
bool is_word_byte(char next) {
    const auto byte = static_cast<unsigned char>(next);
    return byte >= 0x80 || std::isalnum(byte) != 0;
}

/// `text` with a backslash before each character that Markdown would read as formatting, so that
/// "2*3*4" stays as written. At the start of a line, also before a word that would open a heading, a
/// quote, a list or a rule there.
std::string escape_markdown(std::string_view text, bool line_start) {
    std::string out;
    std::size_t from = 0;
    if (line_start && !text.empty()) {
        const char first = text.front();
        const auto word = text.substr(0, std::min(text.find(' '), text.size()));
        const bool repeated = word.find_first_not_of(first) == std::string_view::npos;
        const auto digits = word.find_first_not_of("0123456789");
        // A run counts only when it fills the whole word: "##" would open a heading and is
        // escaped, "#tag" would not and stays. ">" opens a quote even with text right behind it.
        // The loop below then writes the character itself.
        if (first == '>' || (repeated && (first == '#' || first == '-' || first == '+' || first == '='))) {
            out += '\\';
        } else if (digits > 0 && digits <= 9 && digits + 1 == word.size() &&
                   (word[digits] == '.' || word[digits] == ')')) {
            // For "12)", digits is 2: "12\" is written here and the loop goes on at the ")", which
            // gives "12\)". A word of digits alone has npos here and fails the check for nine, the
            // most digits a list number may have.
            out.append(word.substr(0, digits)).append("\\");
            from = digits;
        }
    }
    for (std::size_t at = from; at < text.size(); ++at) {
        const char next = text[at];
        // An underscore inside a word is no emphasis.
        const bool inside_word =
            at > 0 && at + 1 < text.size() && is_word_byte(text[at - 1]) && is_word_byte(text[at + 1]);
        // An ampersand matters only where an entity could follow: "&lt" gets its backslash, a lone
        // "&" does not.
        const bool entity = at + 1 < text.size() && (is_word_byte(text[at + 1]) || text[at + 1] == '#');
        if (std::string_view("\\`*[]<~").contains(next) || (next == '_' && !inside_word) ||
            (next == '&' && entity))
            out += '\\';
        out += next;
    }
    return out;
}

/// The longest run of backticks in `text`.
std::size_t longest_backtick_run(std::string_view text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char next : text) {
        run = next == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

/// A link's address as Markdown reads it whole: spaces, brackets and parentheses would end it early.
std::string link_destination(std::string_view href) {
    // For example, "a b(1).html" becomes "a%20b\(1\).html".
    std::string out;
    for (const char next : href) {
        if (next == ' ')
            out += "%20";
        else if (next == '<')
            out += "%3C";
        else if (next == '>')
            out += "%3E";
        else if (next == '(' || next == ')')
            out.append("\\").push_back(next);
        else
            out += next;
    }
    return out;
}

/// Writes Markdown line by line. Each open quote or list item adds a prefix to every line inside it.
class MarkdownWriter {
public:
    /// Text of the page: white space collapses, and what Markdown would read as formatting is escaped.
    void text(std::string_view text) {
        // Inside preformatted text, white space and special characters must survive, so neither
        // collapsing nor escaping applies.
        if (preformatted_ > 0) return raw(text);
        std::string word;
        for (std::string_view rest = text; !rest.empty();) {
            const char32_t next = take_char(rest);
            if (!is_space(next)) {
                append_char(word, next);
                continue;
            }
            // White space ends the word but is only noted as owed. A run of it thus gives one
            // space, and none at all when a break or the end of the text follows.
            this->word(std::exchange(word, {}));
            space_owed_ = true;
        }
        // The last word is written without owing a space, so a word that goes on in the next node,
        // as in "un<b>do</b>", stays joined.
        this->word(word);
    }

    /// Text written as it stands, such as a marker or code.
    void raw(std::string_view text) {
        bool first = true;
        for (const auto line : split(text, '\n')) {
            // Each newline adds one owed break instead of being written, so blank lines in code
            // are kept and the next line that has text gets its prefixes from start_line.
            if (!std::exchange(first, false)) ++breaks_owed_;
            if (line.empty()) continue;
            start_line();
            out_ += line;
            line_empty_ = false;
        }
    }

    void mark(std::string_view marker) {
        // The owed space goes before the marker, so "a <b>b</b>" gives "a **b**". At the start of
        // a line it is dropped.
        if (space_owed_ && !at_line_start()) out_ += ' ';
        space_owed_ = false;
        start_line();
        out_ += marker;
        line_empty_ = false;
    }

    void line_break() {
        // Two spaces at the end of a line are Markdown's hard break; without them the next line
        // would join the same paragraph.
        out_ += "  ";
        breaks_owed_ = std::max(breaks_owed_, 1);
        space_owed_ = false;
    }

    void block() {
        // Takes the larger value instead of adding, so the end of one block and the start of the
        // next leave a single blank line together. Nothing is owed before the first output.
        if (!out_.empty()) breaks_owed_ = std::max(breaks_owed_, 2);
        space_owed_ = false;
    }

    void end_line() {
        breaks_owed_ = std::max(breaks_owed_, 1);
        space_owed_ = false;
    }

    /// `first_line` opens the next line, the rest of the block is indented to its width.
    void push_prefix(std::string first_line, std::string others) {
        // The prefix is not written yet. It appears with the next line that has text, so a list
        // item without content leaves no marker. Every push needs its pop_prefix, in reverse
        // order.
        prefixes_.push_back({std::move(first_line), std::move(others), true});
    }
    void pop_prefix() { prefixes_.pop_back(); }

    void enter_preformatted() { ++preformatted_; }
    void leave_preformatted() { --preformatted_; }

    std::string finish() { return std::string(trim(out_)); }

private:
    struct Prefix {
        std::string first_line;
        std::string others;
        bool first = true;
    };

    void word(std::string_view word) {
        if (word.empty()) return;
        if (space_owed_ && !at_line_start()) out_ += ' ';
        space_owed_ = false;
        // Must come before the escaping below, because it sets line_empty_ when it opens a new
        // line, and that decides whether the word is escaped as a line's first.
        start_line();
        out_ += escape_markdown(word, line_empty_);
        line_empty_ = false;
    }

    [[nodiscard]] bool at_line_start() const {
        return out_.empty() || breaks_owed_ > 0 || line_open_ == false;
    }

    // Pays the owed breaks and opens a line; does nothing while a line is open and no break is
    // owed. With two breaks owed it writes a newline, the prefixes of the blank line, a second
    // newline and then the prefixes of the text line.
    void start_line() {
        if (line_open_ && breaks_owed_ == 0) return;
        if (!out_.empty())
            for (int count = 0; count < std::max(breaks_owed_, 1); ++count) {
                out_ += '\n';
                if (count + 1 < breaks_owed_) write_prefixes(false);
            }
        write_prefixes(true);
        breaks_owed_ = 0;
        line_open_ = true;
        line_empty_ = true;
    }

    void write_prefixes(bool for_text) {
        for (auto& prefix : prefixes_) {
            // The opening form is used up by the first line with text; blank lines do not consume
            // it. A list in an item without text of its own therefore gives "- - x", both markers
            // on one line.
            if (for_text && prefix.first) {
                out_ += prefix.first_line;
                prefix.first = false;
            } else {
                out_ += prefix.others;
            }
        }
        // A blank line in a quote becomes ">" and one in a list item becomes empty. The newline
        // written just before stops the loop from reaching into earlier text.
        if (!for_text)
            while (out_.ends_with(' ')) out_.pop_back();
    }

    std::string out_;
    std::vector<Prefix> prefixes_;
    int breaks_owed_ = 0;
    int preformatted_ = 0;
    bool space_owed_ = false;
    bool line_open_ = false;
    bool line_empty_ = true;  // nothing but the prefixes on the line so far
};

// An absent attribute and an empty one look the same to callers. The view points into the parse
// tree and is valid only until the tree is destroyed.
std::string_view attribute(const GumboElement& element, const char* name) {
    const GumboAttribute* const found = gumbo_get_attribute(&element.attributes, name);
    return found ? std::string_view(found->value) : std::string_view();
}

// Gathers the bare text below a node, without markers or escaping, for places where Markdown
// inside would be wrong, such as code. The depth goes on from the caller's, so the limit holds
// here too.
std::string text_of(const GumboNode& node, std::size_t depth) {
    if (depth > max_document_depth) throw TooDeep{};
    if (node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_CDATA || node.type == GUMBO_NODE_WHITESPACE)
        return node.v.text.text;
    if (node.type != GUMBO_NODE_ELEMENT) return "";
    std::string text;
    const GumboVector& children = node.v.element.children;
    for (unsigned index = 0; index < children.length; ++index)
        text += text_of(*static_cast<const GumboNode*>(children.data[index]), depth + 1);
    return text;
}

class Converter {
public:
    std::string run(const GumboNode& root) {
        node(root, 0);
        return writer_.finish();
    }

private:
    // Works for the document node as well as for elements, since Gumbo's structures for both begin
    // with the vector of children.
    void children(const GumboNode& parent, std::size_t depth) {
        const GumboVector& list = parent.v.element.children;
        for (unsigned index = 0; index < list.length; ++index)
            node(*static_cast<const GumboNode*>(list.data[index]), depth + 1);
    }

    void node(const GumboNode& node, std::size_t depth) {
        if (depth > max_document_depth) throw TooDeep{};
        switch (node.type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA:
            case GUMBO_NODE_WHITESPACE: writer_.text(node.v.text.text); return;
            case GUMBO_NODE_DOCUMENT:
            case GUMBO_NODE_TEMPLATE:
            case GUMBO_NODE_ELEMENT: element(node, depth); return;
            case GUMBO_NODE_COMMENT: return;
        }
    }

    // The same marker opens and closes, and goes through mark() so that neither is escaped.
    void wrapped(const GumboNode& node, std::size_t depth, std::string_view mark) {
        writer_.mark(mark);
        children(node, depth);
        writer_.mark(mark);
    }

    void block(const GumboNode& node, std::size_t depth) {
        writer_.block();
        children(node, depth);
        writer_.block();
    }

    void element(const GumboNode& node, std::size_t depth) {
        // A document node has no tag, so it has to be handled before the switch reads one.
        if (node.type == GUMBO_NODE_DOCUMENT) return children(node, depth);
        const GumboElement& element = node.v.element;
        switch (element.tag) {
            case GUMBO_TAG_SCRIPT:
            case GUMBO_TAG_STYLE:
            case GUMBO_TAG_NOSCRIPT:
            case GUMBO_TAG_TEMPLATE:
            // The content goes too, not just the tags. Gumbo adds a head to whatever it parses, so
            // a page's title ends here.
            case GUMBO_TAG_HEAD: return;
            case GUMBO_TAG_H1:
            case GUMBO_TAG_H2:
            case GUMBO_TAG_H3:
            case GUMBO_TAG_H4:
            case GUMBO_TAG_H5:
            case GUMBO_TAG_H6:
                writer_.block();
                // Relies on the six heading tags following each other in Gumbo's enum: H3 is 2
                // after H1, which gives "### ".
                writer_.mark(std::string(static_cast<std::size_t>(element.tag - GUMBO_TAG_H1 + 1), '#') +
                             " ");
                children(node, depth);
                writer_.block();
                return;
            case GUMBO_TAG_BR: writer_.line_break(); return;
            case GUMBO_TAG_HR:
                writer_.block();
                writer_.mark("---");
                writer_.block();
                return;
            case GUMBO_TAG_STRONG:
            case GUMBO_TAG_B: return wrapped(node, depth, "**");
            case GUMBO_TAG_EM:
            case GUMBO_TAG_I: return wrapped(node, depth, "*");
            case GUMBO_TAG_DEL:
            case GUMBO_TAG_S:
            case GUMBO_TAG_STRIKE: return wrapped(node, depth, "~~");
            case GUMBO_TAG_CODE: return code(node, depth);
            case GUMBO_TAG_PRE: return preformatted(node, depth);
            case GUMBO_TAG_A: return link(node, depth);
            case GUMBO_TAG_IMG:
                writer_.mark(fmt::format("![{}]({})", escape_markdown(attribute(element, "alt"), false),
                                         link_destination(attribute(element, "src"))));
                return;
            case GUMBO_TAG_BLOCKQUOTE:
                writer_.block();
                writer_.push_prefix("> ", "> ");
                children(node, depth);
                writer_.pop_prefix();
                writer_.block();
                return;
            case GUMBO_TAG_UL:
            case GUMBO_TAG_OL: return list(node, depth);
            // Only an item outside a list gets here by itself; list() calls list_item directly to
            // pass the right marker.
            case GUMBO_TAG_LI: return list_item(node, depth, "- ");
            case GUMBO_TAG_TABLE: return table(node, depth);
            case GUMBO_TAG_P:
            case GUMBO_TAG_DIV:
            case GUMBO_TAG_SECTION:
            case GUMBO_TAG_ARTICLE:
            case GUMBO_TAG_HEADER:
            case GUMBO_TAG_FOOTER:
            case GUMBO_TAG_MAIN:
            case GUMBO_TAG_NAV:
            case GUMBO_TAG_ASIDE:
            case GUMBO_TAG_FIGURE:
            case GUMBO_TAG_DL:
            case GUMBO_TAG_DT:
            case GUMBO_TAG_DD: return block(node, depth);
            // Tags without a Markdown form, such as span or body, vanish while their content is
            // still converted.
            default: return children(node, depth);
        }
    }

    void code(const GumboNode& node, std::size_t depth) {
        // Taken as bare text, since a backslash or marker inside a code span would show up
        // literally. For "a`b" the longest run is 1, so the fence has two backticks; "`x`" also
        // gets a space on each side.
        const auto text = text_of(node, depth);
        // The fence is longer than any run of backticks inside; a space keeps one at an end apart.
        const std::string fence(longest_backtick_run(text) + 1, '`');
        const auto pad = text.starts_with('`') || text.ends_with('`') ? " " : "";
        writer_.mark(fmt::format("{0}{1}{2}{1}{0}", fence, pad, text));
    }

    void preformatted(const GumboNode& node, std::size_t depth) {
        auto text = text_of(node, depth);
        while (text.ends_with('\n')) text.pop_back();
        // Three backticks at least, and one more than the longest run inside: code that contains a
        // line of "```" is fenced with four, so that line cannot close the block.
        const std::string fence(std::max<std::size_t>(3, longest_backtick_run(text) + 1), '`');
        writer_.block();
        writer_.mark(fence);
        // Markers are appended to the open line, so the breaks on both sides of the code are what
        // gives each fence a line of its own.
        writer_.end_line();
        writer_.enter_preformatted();
        writer_.raw(text);
        writer_.leave_preformatted();
        writer_.end_line();
        writer_.mark(fence);
        writer_.block();
    }

    void link(const GumboNode& node, std::size_t depth) {
        const auto href = attribute(node.v.element, "href");
        // An anchor without an address is only a jump target, so just its content is kept.
        if (href.empty()) return children(node, depth);
        writer_.mark("[");
        children(node, depth);
        const auto title = attribute(node.v.element, "title");
        const auto destination = link_destination(href);
        writer_.mark(title.empty()
                         ? fmt::format("]({})", destination)
                         : fmt::format("]({} \"{}\")", destination, replace_all(title, "\"", "\\\"")));
    }

    void list(const GumboNode& node, std::size_t depth) {
        // A list inside an item follows the item's line directly.
        const auto separate = [&] { lists_open_ > 0 ? writer_.end_line() : writer_.block(); };
        // Called before the count goes up and again after it comes down, so a nested list sees its
        // outer list as open at both ends and gets no blank line around it.
        separate();
        ++lists_open_;
        const bool ordered = node.v.element.tag == GUMBO_TAG_OL;
        int number = 1;
        const GumboVector& items = node.v.element.children;
        for (unsigned index = 0; index < items.length; ++index) {
            const auto& item = *static_cast<const GumboNode*>(items.data[index]);
            // Only items use up a number. Other children, such as the white space between items,
            // take the normal path, and the space they leave owed is cleared when the next item
            // begins.
            if (item.type == GUMBO_NODE_ELEMENT && item.v.element.tag == GUMBO_TAG_LI)
                list_item(item, depth + 1, ordered ? fmt::format("{}. ", number++) : "- ");
            else
                this->node(item, depth + 1);
        }
        --lists_open_;
        separate();
    }

    void list_item(const GumboNode& node, std::size_t depth, const std::string& marker) {
        writer_.end_line();
        // Later lines are indented by the marker's own width, 2 for "- " and 4 for "10. ", which
        // keeps them part of the item in Markdown.
        writer_.push_prefix(marker, std::string(marker.size(), ' '));
        children(node, depth);
        writer_.pop_prefix();
        writer_.end_line();
    }

    void table(const GumboNode& node, std::size_t depth) {
        std::vector<const GumboNode*> rows;
        collect_rows(node, rows, depth);
        writer_.block();
        for (std::size_t row = 0; row < rows.size(); ++row) {
            std::vector<std::string> cells;
            const GumboVector& list = rows[row]->v.element.children;
            for (unsigned index = 0; index < list.length; ++index) {
                const auto& cell = *static_cast<const GumboNode*>(list.data[index]);
                if (cell.type != GUMBO_NODE_ELEMENT ||
                    (cell.v.element.tag != GUMBO_TAG_TD && cell.v.element.tag != GUMBO_TAG_TH))
                    continue;
                // The order matters. White space collapses first because a newline would end the
                // row, and pipes are escaped last, because escape_markdown would otherwise double
                // their backslash and the pipe would split the cell.
                cells.push_back(
                    replace_all(escape_markdown(collapse(text_of(cell, depth)), false), "|", "\\|"));
            }
            writer_.end_line();
            writer_.mark(fmt::format("| {} |", join(cells, " | ")));
            // Markdown needs a rule below the header, so the first row serves as header whether
            // its cells are th or td. Two cells give "| --- | --- |", and a row without cells
            // still gets one column.
            if (row == 0) {
                std::string rule = "|";
                for (std::size_t column = 0; column < std::max<std::size_t>(cells.size(), 1); ++column)
                    rule += " --- |";
                writer_.end_line();
                writer_.mark(rule);
            }
        }
        writer_.block();
    }

    static void collect_rows(const GumboNode& node, std::vector<const GumboNode*>& rows, std::size_t depth) {
        if (depth > max_document_depth) throw TooDeep{};
        const GumboVector& list = node.v.element.children;
        for (unsigned index = 0; index < list.length; ++index) {
            const auto& child = *static_cast<const GumboNode*>(list.data[index]);
            if (child.type != GUMBO_NODE_ELEMENT) continue;
            // Rows are found through wrappers such as tbody, but the search does not go into a row
            // or a nested table. The text of a table inside a cell arrives with that cell's text.
            if (child.v.element.tag == GUMBO_TAG_TR)
                rows.push_back(&child);
            else if (child.v.element.tag != GUMBO_TAG_TABLE)
                collect_rows(child, rows, depth + 1);
        }
    }

    static std::string collapse(std::string_view text) {
        std::string out;
        bool space = false;
        for (std::string_view rest = text; !rest.empty();) {
            const char32_t next = take_char(rest);
            if (is_space(next)) {
                // A space is owed only once there is text before it and is written with the next
                // character, so both ends come out trimmed.
                space = !out.empty();
                continue;
            }
            if (space) out += ' ';
            space = false;
            append_char(out, next);
        }
        return out;
    }

    MarkdownWriter writer_;
    int lists_open_ = 0;
};

/// Whether the tags alone nest far deeper than any document we convert. The parser slows down with the
/// square of the depth, so such a text is refused before it is parsed. Tags that the parser closes by
/// itself are not counted, so the estimate stays below the real depth.
bool nests_far_too_deep(std::string_view html) {
    static constexpr std::array<std::string_view, 34> uncounted = {
        "area",     "base",   "br",    "col",  "embed", "hr",    "img",     "input",   "link",
        "meta",     "source", "track", "wbr",  "p",     "li",    "dt",      "dd",      "option",
        "optgroup", "tr",     "td",    "th",   "tbody", "thead", "tfoot",   "caption", "colgroup",
        "rb",       "rt",     "rp",    "html", "head",  "body",  "!doctype"};
    std::vector<std::string> open;
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
        if (html.substr(at).starts_with("<!--")) {
            at = html.find("-->", at);
            if (at == std::string_view::npos) break;
            continue;
        }
        const bool closing = at + 1 < html.size() && html[at + 1] == '/';
        const auto name_start = at + (closing ? 2 : 1);
        const auto name_end = std::min(html.find_first_of(" \t\r\n/>", name_start), html.size());
        const auto name = to_ascii_lower(html.substr(name_start, name_end - name_start));
        // A "<" that is not followed by a name, as in "a < b", is plain text. Void tags such as br
        // are in the list because they have no closing tag and would pile up.
        if (name.empty() || std::ranges::find(uncounted, name) != uncounted.end()) continue;
        if (closing) {
            // Searches from the innermost tag outwards and drops the match with everything opened
            // after it: with div, b and i open, "</b>" leaves only div. A closing tag without a
            // partner is ignored.
            const auto match = std::ranges::find(open.rbegin(), open.rend(), name);
            if (match != open.rend()) open.erase(std::prev(match.base()), open.end());
        } else if (name == "script" || name == "style") {
            // A "<" in a script or style is code and not a tag, so the scan jumps to the next
            // "</".
            at = html.find("</", at);
            if (at == std::string_view::npos) break;
            // The loop searches from one past this position, so stepping back lets it find that
            // "</" itself.
            --at;
        } else {
            open.push_back(name);
            // Four times the limit is 1024 open tags. The margin leaves closer cases to the exact
            // check during the walk.
            if (open.size() > 4 * max_document_depth) return true;
        }
    }
    return false;
}

}  // namespace

Result<std::string> html_to_markdown(std::string_view html) {
    const auto too_deep = fmt::format("nesting deeper than {} levels", max_document_depth);
    if (nests_far_too_deep(html)) return fail(too_deep);
    GumboOptions options = kGumboDefaultOptions;
    // The parser's error list is not read here, so none are collected.
    options.max_errors = 0;
    GumboOutput* const output = gumbo_parse_with_options(&options, html.data(), html.size());
    if (!output) return fail("the HTML could not be read");
    // Frees the tree on the normal return as well as when TooDeep is thrown. It needs the same
    // options as the parse, so both must outlive the conversion.
    const ScopeExit destroy([&] { gumbo_destroy_output(&options, output); });
    try {
        // The result is a string of its own, complete before the tree that its text came from is
        // destroyed.
        return Converter().run(*output->document);
    } catch (const TooDeep&) {
        return fail(too_deep);
    }
}

}  // namespace bw
