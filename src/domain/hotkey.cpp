#include "domain/hotkey.h"

#include "base/text.h"
#include "locale/translate.h"

#include <algorithm>
#include <span>
#include <vector>

namespace bw {
namespace {

constexpr std::array hotkey_modifier_order{"<cmd>", "<ctrl>", "<alt>", "<shift>"};
constexpr std::array mouse_modifier_order{"ctrl", "alt", "shift"};
constexpr std::array mouse_buttons{"left", "middle", "x1", "x2"};

std::string normalize(std::string_view text, std::span<const char* const> modifier_order) {
    std::vector<std::string_view> pieces;
    for (const auto piece : split(text, '+'))
        if (const auto trimmed = trim(piece); !trimmed.empty()) pieces.push_back(trimmed);
    if (pieces.empty()) return std::string(text);

    const auto is_modifier = [&](std::string_view piece) {
        return std::ranges::find(modifier_order, piece) != modifier_order.end();
    };
    std::vector<std::string_view> ordered;
    for (const std::string_view modifier : modifier_order)
        if (std::ranges::find(pieces, modifier) != pieces.end()) ordered.push_back(modifier);
    for (const auto piece : pieces)
        if (!is_modifier(piece)) ordered.push_back(piece);
    return join(ordered, "+");
}

std::optional<Modifier> bracketed_modifier(std::string_view word) {
    if (word == "alt" || word == "option") return Modifier::alt;
    if (word == "ctrl") return Modifier::ctrl;
    if (word == "shift") return Modifier::shift;
    if (word == "cmd" || word == "meta" || word == "super" || word == "command") return Modifier::cmd;
    return std::nullopt;
}

struct NamedKey {
    VirtualKey key;
    std::string_view name;
};

constexpr std::array named_keys{
    NamedKey{0x08, "backspace"}, NamedKey{0x09, "tab"},    NamedKey{0x0D, "return"},
    NamedKey{0x1B, "escape"},    NamedKey{0x20, "space"},  NamedKey{0x21, "pageup"},
    NamedKey{0x22, "pagedown"},  NamedKey{0x23, "end"},    NamedKey{0x24, "home"},
    NamedKey{0x25, "left"},      NamedKey{0x26, "up"},     NamedKey{0x27, "right"},
    NamedKey{0x28, "down"},      NamedKey{0x2D, "insert"}, NamedKey{0x2E, "delete"},
    NamedKey{0xBA, ";"},         NamedKey{0xBB, "="},      NamedKey{0xBC, ","},
    NamedKey{0xBD, "-"},         NamedKey{0xBE, "."},      NamedKey{0xBF, "/"},
    NamedKey{0xC0, "`"},         NamedKey{0xDB, "["},      NamedKey{0xDC, "\\"},
    NamedKey{0xDD, "]"},         NamedKey{0xDE, "'"},
};

constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view digits = "0123456789";
constexpr std::array function_keys{"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};

}  // namespace

std::string normalize_hotkey(std::string_view text) {
    return normalize(text, hotkey_modifier_order);
}

std::string normalize_mouse_trigger(std::string_view text) {
    return normalize(text, mouse_modifier_order);
}

Result<HotkeyBinding> read_hotkey(std::string_view text, std::string_view trigger_id) {
    std::optional<std::string> key;
    Modifiers modifiers;
    for (const auto piece : split(text, '+')) {
        const auto trimmed = trim(piece);
        if (trimmed.size() >= 2 && trimmed.starts_with('<') && trimmed.ends_with('>')) {
            const auto modifier = bracketed_modifier(trimmed.substr(1, trimmed.size() - 2));
            if (!modifier) return fail("\"{}\" is no modifier", trimmed);
            modifiers.add(*modifier);
            continue;
        }
        // A second key would leave the first unheld: it was meant as a modifier, such as "ctrl+b".
        if (key) return fail("\"{}\" is neither a modifier in angle brackets nor the one key", *key);
        key = to_lower(trimmed);
    }
    if (!key || key->empty()) return fail("no key is named");
    return HotkeyBinding{
        .trigger_id = std::string(trigger_id), .key = *std::move(key), .modifiers = modifiers};
}

std::string unreadable_hotkey_message(std::string_view text) {
    return translate("error.hotkey_unreadable", {{"hotkey", std::string(text)}});
}

std::optional<HotkeyBinding> parse_hotkey(std::string_view text, std::string_view trigger_id) {
    auto binding = read_hotkey(text, trigger_id);
    if (!binding) return std::nullopt;
    return *std::move(binding);
}

std::optional<MouseTriggerBinding> parse_mouse_trigger(std::string_view text, std::string_view trigger_id) {
    std::optional<std::string_view> button;
    Modifiers modifiers;
    for (const auto piece : split(text, '+')) {
        const auto word = to_lower(trim(piece));
        if (const auto modifier = parse_enum<Modifier>(word); modifier && *modifier != Modifier::cmd)
            modifiers.add(*modifier);
        else if (const auto* const named = std::ranges::find(mouse_buttons, word);
                 named != mouse_buttons.end())
            button = *named;
        // A modifier that cannot be read, such as "cmd", would leave the bare button, and every click of
        // it, to the trigger.
        else if (!word.empty())
            return std::nullopt;
    }
    if (!button) return std::nullopt;
    return MouseTriggerBinding{.trigger_id = std::string(trigger_id),
                               .trigger = mouse_trigger_text(modifiers, *button)};
}

std::string mouse_trigger_text(Modifiers held, std::string_view button) {
    std::vector<std::string_view> pieces;
    for (const Modifier modifier : {Modifier::ctrl, Modifier::alt, Modifier::shift})
        if (held.has(modifier)) pieces.push_back(name_of(modifier));
    pieces.push_back(button);
    return join(pieces, "+");
}

std::optional<Modifier> modifier_name(VirtualKey key) {
    switch (key) {
        case 0x11:  // either Control
        case 0xA2:
        case 0xA3: return Modifier::ctrl;
        case 0x12:  // either Alt, AltGr included
        case 0xA4:
        case 0xA5: return Modifier::alt;
        case 0x10:  // either Shift
        case 0xA0:
        case 0xA1: return Modifier::shift;
        case 0x5B:  // either Windows key
        case 0x5C: return Modifier::cmd;
        default: return std::nullopt;
    }
}

std::optional<std::string_view> key_name(VirtualKey key) {
    if (key >= 'A' && key <= 'Z') return letters.substr(key - 'A', 1);
    if (key >= '0' && key <= '9') return digits.substr(key - '0', 1);
    if (key >= 0x70 && key <= 0x7B) return function_keys.at(key - 0x70);
    const auto* const named = std::ranges::find(named_keys, key, &NamedKey::key);
    if (named == named_keys.end()) return std::nullopt;
    return named->name;
}

}  // namespace bw
