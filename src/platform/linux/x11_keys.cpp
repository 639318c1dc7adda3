#include "platform/linux/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace bw::x11 {
namespace {

struct NamedKey {
    KeySym symbol;
    std::uint32_t key;
};

constexpr NamedKey named_keys[] = {{XK_BackSpace, 0x08},
                                   {XK_Tab, 0x09},
                                   {XK_ISO_Left_Tab, 0x09},
                                   {XK_Return, 0x0D},
                                   {XK_KP_Enter, 0x0D},
                                   {XK_Escape, 0x1B},
                                   {XK_space, 0x20},
                                   {XK_Prior, 0x21},
                                   {XK_Next, 0x22},
                                   {XK_End, 0x23},
                                   {XK_Home, 0x24},
                                   {XK_Left, 0x25},
                                   {XK_Up, 0x26},
                                   {XK_Right, 0x27},
                                   {XK_Down, 0x28},
                                   {XK_Insert, 0x2D},
                                   {XK_Delete, 0x2E},
                                   {XK_semicolon, 0xBA},
                                   {XK_equal, 0xBB},
                                   {XK_comma, 0xBC},
                                   {XK_minus, 0xBD},
                                   {XK_period, 0xBE},
                                   {XK_slash, 0xBF},
                                   {XK_grave, 0xC0},
                                   {XK_bracketleft, 0xDB},
                                   {XK_backslash, 0xDC},
                                   {XK_bracketright, 0xDD},
                                   {XK_apostrophe, 0xDE},
                                   {XK_Shift_L, 0xA0},
                                   {XK_Shift_R, 0xA1},
                                   {XK_Control_L, 0xA2},
                                   {XK_Control_R, 0xA3},
                                   {XK_Alt_L, 0xA4},
                                   {XK_Alt_R, 0xA5},
                                   {XK_ISO_Level3_Shift, 0xA5},
                                   {XK_Super_L, 0x5B},
                                   {XK_Super_R, 0x5C}};

bool is_modifier(std::uint32_t key) {
    return (key >= 0xA0 && key <= 0xA5) || key == 0x5B || key == 0x5C;
}

}  // namespace

std::optional<std::uint32_t> virtual_key_of(KeySym symbol) {
    if (symbol >= XK_a && symbol <= XK_z) return static_cast<std::uint32_t>('A' + (symbol - XK_a));
    if (symbol >= XK_A && symbol <= XK_Z) return static_cast<std::uint32_t>('A' + (symbol - XK_A));
    if (symbol >= XK_0 && symbol <= XK_9) return static_cast<std::uint32_t>('0' + (symbol - XK_0));
    if (symbol >= XK_F1 && symbol <= XK_F12) return static_cast<std::uint32_t>(0x70 + (symbol - XK_F1));
    for (const auto& [named, key] : named_keys)
        if (named == symbol) return key;
    return std::nullopt;
}

Keymap::Keymap(Display* display) : display_(display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) == Success) group_ = state.group;
    XDisplayKeycodes(display, &min_code_, &max_code_);
}

KeySym Keymap::symbol(KeyCode code, int group) const {
    return XkbKeycodeToKeysym(display_, code, group, 0);
}

std::optional<std::uint32_t> Keymap::virtual_key(KeyCode code) const {
    // Modifiers keep their meaning in every layout; read them where every layout agrees.
    if (auto key = virtual_key_of(symbol(code, 0)); key && is_modifier(*key)) return key;
    if (auto key = virtual_key_of(symbol(code, group_))) return key;
    for (int group = 0; group < XkbNumKbdGroups; ++group)
        if (group != group_)
            if (auto key = virtual_key_of(symbol(code, group))) return key;
    return std::nullopt;
}

std::vector<KeyCode> Keymap::codes_of(std::uint32_t key) const {
    std::vector<KeyCode> codes;
    for (int code = min_code_; code <= max_code_; ++code)
        if (virtual_key(static_cast<KeyCode>(code)) == key) codes.push_back(static_cast<KeyCode>(code));
    return codes;
}

std::optional<KeyCode> Keymap::code_typing(KeySym wanted) const {
    std::optional<KeyCode> elsewhere;
    for (int code = min_code_; code <= max_code_; ++code) {
        const auto key = static_cast<KeyCode>(code);
        if (symbol(key, group_) == wanted) return key;
        if (!elsewhere)
            for (int group = 0; group < XkbNumKbdGroups; ++group)
                if (symbol(key, group) == wanted) elsewhere = key;
    }
    return elsewhere;
}

}  // namespace bw::x11
