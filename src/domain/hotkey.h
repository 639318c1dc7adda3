#pragma once

#include "base/enum_names.h"
#include "base/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Hotkeys and mouse triggers are stored as text:
/// - a hotkey is pieces joined by "+": the modifiers "<cmd>", "<ctrl>", "<alt>", "<shift>" (also "<option>"
///   for alt, and "<meta>", "<super>" or "<command>" for cmd), and key names such as "v" or "f5";
/// - a mouse trigger is the modifiers "ctrl", "alt", "shift" and one button: "left", "middle", "x1", "x2".
namespace bw {

enum class Modifier : std::uint8_t { ctrl, alt, shift, cmd };
constexpr auto enum_names(Tag<Modifier>) {
    return std::array{"ctrl", "alt", "shift", "cmd"};
}

/// Modifiers without order or repetition.
class Modifiers {
public:
    constexpr Modifiers() = default;
    constexpr Modifiers(std::initializer_list<Modifier> modifiers) {
        for (const Modifier modifier : modifiers) add(modifier);
    }

    constexpr void add(Modifier modifier) { bits_ |= bit(modifier); }
    constexpr void remove(Modifier modifier) { bits_ &= static_cast<std::uint8_t>(~bit(modifier)); }
    [[nodiscard]] constexpr bool has(Modifier modifier) const { return (bits_ & bit(modifier)) != 0; }
    /// Whether every modifier of `wanted` is among these.
    [[nodiscard]] constexpr bool includes(Modifiers wanted) const {
        return (bits_ & wanted.bits_) == wanted.bits_;
    }
    [[nodiscard]] constexpr bool empty() const { return bits_ == 0; }

    friend constexpr bool operator==(Modifiers, Modifiers) = default;

private:
    static constexpr std::uint8_t bit(Modifier modifier) {
        return static_cast<std::uint8_t>(1U << static_cast<unsigned>(modifier));
    }
    std::uint8_t bits_ = 0;
};

/// One key combination that the hotkey service listens for.
struct HotkeyBinding {
    std::string trigger_id;
    /// Lower case. Empty for a text such as "<ctrl>+", which no key press matches.
    std::string key;
    /// Must be held; more held modifiers do not prevent a match.
    Modifiers modifiers;
    /// Whether the combination must be pressed twice in quick succession. The registering service sets it.
    bool double_tap = false;

    friend bool operator==(const HotkeyBinding&, const HotkeyBinding&) = default;
};

/// One mouse trigger of an action.
struct MouseTriggerBinding {
    std::string trigger_id;
    /// In canonical form, compared as a whole with the text that a click makes.
    std::string trigger;

    friend bool operator==(const MouseTriggerBinding&, const MouseTriggerBinding&) = default;
};

/// Puts the known modifiers first, once each and in a fixed order, and drops blank pieces. Never fails:
/// any other piece stays where it was, and a text with no piece at all comes back unchanged.
std::string normalize_hotkey(std::string_view text);
std::string normalize_mouse_trigger(std::string_view text);

/// The binding of a text that names one key and only modifiers it can read. Refuses, saying why, a text
/// such as "ctrl+b" or "<CTRL>+b", whose modifier would otherwise be lost and its bare key bound.
Result<HotkeyBinding> read_hotkey(std::string_view text, std::string_view trigger_id);
/// What the user is told of a hotkey text that `read_hotkey` refuses.
std::string unreadable_hotkey_message(std::string_view text);
/// The same, with nothing for a refused text.
std::optional<HotkeyBinding> parse_hotkey(std::string_view text, std::string_view trigger_id);
/// Nothing when the text names no button, or a piece that is neither a modifier nor a button; the last
/// button wins.
std::optional<MouseTriggerBinding> parse_mouse_trigger(std::string_view text, std::string_view trigger_id);

/// The text that a click of `button` with `held` modifiers makes, such as "ctrl+shift+x2".
std::string mouse_trigger_text(Modifiers held, std::string_view button);

/// A key as the keyboard hooks report it: a Windows virtual-key code. The other systems' hooks translate
/// their own key codes to these.
using VirtualKey = std::uint32_t;

/// Both keys of a pair, and AltGr, count as the one modifier.
std::optional<Modifier> modifier_name(VirtualKey key);
/// Letters, digits, F1 to F12, the editing and arrow keys and the punctuation keys; any other key has none.
std::optional<std::string_view> key_name(VirtualKey key);

}  // namespace bw
