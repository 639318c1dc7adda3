#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "fakes/fake_autostart.h"
#include "fakes/fake_folders.h"
#include "fakes/fake_shell.h"
#include "support/app/test_app.h"

#include <filesystem>
#include <future>
#include <string>

namespace bw {
namespace {

using testing::HasSubstr;

Json patch(Json changes) {
    return {{"patch", std::move(changes)}};
}

TEST(SettingsCommands, APatchedSettingIsAnsweredSavedAndKeptAcrossARestart) {
    TestApp app;
    const auto answer = app.ok("patch_settings", patch({{"app", {{"theme", "dark"}}},
                                                        {"default_action_prompt", "Be brief."},
                                                        {"repaste_mouse_trigger", nullptr}}));
    EXPECT_EQ(answer["app"]["theme"], "dark");
    EXPECT_EQ(answer["app"]["language"], "en");
    EXPECT_EQ(answer["curated_stt_languages"].size(), 57U);
    EXPECT_EQ(app.shell->emitted("refresh").size(), 1U);
    EXPECT_THAT(app.read_data("settings.json"), HasSubstr(R"("theme": "dark")"));

    app.stop();
    const auto settings = app.ok("get_settings");
    EXPECT_EQ(settings["app"]["theme"], "dark");
    EXPECT_EQ(settings["default_action_prompt"], "Be brief.");
    EXPECT_TRUE(settings["repaste_mouse_trigger"].is_null());
    EXPECT_FALSE(app.ok("check_config_status").get<bool>());
}

TEST(SettingsCommands, ARejectedPatchChangesNothing) {
    TestApp app;
    app.ok("patch_settings", patch({{"show_qp_audio", false}}));
    const auto file = app.read_data("settings.json");
    const auto before = app.ok("get_settings");

    for (const auto& [arguments, error] : {
             std::pair{patch({{"app", {{"them", "dark"}}}}), "Cannot patch unknown settings: app.them."},
             {patch({{"chat_hotkey", 5}}), "Validation failed: invalid type: integer `5`, expected a string"},
             {patch({{"routing_defaults", Json::object()}}),
              "Cannot patch fields via settings: routing_defaults."},
             {patch("dark"), "invalid argument `patch` for command `patch_settings`"},
             {Json::object(), "invalid argument `patch` for command `patch_settings`: missing required key"},
         }) {
        EXPECT_THAT(error_of(app.call("patch_settings", arguments)), HasSubstr(error)) << arguments.dump();
        EXPECT_EQ(app.ok("get_settings"), before) << arguments.dump();
    }
    EXPECT_EQ(app.read_data("settings.json"), file);
    EXPECT_EQ(app.shell->emitted("refresh").size(), 1U);
}

TEST(SettingsCommands, SettingsThatCannotBeUsedNeverStopTheStart) {
    const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
    for (const auto& bytes : {std::string("{\"app\": {"), deep, std::string(10 * 1024 * 1024 + 1, ' '),
                              std::string("{\"app\": {\"theme\": 7}}")}) {
        TestApp app;
        app.write_data("settings.json", bytes);
        EXPECT_EQ(app.ok("get_settings")["app"]["theme"], "system");
        app.ok("patch_settings", patch({{"app", {{"theme", "dark"}}}}));
        EXPECT_EQ(app.read_data("settings.json.bak"), bytes);
    }
}

TEST(SettingsCommands, AFileOfAnotherVersionIsKeptUntilTheUserAccepts) {
    TestApp app;
    const auto file = R"({"app": {"theme": "dark"}, "newer_feature": true})";
    app.write_data("settings.json", file);

    EXPECT_TRUE(app.ok("check_config_status").get<bool>());
    EXPECT_EQ(app.ok("get_settings")["app"]["theme"], "dark");
    EXPECT_EQ(error_of(app.call("patch_settings", patch({{"show_qp_audio", false}}))),
              "Settings are read-only because your configuration was created by a different version of "
              "Brindlewharf.");
    EXPECT_TRUE(app.shell->emitted("refresh").empty());
    EXPECT_EQ(app.read_data("settings.json"), file);

    EXPECT_TRUE(app.ok("accept_config_incompatibility").is_null());
    EXPECT_FALSE(app.ok("check_config_status").get<bool>());
    EXPECT_THAT(app.read_data("settings.json"), testing::Not(HasSubstr("newer_feature")));
    app.ok("patch_settings", patch({{"show_qp_audio", false}}));
}

TEST(SettingsCommands, TheDefaultsAreAnsweredWhateverTheSettings) {
    TestApp app;
    app.ok("patch_settings", patch({{"app", {{"theme", "dark"}}}}));
    const auto defaults = app.ok("get_settings_defaults");
    EXPECT_EQ(defaults["app"]["theme"], "system");
    EXPECT_EQ(defaults["repaste_mouse_trigger"], "x1");
    EXPECT_EQ(defaults["curated_stt_languages"].size(), 57U);
    EXPECT_EQ(defaults["app"]["default_save_folder"], to_text(app.home / "Desktop"));
}

TEST(SettingsCommands, StartAtLoginFollowsTheSwitchAndIsSaved) {
    TestApp app;
    EXPECT_TRUE(app.ok("set_autostart", {{"enabled", true}}).is_null());
    EXPECT_TRUE(app.autostart->enabled);
    app.ok("set_autostart", {{"enabled", false}});
    EXPECT_FALSE(app.autostart->enabled);
    EXPECT_EQ(app.shell->emitted("refresh").size(), 2U);
    app.stop();
    EXPECT_FALSE(app.ok("get_settings")["app"]["autostart"].get<bool>());

    app.autostart->failure = "no autostart folder";
    EXPECT_EQ(error_of(app.call("set_autostart", {{"enabled", true}})),
              "Failed to enable autostart: no autostart folder");
    EXPECT_FALSE(app.ok("get_settings")["app"]["autostart"].get<bool>());
}

TEST(SettingsCommands, InReadOnlyModeStartAtLoginChangesButIsNotSaved) {
    TestApp app;
    const auto file = R"({"newer_feature": true})";
    app.write_data("settings.json", file);
    EXPECT_EQ(error_of(app.call("set_autostart", {{"enabled", true}})),
              "Config contains unknown fields — save blocked to prevent data loss");
    EXPECT_TRUE(app.autostart->enabled);
    EXPECT_EQ(app.read_data("settings.json"), file);
}

TEST(SettingsCommands, OnlyTheDefaultsAreAnsweredBeforeTheStateIsThere) {
    TempDir home;
    Tasks tasks;
    Platform platform;
    platform.folders = std::make_shared<FakeFolders>(home.path());
    Dispatcher commands(tasks, platform);
    add_settings_commands(commands);
    const auto answer = [&](std::string_view name) {
        std::promise<Answer> promise;
        auto answered = promise.get_future();
        commands.dispatch_command(name, "{}", [&](Answer given) { promise.set_value(std::move(given)); });
        return answered.get();
    };
    EXPECT_THAT(answer("get_settings_defaults").value_or(""), HasSubstr(R"("schema_version":1)"));
    EXPECT_THAT(error_of(answer("get_settings")), HasSubstr("not ready"));
    EXPECT_TRUE(tasks.stop(30s));
}

TEST(SettingsCommands, AFailedSaveIsAnsweredAndSendsNoRefresh) {
    TestApp app;
    app.state();
    std::filesystem::create_directories(app.home / ".brindlewharf/settings.json/in-the-way");
    EXPECT_THAT(error_of(app.call("patch_settings", patch({{"show_qp_audio", false}}))),
                HasSubstr("Settings: "));
    EXPECT_TRUE(app.shell->emitted("refresh").empty());
}

}  // namespace
}  // namespace bw
