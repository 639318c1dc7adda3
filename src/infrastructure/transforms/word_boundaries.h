#pragma once

#include <string>
#include <string_view>

namespace bw {

/// RE2 finds a word boundary (\b) only beside the ASCII letters and digits, so "\bмир\b" would never match.
/// A boundary that opens or closes a pattern without alternatives at its top is taken out here and
/// matched as the character beside the match instead, where the pattern's first or last atom is always
/// a word character or never is: "\bмир\b" becomes "(?:\A|([^\w]))(?:мир)(?:\z|([^\w]))" with \w
/// meaning all of Unicode's letters. Any other boundary keeps RE2's meaning.
struct WordBoundaries {
    std::string pattern;
    /// Group 1 holds the character before the match, when there is one; the user's groups follow.
    bool before = false;
    /// The last group holds the character after the match, when there is one.
    bool after = false;
};

WordBoundaries take_word_boundaries(std::string_view pattern);

}  // namespace bw
