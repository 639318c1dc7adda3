/*
 * Checks the text forms of keyboard and mouse triggers and the naming of virtual keys. For both
 * kinds of trigger, normalising only tidies text and returns what it does not understand, while
 * reading yields a binding or refuses. The tables therefore include texts that normalise without
 * complaint but cannot be bound. The last test goes from key codes to the names used in hotkey
 * text and covers the whole range of one-byte codes.
 */
#include "domain/hotkey.h"

#include <gtest/gtest.h>

#include <utility>

namespace bw {
namespace {

TEST(Hotkey, NormalisingOrdersKnownModifiersAndLeavesTheRestInPlace) {
    for (const auto& [text, canonical] : {
             // Known modifiers move to the front in a fixed order and appear once, while other
             // parts keep their order and repeats: "x+<cmd>+y" becomes "<cmd>+x+y", and "a+a"
             // stays. Blanks around a part go, including the non-ASCII ones in the last row. Text
             // with no real part comes back untouched. "<CTRL>" and "<option>" are not known here,
             // so they count as ordinary parts.
             std::pair{"<shift>+<ctrl>+k", "<ctrl>+<shift>+k"},
             {" v + <alt> ", "<alt>+v"},
             {"x+<cmd>+y", "<cmd>+x+y"},
             {"<ctrl>+<ctrl>+v", "<ctrl>+v"},
             {"a+a", "a+a"},
             {"", ""},
             {" + ", " + "},
             {"<CTRL>+k", "<CTRL>+k"},
             {"<option>+ctrl+<shift>", "<shift>+<option>+ctrl"},
             {"\u00A0<alt>\u3000+q", "<alt>+q"},
         })
        EXPECT_EQ(normalize_hotkey(text), canonical) << '"' << text << '"';
}

TEST(Hotkey, ReadingTakesOneKeyAndTheBracketedModifiersAndRefusesWhatItCannotRead) {
    using enum Modifier;
    // An empty `key` marks a text that must be refused; its modifiers are then not looked at.
    struct Case {
        const char* text;
        std::optional<std::string> key;
        Modifiers modifiers;
    };
    for (const auto& [text, key, modifiers] : {
             // The key is lowered in case, even outside ASCII, as "Ä" shows. Several names stand
             // for one modifier: option reads as alt, while super, meta and command all read as
             // cmd, so "<meta>+<command>" yields just one.
             Case{"<ctrl>+<shift>+<alt>+V", "v", {ctrl, shift, alt}},
             Case{"<option>+<super>+x", "x", {alt, cmd}},
             Case{"<meta>+<command>+f5", "f5", {cmd}},
             Case{" f9 + <shift> ", "f9", {shift}},
             Case{"<shift>+Ä", "ä", {shift}},
             // Each of these would bind a bare key, or none at all.
             Case{"<CTRL>+k", std::nullopt, {}},
             Case{"ctrl+v", std::nullopt, {}},
             Case{"Ctrl + Shift + b", std::nullopt, {}},
             Case{"<ctrl>+a+b", std::nullopt, {}},
             Case{"<ctrl>+", std::nullopt, {}},
             Case{"", std::nullopt, {}},
             Case{"<ctrl>+<alt>", std::nullopt, {}},
             Case{"<>+<", std::nullopt, {}},
         }) {
        const auto binding = read_hotkey(text, "action-1");
        // This must stop the test on a mismatch, since the lines below read either the value or
        // the error.
        ASSERT_EQ(binding.has_value(), key.has_value()) << text;
        // Both functions have to agree on what is readable, so a change to one must hold for the
        // other.
        EXPECT_EQ(parse_hotkey(text, "action-1").has_value(), key.has_value()) << text;
        if (!binding) {
            // A refusal has to come with a reason, whatever its wording.
            EXPECT_FALSE(binding.error().empty()) << text;
            continue;
        }
        EXPECT_EQ(*binding, (HotkeyBinding{"action-1", *key, modifiers, false})) << text;
    }
    // The message quotes the offending part and tells a bare word from an unknown name in
    // brackets.
    EXPECT_EQ(read_hotkey("ctrl+b", "a").error(),
              "\"ctrl\" is neither a modifier in angle brackets nor the one key");
    EXPECT_EQ(read_hotkey("<CTRL>+b", "a").error(), "\"<CTRL>\" is no modifier");
}

TEST(Hotkey, MouseTriggersHaveTheirOwnCanonicalForm) {
    // Mouse triggers use plain words, ordered ctrl, alt, shift and then the button. Normalising
    // minds case, so "Middle+Ctrl" stays as it is, although reading it below gives "ctrl+middle".
    for (const auto& [text, canonical] : {std::pair{"shift+ctrl+middle", "ctrl+shift+middle"},
                                          {"Middle+Ctrl", "Middle+Ctrl"},
                                          {"x1", "x1"},
                                          {"alt + shift+ ctrl + left", "ctrl+alt+shift+left"}})
        EXPECT_EQ(normalize_mouse_trigger(text), canonical) << text;

    // When two buttons are named the last one counts, so "x1+x2" gives "x2". A text without a
    // button is refused, as are the cmd and win modifiers and a lone right button.
    for (const auto& [text, trigger] :
         {std::pair<const char*, std::optional<std::string>>{"Middle+Ctrl", "ctrl+middle"},
          {"x1+x2", "x2"},
          {"cmd+left", std::nullopt},
          {"win+middle", std::nullopt},
          {"shift+alt+ctrl+x1", "ctrl+alt+shift+x1"},
          {"right", std::nullopt},
          {"ctrl", std::nullopt},
          {"", std::nullopt}}) {
        const auto binding = parse_mouse_trigger(text, "action-2");
        // Turns the expected text into the expected binding and leaves an empty expectation empty,
        // so one comparison covers acceptance and refusal.
        EXPECT_EQ(binding, trigger.transform([](const std::string& canonical) {
            return MouseTriggerBinding{"action-2", canonical};
        })) << text;
    }
    // The modifiers are given with shift first, yet the text follows the canonical order.
    EXPECT_EQ(mouse_trigger_text({Modifier::shift, Modifier::ctrl}, "x2"), "ctrl+shift+x2");
}

TEST(Hotkey, KeysAreNamedByTheirVirtualKeyCodes) {
    // The rows probe the ends of the letter, digit and function key ranges, and codes that must
    // stay unnamed. 0xA2, the left Ctrl key, has no name here because modifiers are handled by a
    // separate function.
    for (const auto& [key, name] : {std::pair<VirtualKey, std::optional<std::string_view>>{0x41, "a"},
                                    {0x5A, "z"},
                                    {0x30, "0"},
                                    {0x39, "9"},
                                    {0x70, "f1"},
                                    {0x7B, "f12"},
                                    {0x0D, "return"},
                                    {0x22, "pagedown"},
                                    {0xDC, "\\"},
                                    {0xDE, "'"},
                                    {0x7C, std::nullopt},  // F13
                                    {0x14, std::nullopt},  // Caps Lock
                                    {0x60, std::nullopt},  // keypad 0
                                    {0xE2, std::nullopt},  // the extra ISO backslash
                                    {0xA2, std::nullopt}})
        EXPECT_EQ(key_name(key), name) << key;

    // Counting over all 256 codes catches a name added or lost outside the rows above. Adding a
    // key on purpose means raising this number.
    std::size_t named = 0;
    for (VirtualKey key = 0; key < 0x100; ++key) named += key_name(key).has_value();
    EXPECT_EQ(named, 74U);

    // Right-hand keys, as in the rows for ctrl, alt and cmd, give the same modifier as the general
    // one; a letter gives none.
    for (const auto& [key, modifier] : {std::pair<VirtualKey, std::optional<Modifier>>{0xA3, Modifier::ctrl},
                                        {0xA5, Modifier::alt},
                                        {0x10, Modifier::shift},
                                        {0x5C, Modifier::cmd},
                                        {0x41, std::nullopt}})
        EXPECT_EQ(modifier_name(key), modifier) << key;
}

}  // namespace
}  // namespace bw
