/*
 * Checks what validate_settings does to values that have the right type but not an acceptable
 * value. The helper reads a short JSON text into a record, validates it in place and returns the
 * stored form, so each case names its result by its place in the JSON. Numbers are clamped or
 * replaced without an error, and trigger texts are rewritten into canonical order with a log line
 * for each change.
 */
#include "config/settings.h"
#include "support/captured_log.h"
#include "support/checks.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

/// Validates the settings that `stored` gives, and answers them in their stored form.
Json validated(std::string_view stored) {
    // Both value() calls rely on text that parses and reads without error, so a case must use
    // values of the right kind; wrong kinds fail before validation is reached.
    auto settings = settings_from_value(parse_json(stored).value()).value();
    validate_settings(settings);
    return settings_to_value(settings);
}

TEST(SettingsValidation, NumbersAreBroughtIntoTheirRanges) {
    struct Case {
        const char* stored;
        const char* path;
        Json expected;
    };
    // Most cases lie one step beyond a limit and must land on it: 9 calls become 10, and 100001
    // become 100000. Zero is valid for the overlay's duration but not for the history, where it
    // becomes 1. Sample rates are not clamped to the nearest value: 44100 goes back to 16000,
    // while 24000 and 48000 are accepted.
    for (const auto& [stored, path, expected] : {
             Case{R"({"app": {"ui_opacity": -0.5}})", "/app/ui_opacity", 0.0},
             Case{R"({"chat_overlay_opacity_full": 1.5})", "/chat_overlay_opacity_full", 1.0},
             Case{R"({"result_overlay_opacity": 0.0})", "/result_overlay_opacity", 0.0},
             Case{R"({"app": {"ui_scale": 0.5}})", "/app/ui_scale", 1.0},
             Case{R"({"recording_overlay_scale": 3.5})", "/recording_overlay_scale", 3.0},
             Case{R"({"promptbar_overlay_duration_secs": 0})", "/promptbar_overlay_duration_secs", 0},
             Case{R"({"promptbar_overlay_duration_secs": 1000})", "/promptbar_overlay_duration_secs", 999},
             Case{R"({"safety": {"daily_api_call_limit": 9}})", "/safety/daily_api_call_limit", 10},
             Case{R"({"safety": {"daily_api_call_limit": 100001}})", "/safety/daily_api_call_limit", 100000},
             Case{R"({"history": {"max_entries": 0}})", "/history/max_entries", 1},
             Case{R"({"history": {"max_entries": 1000}})", "/history/max_entries", 999},
             Case{R"({"logging": {"max_lines": 99}})", "/logging/max_lines", 100},
             Case{R"({"logging": {"max_lines": 100000}})", "/logging/max_lines", 99999},
             Case{R"({"audio": {"sample_rate": 44100}})", "/audio/sample_rate", 16000},
             Case{R"({"audio": {"sample_rate": 24000}})", "/audio/sample_rate", 24000},
             Case{R"({"promptbar_sample_rate": 48000})", "/promptbar_sample_rate", 48000},
             Case{R"({"audio": {"stt_retry_count": 9}})", "/audio/stt_retry_count", 5},
             Case{R"({"promptbar_stt_fallback_retry_count": 6})", "/promptbar_stt_fallback_retry_count", 5},
         })
        EXPECT_EQ(validated(stored).at(Json::json_pointer(path)), expected) << stored;

    // This rate is optional, so an unsupported one is removed instead of being replaced by 16000.
    // A retry count that was not given likewise stays absent and is not filled in.
    const auto unsupported = validated(R"({"chat_sample_rate": 44100})");
    EXPECT_FALSE(unsupported.contains("chat_sample_rate"));
    EXPECT_FALSE(validated("{}").contains("chat_stt_retry_count"));
}

TEST(SettingsValidation, TriggerTextsBecomeCanonical) {
    // Has to be in place before validated() runs, because the messages are written during that
    // call.
    CapturedLog log;
    const auto settings = validated(R"({
        "chat_mouse_trigger": "shift+ctrl+x2", "repaste_hotkey": "<shift>+<ctrl>+r",
        "prompt_library_mouse_trigger": "middle",
        "actions": {"main_trigger": {"hotkey": "<ctrl>+<shift>+<alt>+v"}}})");
    EXPECT_EQ(settings["chat_mouse_trigger"], "ctrl+shift+x2");
    EXPECT_EQ(settings["repaste_hotkey"], "<ctrl>+<shift>+r");
    EXPECT_EQ(settings["actions"]["main_trigger"]["hotkey"], "<ctrl>+<alt>+<shift>+v");
    const auto lines = log.text();
    EXPECT_THAT(lines,
                testing::HasSubstr("Normalized chat_mouse_trigger: 'shift+ctrl+x2' -> 'ctrl+shift+x2'"));
    EXPECT_THAT(lines,
                testing::HasSubstr(
                    "Normalized main_trigger.hotkey: '<ctrl>+<shift>+<alt>+v' -> '<ctrl>+<alt>+<shift>+v'"));
    // "middle" is already canonical, so nothing was changed and nothing may be logged for it.
    EXPECT_THAT(lines, testing::Not(testing::HasSubstr("prompt_library_mouse_trigger")));
}

}  // namespace
}  // namespace bw
