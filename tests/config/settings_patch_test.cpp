/*
 * Applies JSON patches to a settings record in memory, with no file involved. Each patch is parsed
 * and handed to apply_settings_patch, which either merges and validates it or returns an error and
 * leaves the record as it was. Sections such as app merge member by member, while the main trigger
 * is replaced as one value. The tests compare the record's JSON text before and after, and look
 * separately at the parts that JSON does not carry through.
 */
#include "config/settings.h"
#include "support/checks.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

using testing::HasSubstr;

class SettingsPatch : public testing::Test {
protected:
    // Reading a record from JSON leaves this list empty, so it is filled here to let the tests see
    // that a patch keeps all 57 entries.
    SettingsPatch() { settings.curated_stt_languages = builtin_curated_stt_languages(); }

    // The text must be valid JSON, since value() is taken without a check; errors are expected
    // from the patch and not from the parser.
    Result<> patch(std::string_view text) { return apply_settings_patch(settings, parse_json(text).value()); }

    [[nodiscard]] std::string now() const { return to_json_text(settings); }

    SettingsSchema settings;
};

TEST_F(SettingsPatch, ASectionChangesOnlyTheMembersNamed) {
    settings.app.language = "de";
    ASSERT_OK(patch(R"({"app": {"theme": "dark"}})"));
    EXPECT_EQ(settings.app.theme, "dark");
    EXPECT_EQ(settings.app.language, "de");
    EXPECT_EQ(settings.curated_stt_languages.size(), 57U);
}

TEST_F(SettingsPatch, AMainTriggerIsReplacedWholeAndItsHotkeyMadeCanonical) {
    // Each member differs from its default, so one that survived the patch would show: double_tap
    // has to fall back to false, the timeout from 900 to 500, and the mouse trigger to none.
    settings.actions.main_trigger = {"<ctrl>+v", true, 900, "x2"};
    ASSERT_OK(patch(R"({"actions": {"main_trigger": {"hotkey": "<shift>+<ctrl>+k"}}})"));
    const auto& trigger = settings.actions.main_trigger;
    EXPECT_EQ(trigger.hotkey, "<ctrl>+<shift>+k");
    EXPECT_FALSE(trigger.double_tap);
    EXPECT_EQ(trigger.second_v_timeout_ms, 500U);
    EXPECT_FALSE(trigger.mouse_trigger);
}

TEST_F(SettingsPatch, EveryFieldThatIsNamedTakesItsValue) {
    // A null clears the trigger, which differs from leaving its key out. The patched values are
    // also validated: the modifiers are put in order and 5000 entries become 999.
    ASSERT_OK(patch(R"({"default_action_prompt": "Be brief.", "chat_mouse_trigger": "shift+ctrl+left",
                        "repaste_mouse_trigger": null, "history": {"max_entries": 5000}})"));
    EXPECT_EQ(settings.default_action_prompt, "Be brief.");
    EXPECT_EQ(settings.chat_mouse_trigger, "ctrl+shift+left");
    EXPECT_FALSE(settings.repaste_mouse_trigger);
    EXPECT_EQ(settings.history.max_entries, 999U);
}

TEST_F(SettingsPatch, ARefusedOrUnknownKeyOrAValueOfTheWrongKindChangesNothing) {
    settings.read_only = false;
    const auto before = now();
    // Several patches carry a valid theme beside the bad key, so a patch applied halfway would
    // show up in the comparison. Refused and unknown keys are listed in sorted order, whatever
    // their order in the patch.
    for (const auto& [text, error] : {
             std::pair{R"({"schema_version": 2, "routing_defaults": {}, "app": {"theme": "dark"}})",
                       "Cannot patch fields via settings: routing_defaults, schema_version. Use dedicated "
                       "endpoints."},
             {R"({"foo": 1, "app": {"theme": "dark", "bar": 2}})",
              "Cannot patch unknown settings: app.bar, foo."},
             {R"({"actions": {"main_trigger": {"hotkeys": "v"}}})",
              "Cannot patch unknown settings: actions.main_trigger.hotkeys."},
             {R"({"chat_hotkey": 5, "app": {"theme": "dark"}})",
              "Validation failed: invalid type: integer `5`, expected a string at chat_hotkey"},
             {R"({"hotkey_mode": "grab"})", "Validation failed: unknown variant `grab`"},
             {R"({"app": {"ui_scale": "big"}})", "Validation failed: invalid type"},
             {"[]", "Patch must be a JSON object"},
             // Each would bind its bare key.
             {R"({"chat_hotkey": "ctrl+b"})", R"(The hotkey "ctrl+b" cannot be used)"},
             {R"({"repaste_hotkey": "<Ctrl>+<Alt>+h"})", R"(The hotkey "<Ctrl>+<Alt>+h" cannot be used)"},
             {R"({"prompt_library_hotkey": "<ctrl>+a+l"})", R"(The hotkey "<ctrl>+a+l" cannot be used)"},
             {R"({"actions": {"main_trigger": {"hotkey": "shift+ctrl+v"}}})",
              R"(The hotkey "shift+ctrl+v" cannot be used)"},
         }) {
        EXPECT_THAT(error_of(patch(text)), HasSubstr(error)) << text;
        EXPECT_EQ(now(), before) << text;
    }
}

TEST_F(SettingsPatch, WhatJsonDoesNotCarryIsKept) {
    // read_only is not part of the JSON form, so a patch that went through JSON without restoring
    // it would quietly turn it off and allow a save that drops unknown keys.
    settings.read_only = true;
    ASSERT_OK(patch(R"({"show_qp_audio": false})"));
    EXPECT_TRUE(settings.read_only);
    EXPECT_FALSE(settings.show_qp_audio);
    EXPECT_EQ(settings.curated_stt_languages.size(), 57U);
}

}  // namespace
}  // namespace bw
