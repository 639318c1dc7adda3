#pragma once

#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bw {

/// A document gives at most this much text. A chat or an action takes far less, and a small file whose
/// cells all repeat one long string must not fill the memory.
inline constexpr std::size_t max_document_text = 8u << 20;

/// A spreadsheet gives at most this many cells, the empty ones before a cell further right included.
inline constexpr std::size_t max_document_cells = 2'000'000;

/// The text that a document gives, within the bounds above. Once a bound is passed nothing more is
/// added, every later call answers false, and `finish` gives the error for the user.
class BoundedText {
public:
    /// Whether `bytes` more than the text holds would still be within the bound.
    [[nodiscard]] bool fits(std::size_t bytes);
    bool add(std::string_view text);
    bool add_cells(std::size_t count);

    [[nodiscard]] bool empty() const { return text_.empty(); }
    [[nodiscard]] bool exceeded() const { return exceeded_ != Exceeded::no; }
    [[nodiscard]] Result<> check() const;
    Result<std::string> finish();

private:
    enum class Exceeded : std::uint8_t { no, text, cells };

    std::string text_;
    std::size_t cells_ = 0;
    Exceeded exceeded_ = Exceeded::no;
};

}  // namespace bw
