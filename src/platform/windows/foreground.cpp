#include "platform/foreground.h"

#include "platform/native.h"
#include "platform/windows/win32.h"

#include <dwmapi.h>

namespace bw::native {
namespace {

HWND window_of(WindowHandle handle) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
}

class WindowsForeground final : public Foreground {
public:
    std::optional<WindowHandle> current() override {
        const HWND window = ::GetForegroundWindow();
        if (!window) return std::nullopt;
        return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
    }

    Result<> activate(WindowHandle handle) override {
        const HWND window = window_of(handle);
        if (!::IsWindow(window)) return fail("the window {:#x} is gone", handle);
        if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
        if (!::SetForegroundWindow(window))
            return fail("the system kept the window {:#x} in the background", handle);
        return {};
    }

    /// The window's rectangle without the invisible resize borders that the system draws around it, in
    /// physical pixels, as DPI-aware callers see them.
    Result<Rect> frame(WindowHandle handle) override {
        const HWND window = window_of(handle);
        RECT bounds{};
        if (!::IsWindow(window)) return fail("the window {:#x} is gone", handle);
        if (FAILED(::DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof bounds)) &&
            !::GetWindowRect(window, &bounds))
            return fail("the window {:#x} is gone", handle);
        return Rect{bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top};
    }
};

}  // namespace

std::shared_ptr<Foreground> make_foreground() {
    return std::make_shared<WindowsForeground>();
}

}  // namespace bw::native
