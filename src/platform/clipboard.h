#pragma once

#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

/// A picture as the clipboard holds it: 4 bytes per pixel in the order red, green, blue, alpha,
/// rows from the top.
struct ClipboardImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string rgba;

    /// Whether the bytes cover every pixel; a size that does not fit in 64 bits never does.
    [[nodiscard]] bool is_complete() const;
    friend bool operator==(const ClipboardImage&, const ClipboardImage&) = default;
};

/// The system clipboard. Callable from any thread; hold no lock across a call. Every read answers a copy
/// that stays valid whatever the clipboard does next.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    /// The text on the clipboard; empty when it holds none.
    virtual Result<std::string> read_text() = 0;
    virtual Result<> write_text(std::string_view text) = 0;
    /// Leaves the clipboard empty.
    virtual Result<> clear() = 0;

    /// The rich-text form beside the text, as an HTML fragment.
    virtual std::optional<std::string> read_html() = 0;
    /// The text together with its rich-text form, so that a program that reads either finds it.
    virtual Result<> write_text_and_html(std::string_view text, std::string_view html) = 0;

    /// The local paths of copied files, in the order the other program gave them; empty when there are none.
    virtual std::vector<std::string> read_files() = 0;
    virtual Result<> write_files(const std::vector<std::string>& paths) = 0;

    virtual std::optional<ClipboardImage> read_image() = 0;
    virtual Result<> write_image(const ClipboardImage& image) = 0;

    /// Whether the clipboard offers no format at all.
    virtual bool is_empty() = 0;
    /// Goes up with every change of the clipboard's content, ours included. Cheap: it asks no other program.
    virtual std::uint64_t sequence_number() = 0;
    /// Goes up each time data that we put on the clipboard is taken other than by these calls (by another
    /// program, say), so that what we wrote for a paste stays until the program in front has read it.
    /// Nothing where the system does not tell.
    virtual std::optional<std::uint64_t> reads_by_others() { return std::nullopt; }
};

}  // namespace bw
