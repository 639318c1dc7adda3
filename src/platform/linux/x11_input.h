#pragma once

#include <memory>

namespace bw {

class Foreground;
class InputHooks;
class Keystrokes;

namespace x11 {

/// One X11 input device serves both: the hooks must know the connection that sends our own keys, so
/// that they can pass those on unmatched.
std::shared_ptr<InputHooks> input_hooks();
std::shared_ptr<Keystrokes> keystrokes();
std::shared_ptr<Foreground> foreground();

}  // namespace x11
}  // namespace bw
