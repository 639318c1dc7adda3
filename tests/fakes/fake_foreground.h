/*
 * Holds the current window, the list of activations and the window frames, each under its own
 * guard. activate() both records the window and makes it current, while focus() changes only the
 * current one, so a test can play the user switching windows without adding to activated().
 */
#pragma once

#include "base/guarded.h"
#include "platform/foreground.h"

#include <map>
#include <vector>

namespace bw {

/// A desktop whose window with the keyboard a test names, and which writes down every activation.
class FakeForeground final : public Foreground {
public:
    std::optional<WindowHandle> current() override { return current_.copy(); }

    Result<> activate(WindowHandle window) override {
        activated_.lock()->push_back(window);
        *current_.lock() = window;
        return {};
    }

    Result<Rect> frame(WindowHandle window) override {
        // Searching a copy keeps the iterator valid without holding the lock.
        const auto frames = frames_.copy();
        const auto found = frames.find(window);
        // Only windows given to place() have a frame, though activate() accepts any handle.
        if (found == frames.end()) return fail("no window {}", window);
        return found->second;
    }

    void focus(std::optional<WindowHandle> window) { *current_.lock() = window; }
    void place(WindowHandle window, Rect frame) { (*frames_.lock())[window] = frame; }
    std::vector<WindowHandle> activated() { return activated_.copy(); }

private:
    Guarded<std::optional<WindowHandle>> current_{"Foreground"};
    Guarded<std::vector<WindowHandle>> activated_{"Activated windows"};
    Guarded<std::map<WindowHandle, Rect>> frames_{"Window frames"};
};

}  // namespace bw
