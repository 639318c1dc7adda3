#include "infrastructure/transforms/regex_transform.h"

#include "infrastructure/transforms/limits.h"
#include "infrastructure/transforms/word_boundaries.h"
#include "locale/translate.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

namespace bw {
namespace {

// Unicode's meaning of \w, \d and \s, which RE2 gives only for ASCII. The "in class" forms go inside [...].
constexpr std::string_view word_in_class = R"(\p{L}\p{M}\p{N}\p{Pc})";
constexpr std::string_view space_in_class = R"(\t-\r\x20\x{85}\p{Z})";

/// Rewrites a user's pattern into RE2's syntax: Unicode classes, and the flag x that RE2 lacks.
class PatternRewriter {
public:
    /// `dot_all` unless the user's pattern opens with flags of its own.
    PatternRewriter(std::string_view pattern, bool dot_all) : rest_(pattern), dot_all_(dot_all) {}

    std::string run() {
        if (dot_all_) out_ = "(?s)";
        while (!rest_.empty()) step();
        return std::move(out_);
    }

private:
    /// A group of flags such as "(?ix)" or "(?x-i:", with x taken out, since RE2 lacks it. x then holds to
    /// the end of the pattern, also where it was set for one group only.
    bool take_flags() {
        if (!rest_.starts_with("(?")) return false;
        const auto end = rest_.find_first_of(":)", 2);
        if (end == std::string_view::npos) return false;
        const auto flags = rest_.substr(2, end - 2);
        if (flags.empty() || flags.find_first_not_of("imsxU-") != std::string_view::npos) return false;
        const auto x = flags.find('x');
        if (x == std::string_view::npos) return false;
        extended_ = x < flags.find('-');
        std::string kept(flags);
        kept.erase(x, 1);
        if (kept.empty() || kept == "-") {
            out_ += rest_[end] == ':' ? "(?:" : "";
        } else {
            out_ += fmt::format("(?{}{}", kept, rest_[end]);
        }
        rest_.remove_prefix(end + 1);
        return true;
    }

    void step() {
        const char next = rest_.front();
        if (next == '\\') return escape();
        if (in_class_) return class_step();
        if (next == '(' && take_flags()) return;
        if (extended_ &&
            (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '\f' || next == '\v')) {
            rest_.remove_prefix(1);
            return;
        }
        if (extended_ && next == '#') {
            const auto end = rest_.find('\n');
            rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
            return;
        }
        if (next == '[') {
            in_class_ = true;
            copy(1);
            if (!rest_.empty() && rest_.front() == '^') copy(1);
            if (!rest_.empty() && rest_.front() == ']') copy(1);
            return;
        }
        copy(1);
    }

    void class_step() {
        if (rest_.starts_with("[:")) {
            const auto end = rest_.find(":]");
            copy(end == std::string_view::npos ? rest_.size() : end + 2);
            return;
        }
        if (rest_.front() == ']') in_class_ = false;
        copy(1);
    }

    void escape() {
        if (rest_.size() < 2) return copy(rest_.size());
        const char kind = rest_[1];
        const auto expanded = expansion(kind);
        if (!expanded.empty()) {
            out_ += expanded;
            rest_.remove_prefix(2);
        } else if ((kind == 'p' || kind == 'P' || kind == 'x') && rest_.size() > 2 && rest_[2] == '{') {
            const auto end = rest_.find('}');
            copy(end == std::string_view::npos ? rest_.size() : end + 1);
        } else if (kind == ' ') {
            out_ += R"(\x20)";
            rest_.remove_prefix(2);
        } else {
            copy(2);
        }
    }

    [[nodiscard]] std::string expansion(char kind) const {
        const auto in = [](std::string_view inner) { return std::string(inner); };
        const auto set = [](std::string_view inner) { return fmt::format("[{}]", inner); };
        const auto not_set = [](std::string_view inner) { return fmt::format("[^{}]", inner); };
        switch (kind) {
            case 'w': return in_class_ ? in(word_in_class) : set(word_in_class);
            case 's': return in_class_ ? in(space_in_class) : set(space_in_class);
            case 'd': return R"(\p{Nd})";
            // A negated class cannot sit inside another; there the ASCII meaning stays.
            case 'W': return in_class_ ? "" : not_set(word_in_class);
            case 'S': return in_class_ ? "" : not_set(space_in_class);
            case 'D': return R"(\P{Nd})";
            default: return "";
        }
    }

    void copy(std::size_t count) {
        out_.append(rest_.substr(0, count));
        rest_.remove_prefix(std::min(count, rest_.size()));
    }

    std::string_view rest_;
    bool dot_all_;
    std::string out_;
    bool extended_ = false;
    bool in_class_ = false;
};

using Piece = std::variant<std::string, int>;  // literal text, or a group's number (-1: none)

/// `user_groups` groups of the user's follow the first `shift` groups of ours; $0 is the whole match.
std::vector<Piece> parse_replacement(std::string_view text, const RE2& regex, int user_groups, int shift) {
    std::vector<Piece> pieces;
    const auto literal = [&](std::string_view bytes) {
        if (pieces.empty() || !std::holds_alternative<std::string>(pieces.back())) pieces.emplace_back("");
        std::get<std::string>(pieces.back()).append(bytes);
    };
    const auto group_named = [&](std::string_view name) {
        if (const auto number = parse_number<int>(name))
            return *number > user_groups ? -1 : *number == 0 ? 0 : *number + shift;
        const auto& named = regex.NamedCapturingGroups();
        const auto found = named.find(std::string(name));
        return found == named.end() ? -1 : found->second;
    };

    for (std::size_t at = 0; at < text.size();) {
        const char next = text[at];
        const char after = at + 1 < text.size() ? text[at + 1] : '\0';
        if (next == '\\' && (after == 'n' || after == 't' || after == '\\')) {
            literal(after == 'n' ? "\n" : after == 't' ? "\t" : "\\");
            at += 2;
        } else if (next == '$' && after == '$') {
            literal("$");
            at += 2;
        } else if (next == '$' && after == '{' && text.find('}', at) != std::string_view::npos) {
            const auto close = text.find('}', at);
            pieces.emplace_back(group_named(text.substr(at + 2, close - at - 2)));
            at = close + 1;
        } else if (next == '$' && after >= '0' && after <= '9') {
            const auto end = std::min(text.find_first_not_of("0123456789", at + 1), text.size());
            pieces.emplace_back(group_named(text.substr(at + 1, end - at - 1)));
            at = end;
        } else {
            literal(text.substr(at, 1));
            ++at;
        }
    }
    return pieces;
}

std::size_t utf8_length(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    return byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

}  // namespace

struct RegexTransform::Compiled {
    Compiled(const std::string& pattern, const RE2::Options& options) : regex(pattern, options) {}

    RE2 regex;
    std::vector<Piece> replacement;
    int groups_used = 1;
    // The groups that hold the characters beside a match, for word boundaries; 0 where there is none.
    int before_group = 0;
    int after_group = 0;
};

RegexTransform::RegexTransform(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
RegexTransform::RegexTransform(RegexTransform&&) noexcept = default;
RegexTransform& RegexTransform::operator=(RegexTransform&&) noexcept = default;
RegexTransform::~RegexTransform() = default;

Result<RegexTransform> RegexTransform::compile(std::string_view pattern, std::string_view replacement) {
    RE2::Options options;
    options.set_log_errors(false);
    const auto boundaries = take_word_boundaries(pattern);
    auto compiled = std::make_unique<Compiled>(
        PatternRewriter(boundaries.pattern, !pattern.starts_with("(?")).run(), options);
    if (!compiled->regex.ok()) {
        // The error names the pattern as the user wrote it.
        if (!boundaries.before && !boundaries.after) return fail(compiled->regex.error());
        const RE2 plain(PatternRewriter(pattern, !pattern.starts_with("(?")).run(), options);
        return fail(plain.ok() ? compiled->regex.error() : plain.error());
    }
    const int groups = compiled->regex.NumberOfCapturingGroups();
    compiled->before_group = boundaries.before ? 1 : 0;
    compiled->after_group = boundaries.after ? groups : 0;
    const int user_groups = groups - (boundaries.before ? 1 : 0) - (boundaries.after ? 1 : 0);
    compiled->replacement =
        parse_replacement(replacement, compiled->regex, user_groups, compiled->before_group);
    compiled->groups_used = std::max(compiled->before_group, compiled->after_group) + 1;
    for (const auto& piece : compiled->replacement)
        if (const int* group = std::get_if<int>(&piece))
            compiled->groups_used = std::max(compiled->groups_used, *group + 1);
    return RegexTransform(std::move(compiled));
}

std::string RegexTransform::apply(std::string_view input) const {
    const auto& regex = compiled_->regex;
    std::vector<re2::StringPiece> groups(static_cast<std::size_t>(compiled_->groups_used));
    std::string out;
    out.reserve(input.size());
    std::size_t copied = 0;
    std::size_t search = 0;
    std::size_t previous_end = std::string_view::npos;
    const auto offset = [&](const re2::StringPiece& piece) {
        return static_cast<std::size_t>(piece.data() - input.data());
    };
    // The next match from `at` on, without the characters beside it that only tell where a word begins
    // or ends. The character before `at` is searched too, since a word may begin at `at`; where that
    // character starts the text, the text's start would match instead, so the search then starts at `at`.
    std::size_t start = 0;
    std::size_t end = 0;
    const auto find = [&](std::size_t at) {
        std::size_t from = at;
        if (compiled_->before_group > 0 && at > 0) {
            // Back to the first byte of the character before.
            --from;
            while (from > 0 && (static_cast<unsigned char>(input[from]) & 0xC0) == 0x80) --from;
        }
        for (;;) {
            if (!regex.Match(input, from, input.size(), RE2::UNANCHORED, groups.data(),
                             compiled_->groups_used))
                return false;
            start = offset(groups[0]);
            end = start + groups[0].size();
            if (const auto& before = groups[compiled_->before_group];
                compiled_->before_group > 0 && before.data())
                start = offset(before) + before.size();
            if (const auto& after = groups[compiled_->after_group];
                compiled_->after_group > 0 && after.data())
                end = offset(after);
            if (start >= at || from == at) return start >= at;
            from = at;
        }
    };
    while (search <= input.size() && find(search)) {
        if (start == end && start == previous_end) {
            // An empty match right after a match is no match of its own.
            if (end == input.size()) break;
            search = end + std::min(utf8_length(input[end]), input.size() - end);
            continue;
        }
        out.append(input.substr(copied, start - copied));
        for (const auto& piece : compiled_->replacement) {
            if (const auto* text = std::get_if<std::string>(&piece))
                out += *text;
            else if (const int group = std::get<int>(piece); group == 0)
                out.append(input.substr(start, end - start));
            else if (group > 0 && groups[group].data())
                out.append(groups[group].data(), groups[group].size());
        }
        copied = end;
        search = end;
        previous_end = end;
        if (start == end) {
            // An empty match: step over one char, so that the next search moves on.
            if (end == input.size()) break;
            search = end + std::min(utf8_length(input[end]), input.size() - end);
        }
    }
    out.append(input.substr(std::min(copied, input.size())));
    return out;
}

Result<std::string> preview_regex_transform(std::string_view pattern, std::string_view replacement,
                                            std::string_view test_input) {
    if (pattern.size() > max_regex_pattern)
        return fail(translate("error.regex_pattern_too_long", {{"max", fmt::to_string(max_regex_pattern)}}));
    if (test_input.size() > max_transform_input) return fail(translate("error.input_too_large"));
    if (pattern.empty()) return std::string(test_input);
    auto transform = RegexTransform::compile(pattern, replacement);
    if (!transform) return fail("{}: {}", translate("error.regex_apply"), transform.error());
    return transform->apply(test_input);
}

}  // namespace bw
