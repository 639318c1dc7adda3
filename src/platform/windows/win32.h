#pragma once

#include "base/result.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bw::native {

/// UTF-8 to the UTF-16 of the system's calls.
std::wstring widen(std::string_view text);
/// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view text);

/// The system's text for an error code, such as the one of `GetLastError`.
std::string error_text(DWORD code);
inline std::string last_error_text() {
    return error_text(::GetLastError());
}

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

/// A handle that `CreateFileW` and its kind give, where failure is INVALID_HANDLE_VALUE.
inline Handle file_handle(HANDLE handle) {
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

/// The running program's own path; nothing when the system cannot say.
std::optional<std::wstring> program_path();

/// A file of the system folder, such as "explorer.exe" in the Windows folder: never looked up by name,
/// which would also search the current folder.
std::wstring system_program(std::wstring_view name);
std::wstring windows_program(std::wstring_view name);

}  // namespace bw::native
