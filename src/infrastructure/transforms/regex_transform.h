#pragma once

#include "base/result.h"

#include <memory>
#include <string>
#include <string_view>

namespace bw {

inline constexpr std::size_t max_regex_pattern = 1024;

/// A user's pattern and replacement, compiled once. Runs in time linear in the input.
///
/// The pattern is RE2's, where "." also matches a line break unless the pattern opens with its own
/// flags, \w, \d and \s cover all of Unicode, and so does \b where it opens or closes the pattern
/// (word_boundaries.h), and the flag x allows spaces and # comments. In the
/// replacement, $0 is the match, $1 or ${1} a group, ${name} a named group and $$ a dollar; "\n", "\t"
/// and "\\" are a line break, a tab and a backslash. A group that took no part in the match gives nothing.
class RegexTransform {
public:
    /// The pattern's length is checked by the caller, whose message it is.
    static Result<RegexTransform> compile(std::string_view pattern, std::string_view replacement);

    RegexTransform(RegexTransform&&) noexcept;
    RegexTransform& operator=(RegexTransform&&) noexcept;
    ~RegexTransform();

    /// Replaces every match.
    [[nodiscard]] std::string apply(std::string_view input) const;

private:
    struct Compiled;
    explicit RegexTransform(std::unique_ptr<Compiled> compiled);
    std::unique_ptr<Compiled> compiled_;
};

/// What the action editor shows for a pattern, a replacement and a sample text. An empty pattern
/// changes nothing.
Result<std::string> preview_regex_transform(std::string_view pattern, std::string_view replacement,
                                            std::string_view test_input);

}  // namespace bw
