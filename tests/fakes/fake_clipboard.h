#pragma once

#include "base/guarded.h"
#include "platform/clipboard.h"

#include <optional>
#include <string>
#include <vector>

namespace bw {

/// A clipboard in memory with every format. Like the real one, each write replaces all that was there and
/// moves the sequence number. A test can make the next writes fail.
class FakeClipboard final : public Clipboard {
public:
    struct Content {
        std::optional<std::string> text;
        std::optional<std::string> html;
        std::vector<std::string> files;
        std::optional<ClipboardImage> image;
    };

    Result<std::string> read_text() override { return content_.copy().text.value_or(""); }
    Result<> write_text(std::string_view text) override { return put({.text = std::string(text)}); }
    Result<> clear() override { return put({}); }

    std::optional<std::string> read_html() override { return content_.copy().html; }
    Result<> write_text_and_html(std::string_view text, std::string_view html) override {
        return put({.text = std::string(text), .html = std::string(html)});
    }

    std::vector<std::string> read_files() override { return content_.copy().files; }
    Result<> write_files(const std::vector<std::string>& paths) override { return put({.files = paths}); }

    std::optional<ClipboardImage> read_image() override { return content_.copy().image; }
    Result<> write_image(const ClipboardImage& image) override { return put({.image = image}); }

    bool is_empty() override {
        const auto now = content_.copy();
        return !now.text && !now.html && now.files.empty() && !now.image;
    }
    std::uint64_t sequence_number() override { return *sequence_.lock(); }
    std::optional<std::uint64_t> reads_by_others() override { return *reads_.lock(); }

    /// Nothing once the clipboard holds no text.
    std::optional<std::string> text() { return content_.copy().text; }
    Content content() { return content_.copy(); }

    /// What another program's copy leaves, also while writes of ours fail.
    void copy_by_user(Content content) {
        *content_.lock() = std::move(content);
        ++*sequence_.lock();
    }

    /// Tells of other programs' reads from now on, as the X11 clipboard does.
    void tell_reads() { *reads_.lock() = 0U; }
    /// What another program reads; counted once reads are told.
    std::optional<std::string> read_by_other() {
        if (auto reads = reads_.lock(); *reads) ++**reads;
        return text();
    }

    /// Makes every later write fail with `error`; the empty text lets them succeed again.
    void fail_writes(std::string error) { *refusal_.lock() = std::move(error); }

    /// The number of writes that reached the clipboard.
    int writes() { return *writes_.lock(); }

private:
    Result<> put(Content content) {
        if (auto error = refusal_.copy(); !error.empty()) return fail(std::move(error));
        copy_by_user(std::move(content));
        ++*writes_.lock();
        return {};
    }

    Guarded<Content> content_{"Clipboard"};
    Guarded<std::uint64_t> sequence_{"Clipboard sequence", 0U};
    Guarded<int> writes_{"Clipboard writes", 0};
    Guarded<std::optional<std::uint64_t>> reads_{"Clipboard reads"};
    Guarded<std::string> refusal_{"Clipboard refusal"};
};

}  // namespace bw
