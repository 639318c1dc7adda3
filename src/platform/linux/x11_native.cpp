/*
 * Hands the X11 implementations of foreground, input hooks and keystrokes to whoever asks through
 * the platform-neutral factories.
 */
#include "platform/linux/x11_input.h"
#include "platform/native.h"

namespace bw::native {

std::shared_ptr<Foreground> make_foreground() {
    return x11::foreground();
}

std::shared_ptr<InputHooks> make_input_hooks() {
    return x11::input_hooks();
}

std::shared_ptr<Keystrokes> make_keystrokes() {
    return x11::keystrokes();
}

}  // namespace bw::native
