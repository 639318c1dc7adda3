#include "platform/clipboard.h"

#include "platform/clipboard_formats.h"
#include "platform/native.h"
#include "platform/windows/win32.h"

#include <shellapi.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace bw::native {
namespace {

using namespace std::chrono_literals;

/// Another program may hold the clipboard open for a moment; after this many tries it holds it too long.
constexpr int open_tries = 5;
constexpr auto open_pause = 20ms;

/// The clipboard, open for as long as this lives. It has no owner window: one that did not handle its
/// messages would stall every other program that empties the clipboard.
class OpenClipboard {
public:
    OpenClipboard() {
        for (int attempt = 0; attempt < open_tries && !open_; ++attempt) {
            open_ = ::OpenClipboard(nullptr) != FALSE;
            if (!open_) std::this_thread::sleep_for(open_pause);
        }
    }
    OpenClipboard(const OpenClipboard&) = delete;
    OpenClipboard& operator=(const OpenClipboard&) = delete;
    ~OpenClipboard() {
        if (open_) ::CloseClipboard();
    }

    explicit operator bool() const { return open_; }

private:
    bool open_ = false;
};

constexpr auto busy = "could not open clipboard after retries";

/// The bytes of one format, copied while the clipboard is open; nothing when it is not there.
std::optional<std::string> bytes_of(UINT format) {
    const HANDLE data = ::GetClipboardData(format);
    if (!data) return std::nullopt;
    const SIZE_T size = ::GlobalSize(data);
    const auto* const bytes = static_cast<const char*>(::GlobalLock(data));
    if (!bytes) return std::nullopt;
    std::string copy(bytes, size);
    ::GlobalUnlock(data);
    return copy;
}

/// Text ends at its first NUL, which may come before the end of the memory that holds it.
template <class Char>
std::basic_string<Char> up_to_nul(std::string_view bytes) {
    std::basic_string<Char> text(bytes.size() / sizeof(Char), Char{});
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(Char));
    return text.substr(0, text.find(Char{}));
}

UINT html_format() {
    static const UINT format = ::RegisterClipboardFormatW(L"HTML Format");
    return format;
}

/// Lines end in CR LF on the Windows clipboard, as the system's own editors expect. Readers get LF, as on
/// every other system, so that a text comes back as it was written.
std::wstring with_crlf(std::string_view text) {
    std::wstring wide;
    const std::wstring plain = widen(text);
    wide.reserve(plain.size());
    for (std::size_t index = 0; index < plain.size(); ++index) {
        if (plain[index] == L'\n' && (index == 0 || plain[index - 1] != L'\r')) wide += L'\r';
        wide += plain[index];
    }
    return wide;
}

std::string with_lf(std::wstring_view wide) {
    std::wstring plain;
    plain.reserve(wide.size());
    for (std::size_t index = 0; index < wide.size(); ++index)
        if (!(wide[index] == L'\r' && index + 1 < wide.size() && wide[index + 1] == L'\n'))
            plain += wide[index];
    return narrow(plain);
}

std::string wide_bytes(const std::wstring& text) {
    return {reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t)};
}

/// One format's bytes, handed to the clipboard in movable memory, which it then owns.
struct Format {
    UINT id;
    std::string bytes;
};

/// Replaces all that the clipboard holds with `formats`.
Result<> put(const std::vector<Format>& formats) {
    const OpenClipboard clipboard;
    if (!clipboard) return fail(busy);
    if (!::EmptyClipboard()) return fail("EmptyClipboard failed: {}", last_error_text());
    for (const auto& [id, bytes] : formats) {
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!memory) return fail("GlobalAlloc failed: {}", last_error_text());
        void* const target = ::GlobalLock(memory);
        if (!target) {
            ::GlobalFree(memory);
            return fail("GlobalLock failed: {}", last_error_text());
        }
        std::memcpy(target, bytes.data(), bytes.size());
        ::GlobalUnlock(memory);
        if (!::SetClipboardData(id, memory)) {
            const auto error = last_error_text();
            ::GlobalFree(memory);
            return fail("SetClipboardData failed: {}", error);
        }
    }
    return {};
}

class WindowsClipboard final : public Clipboard {
public:
    Result<std::string> read_text() override {
        const OpenClipboard clipboard;
        if (!clipboard) return fail(busy);
        const auto bytes = bytes_of(CF_UNICODETEXT);
        return bytes ? with_lf(up_to_nul<wchar_t>(*bytes)) : std::string();
    }

    Result<> write_text(std::string_view text) override {
        return put({{CF_UNICODETEXT, wide_bytes(with_crlf(text))}});
    }

    Result<> clear() override {
        const OpenClipboard clipboard;
        if (!clipboard) return fail(busy);
        if (!::EmptyClipboard()) return fail("failed to clear clipboard");
        return {};
    }

    std::optional<std::string> read_html() override {
        if (!html_format()) return std::nullopt;
        const OpenClipboard clipboard;
        if (!clipboard) return std::nullopt;
        const auto bytes = bytes_of(html_format());
        if (!bytes) return std::nullopt;
        return html_fragment_of(up_to_nul<char>(*bytes));
    }

    Result<> write_text_and_html(std::string_view text, std::string_view html) override {
        if (!html_format()) return fail("the system has no HTML format: {}", last_error_text());
        return put({{CF_UNICODETEXT, wide_bytes(with_crlf(text))},
                    {html_format(), html_format_of(html) + std::string(1, '\0')}});
    }

    std::vector<std::string> read_files() override {
        std::vector<std::string> paths;
        const OpenClipboard clipboard;
        if (!clipboard) return paths;
        const auto drop = static_cast<HDROP>(::GetClipboardData(CF_HDROP));
        if (!drop) return paths;
        const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT index = 0; index < count; ++index) {
            const UINT length = ::DragQueryFileW(drop, index, nullptr, 0);
            if (length == 0) continue;
            std::wstring path(length + 1, L'\0');
            path.resize(::DragQueryFileW(drop, index, path.data(), length + 1));
            paths.push_back(narrow(path.substr(0, path.find(L'\0'))));
        }
        return paths;
    }

    Result<> write_files(const std::vector<std::string>& paths) override {
        return put({{CF_HDROP, file_drop_block(paths)}});
    }

    std::optional<ClipboardImage> read_image() override {
        const OpenClipboard clipboard;
        if (!clipboard) return std::nullopt;
        // The system makes each bitmap format from the other; the newer one keeps the transparency.
        for (const UINT format : {CF_DIBV5, CF_DIB})
            if (const auto bytes = bytes_of(format))
                if (auto image = image_of_bitmap(*bytes)) return image;
        return std::nullopt;
    }

    Result<> write_image(const ClipboardImage& image) override {
        if (!image.is_complete() || image.width == 0 || image.height == 0)
            return fail("the picture's bytes do not cover its size");
        return put({{CF_DIBV5, bitmap_of(image)}});
    }

    bool is_empty() override { return ::CountClipboardFormats() < 1; }

    std::uint64_t sequence_number() override { return ::GetClipboardSequenceNumber(); }
};

}  // namespace

std::shared_ptr<Clipboard> make_clipboard() {
    return std::make_shared<WindowsClipboard>();
}

}  // namespace bw::native
