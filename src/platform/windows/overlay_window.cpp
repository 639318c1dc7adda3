#include "platform/windows/overlay_window.h"

#include "platform/windows/win32.h"

#include <commctrl.h>

namespace bw::native {
namespace {

HWND window_of(std::uintptr_t window) {
    return reinterpret_cast<HWND>(window);
}

/// The style alone keeps the system from activating the window; this answer keeps its window procedure,
/// whoever wrote it, from asking for activation on a click.
LRESULT CALLBACK answer_without_activation(HWND window, UINT message, WPARAM first, LPARAM second,
                                           UINT_PTR /*id*/, DWORD_PTR /*data*/) {
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return ::DefSubclassProc(window, message, first, second);
}

constexpr UINT_PTR subclass_id = 0x4257;

}  // namespace

void refuse_activation(std::uintptr_t window) {
    const HWND handle = window_of(window);
    ::SetWindowLongPtrW(handle, GWL_EXSTYLE, ::GetWindowLongPtrW(handle, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
    ::SetWindowSubclass(handle, answer_without_activation, subclass_id, 0);
}

void allow_activation(std::uintptr_t window) {
    const HWND handle = window_of(window);
    ::RemoveWindowSubclass(handle, answer_without_activation, subclass_id);
    ::SetWindowLongPtrW(handle, GWL_EXSTYLE, ::GetWindowLongPtrW(handle, GWL_EXSTYLE) & ~WS_EX_NOACTIVATE);
}

Result<> show_topmost_inactive(std::uintptr_t window) {
    if (!::SetWindowPos(window_of(window), HWND_TOPMOST, 0, 0, 0, 0,
                        SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE))
        return fail("SetWindowPos(HWND_TOPMOST) failed: {}", last_error_text());
    return {};
}

}  // namespace bw::native
