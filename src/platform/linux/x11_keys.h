#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <X11/Xlib.h>

namespace bw::x11 {

/// The Windows virtual-key code of an X key symbol, for the keys that hotkeys can name.
std::optional<std::uint32_t> virtual_key_of(KeySym symbol);

/// How the keyboard's keys read in the layout in use. Take a new one when the layout may have changed.
class Keymap {
public:
    explicit Keymap(Display* display);

    /// The virtual key of a key: its symbol in the active layout, or where that is no Latin key (as in a
    /// Cyrillic layout), in the first layout that has one, as the other systems do.
    [[nodiscard]] std::optional<std::uint32_t> virtual_key(KeyCode code) const;
    /// Every key that makes `key`.
    [[nodiscard]] std::vector<KeyCode> codes_of(std::uint32_t key) const;
    /// The key that types `symbol` without Shift, in the active layout first.
    [[nodiscard]] std::optional<KeyCode> code_typing(KeySym symbol) const;
    /// The layout in use.
    [[nodiscard]] int group() const { return group_; }

private:
    [[nodiscard]] KeySym symbol(KeyCode code, int group) const;

    Display* display_;
    int group_ = 0;
    int min_code_ = 8;
    int max_code_ = 255;
};

}  // namespace bw::x11
