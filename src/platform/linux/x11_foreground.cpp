#include "platform/foreground.h"
#include "platform/linux/x11_input.h"

#include <atomic>
#include <memory>
#include <mutex>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace bw::x11 {
namespace {

/// Errors of the requests about a window that may close at any moment; Xlib's default ends the process.
std::atomic<int> window_errors = 0;

int note_window_error(Display* /*display*/, XErrorEvent* /*error*/) {
    ++window_errors;
    return 0;
}

/// The window manager's idea of the active window, which is the one with the keyboard.
class X11Foreground final : public Foreground {
public:
    std::optional<WindowHandle> current() override {
        const std::scoped_lock lock(mutex_);
        if (!open()) return std::nullopt;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* value = nullptr;
        const Atom active = XInternAtom(display_.get(), "_NET_ACTIVE_WINDOW", False);
        if (XGetWindowProperty(display_.get(), DefaultRootWindow(display_.get()), active, 0, 1, False,
                               XA_WINDOW, &type, &format, &count, &left, &value) != Success ||
            !value)
            return std::nullopt;
        const Window window = count == 1 && format == 32 ? *reinterpret_cast<Window*>(value) : None;
        XFree(value);
        if (window == None) return std::nullopt;
        return WindowHandle{window};
    }

    Result<> activate(WindowHandle window) override {
        const std::scoped_lock lock(mutex_);
        if (!open()) return fail("cannot open the X display");
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = static_cast<Window>(window);
        message.xclient.message_type = XInternAtom(display_.get(), "_NET_ACTIVE_WINDOW", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = 2;  // from a pager-like tool, which window managers obey
        message.xclient.data.l[1] = CurrentTime;
        if (!XSendEvent(display_.get(), DefaultRootWindow(display_.get()), False,
                        SubstructureRedirectMask | SubstructureNotifyMask, &message))
            return fail("the window manager did not take the request");
        XFlush(display_.get());
        return {};
    }

    Result<Rect> frame(WindowHandle handle) override {
        const std::scoped_lock lock(mutex_);
        if (!open()) return fail("cannot open the X display");
        const auto window = static_cast<Window>(handle);
        XWindowAttributes attributes{};
        int x = 0;
        int y = 0;
        Window child = None;
        XSync(display_.get(), False);
        window_errors = 0;
        const auto previous = XSetErrorHandler(note_window_error);
        const bool found = XGetWindowAttributes(display_.get(), window, &attributes) &&
                           XTranslateCoordinates(display_.get(), window, DefaultRootWindow(display_.get()), 0,
                                                 0, &x, &y, &child);
        XSync(display_.get(), False);
        XSetErrorHandler(previous);
        if (!found || window_errors > 0) return fail("the window {} is gone", handle);
        return Rect{x, y, attributes.width, attributes.height};
    }

private:
    bool open() {
        if (!display_) display_.reset(XOpenDisplay(nullptr));
        return display_ != nullptr;
    }

    struct Closer {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };
    std::mutex mutex_;
    std::unique_ptr<Display, Closer> display_;
};

}  // namespace

std::shared_ptr<Foreground> foreground() {
    return std::make_shared<X11Foreground>();
}

}  // namespace bw::x11
