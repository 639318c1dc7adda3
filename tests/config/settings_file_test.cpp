/*
 * Takes settings through the whole round of bytes on disk, load_settings, a record in memory and
 * save_settings, using a real file in a temporary home. The fixture writes raw bytes with store(),
 * so a test can offer text that save() would not produce, and reads them back with stored() to see
 * whether the file was touched. What the user would be told is checked through CapturedLog, which
 * has to exist before the call whose messages it should hold. The cases cover unusable files,
 * unknown keys, migration of the main trigger and values the program supplies itself.
 */
#include "base/text.h"
#include "config/settings.h"
#include "fakes/fake_folders.h"
#include "platform/native.h"
#include "support/captured_log.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class SettingsFile : public testing::Test {
protected:
    SettingsFile() { fs::create_directories(home / "Desktop"); }

    SettingsSchema load() { return load_settings(path, folders); }
    Result<> save(const SettingsSchema& settings) { return save_settings(settings, *files, path); }
    void store(std::string_view bytes) const { home.write("settings.json", bytes); }
    [[nodiscard]] std::string stored() const { return home.read("settings.json"); }
    [[nodiscard]] std::string desktop() const { return to_text(home / "Desktop"); }

    // Declared first because folders and path are initialised from home.path(), and members are
    // built in the order of their declaration.
    TempDir home;
    FakeFolders folders{home.path()};
    std::shared_ptr<Files> files = native::make_files();
    Path path = settings_path(home.path());
};

// Gives valid JSON whose arrays nest to the given depth: a depth of 2 gives {"app": [[]]}. Only
// the nesting can upset the parser, not the syntax.
std::string deeply_nested(std::size_t depth) {
    return R"({"app": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST_F(SettingsFile, WithoutAFileTheDefaultsServeAndNothingIsWritten) {
    CapturedLog log;
    const auto settings = load();
    EXPECT_EQ(to_json_text(settings), to_json_text(default_settings(folders)));
    EXPECT_FALSE(settings.read_only);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(log.text(), "");
}

TEST_F(SettingsFile, WhatIsSavedLoadsAgainAsItWas) {
    auto settings = load();
    settings.app.theme = "dark";
    settings.chat_mouse_trigger = "ctrl+left";
    settings.repaste_mouse_trigger.reset();
    validate_settings(settings);
    ASSERT_OK(save(settings));

    const auto text = stored();
    // The file is indented by two spaces and its keys are sorted, so "actions" comes first; it
    // ends at the brace, without a final newline.
    EXPECT_TRUE(text.starts_with("{\n  \"actions\": {\n    \"main_trigger\": {\n")) << text;
    EXPECT_TRUE(text.ends_with("}")) << text;
    EXPECT_THAT(text, HasSubstr("\"repaste_mouse_trigger\": null"));
    EXPECT_THAT(text, testing::Not(HasSubstr("curated_stt_languages")));
    EXPECT_EQ(to_json_text(load()), to_json_text(settings));
}

TEST_F(SettingsFile, AFileThatCannotBeUsedGivesTheDefaultsAndIsCopiedAsideBeforeTheNextSave) {
    // The JSON is valid and 26 bytes long; the 10 MiB of spaces behind it push the file over the
    // limit by those 26 bytes. Were it parsed, the theme would be "dark", so "system" below shows
    // that it was turned away for its size.
    const std::string oversized = R"({"app": {"theme": "dark"}})" + std::string(10 * 1024 * 1024, ' ');
    for (const auto& [bytes, logged] : {
             std::pair{std::string("{\"app\": "), "Error parsing settings JSON"},
             {deeply_nested(200'000), "Error parsing settings JSON"},
             {"null", "Settings validation failed: invalid type: null, expected struct SettingsSchema"},
             {"\"text\"", "Settings validation failed"},
             {R"({"hotkey_mode": "Passive", "app": {"theme": "dark"}})", "Settings validation failed"},
             {"{\"app\": {\"theme\": \"\xFF\"}}", "Error reading settings file: file is not valid UTF-8"},
             {oversized, "Settings file too large (10.0 MB, max 10 MB) — using defaults"},
         }) {
        store(bytes);
        // A copy left by the previous case would otherwise be there already, and the comparison
        // below has to see the one made for this case.
        fs::remove(home / "settings.json.bak");
        CapturedLog log;
        auto settings = load();
        EXPECT_THAT(log.text(), HasSubstr(logged)) << first_chars(bytes, 40);
        EXPECT_EQ(settings.app.theme, "system");
        EXPECT_FALSE(settings.read_only);
        EXPECT_EQ(stored(), bytes) << "loading leaves the file alone";

        // The copy is made by the save and not by the load. It must hold the unusable bytes
        // unchanged, while the file itself then loads as ordinary defaults.
        ASSERT_OK(save(settings));
        EXPECT_EQ(home.read("settings.json.bak"), bytes);
        EXPECT_EQ(load().app.theme, "system");
    }
}

TEST_F(SettingsFile, AFileOfExactlyTheLimitIsRead) {
    const std::string start = R"({"app": {"theme": "dark"}})";
    // The padding is shortened by the length of the JSON, so the whole file is exactly 10,485,760
    // bytes. Together with the oversized case above this pins the limit as inclusive.
    store(start + std::string(10 * 1024 * 1024 - start.size(), '\n'));
    EXPECT_EQ(load().app.theme, "dark");
}

TEST_F(SettingsFile, AnUnusableFileIsNotOverwrittenWhenNoCopyCanBeMade) {
    store("{ not json");
    // A folder standing where the copy should go makes the copy fail. The save must then stop
    // before it writes, or the user's only text would be lost.
    fs::create_directory(home / "settings.json.bak");
    EXPECT_THAT(error_of(save(load())), HasSubstr("backup failed"));
    EXPECT_EQ(stored(), "{ not json");
}

TEST_F(SettingsFile, KeysOfAnotherVersionMakeTheSettingsReadOnly) {
    // Three keys are unknown here: foo, zeta and app.bar. The language catalogue and the trigger's
    // chord are not written back under these names, yet they count as known and must stay out of
    // the logged list, which is sorted and gives nested keys by their dotted path.
    const auto file = R"({"foo": 1, "app": {"bar": 2, "theme": "dark"}, "zeta": {},
                          "curated_stt_languages": [], "actions": {"main_trigger": {"chord": "Ctrl+V"}}})";
    store(file);
    CapturedLog log;
    auto settings = load();
    EXPECT_TRUE(settings.read_only);
    EXPECT_EQ(settings.app.theme, "dark");
    EXPECT_THAT(log.text(),
                HasSubstr("settings.json contains fields unknown to this binary: [app.bar, foo, zeta]."));

    EXPECT_EQ(error_of(save(settings)), "Config contains unknown fields — save blocked to prevent data loss");
    EXPECT_EQ(stored(), file);

    // Clearing the flag is what lets the save through. The record does not carry the unknown keys,
    // so they are gone from the new file and the next load is writable again.
    settings.read_only = false;
    ASSERT_OK(save(settings));
    EXPECT_FALSE(load().read_only);
    EXPECT_FALSE(fs::exists(home / "settings.json.bak")) << "a usable file needs no copy";
}

TEST_F(SettingsFile, TheLogNamesAFewOfManyUnknownKeys) {
    std::string file = "{";
    // Makes 25 keys, k10 to k34, and "z" makes 26. The log names the first 20, up to k29, and
    // counts the other 6.
    for (int i = 10; i < 35; ++i) file += fmt::format(R"("k{}": 1, )", i);
    store(file + R"("z": 1})");
    CapturedLog log;
    EXPECT_TRUE(load().read_only);
    EXPECT_THAT(log.text(), HasSubstr("[k10, k11, "));
    EXPECT_THAT(log.text(), HasSubstr(", k29, and 6 more]"));
}

TEST_F(SettingsFile, AStoredNullWhereNothingWouldBeWrittenCountsAsUnknown) {
    // These two are left out of the file when they have no value, so a null under their name is
    // something a save would not reproduce.
    for (const auto* file :
         {R"({"app": {"default_save_folder": null}})", R"({"chat_mouse_trigger": null})"}) {
        store(file);
        EXPECT_TRUE(load().read_only) << file;
    }
    // A cleared repaste trigger is itself written as null, and an empty array reads as the empty
    // privacy section, so neither blocks saving.
    for (const auto* file : {R"({"repaste_mouse_trigger": null})", R"({"privacy": []})"}) {
        store(file);
        EXPECT_FALSE(load().read_only) << file;
    }
}

TEST_F(SettingsFile, OlderFormsOfTheMainTriggerAreMigrated) {
    struct Case {
        const char* trigger;
        const char* hotkey;
        std::uint32_t timeout;
    };
    // Of several chords the first is taken, and a hotkey beside a chord wins over it. Option
    // becomes <alt> and Win becomes <cmd>, while Control stays a bare word. A chord that is no
    // text gives the default hotkey. A timeout of 150 is raised to 200, but 0 is kept as it is.
    for (const auto& [trigger, hotkey, timeout] : {
             Case{R"({"chord": "Ctrl + Shift+V, Alt+X"})", "<ctrl>+<shift>+v", 500},
             Case{R"({"chord": "Option+Win+Control+K"})", "<cmd>+<alt>+control+k", 500},
             Case{R"({"chord": "Ctrl+V", "hotkey": "<alt>+q"})", "<alt>+q", 500},
             Case{R"({"hotkey": "<ctrl>+<shift>+<alt>+v"})", "<ctrl>+<alt>+<shift>+v", 500},
             Case{R"({"chord": 5})", "<ctrl>+<alt>+<shift>+v", 500},
             Case{R"({"second_v_timeout_ms": 150})", "<ctrl>+<alt>+<shift>+v", 200},
             Case{R"({"second_v_timeout_ms": 0})", "<ctrl>+<alt>+<shift>+v", 0},
             Case{R"({"second_v_timeout_ms": 200})", "<ctrl>+<alt>+<shift>+v", 200},
         }) {
        // Doubled braces are how fmt writes a single one; the lone {} takes the trigger. The
        // ui_decorations key is there to show that it does not make the settings read-only.
        store(fmt::format(R"({{"actions": {{"main_trigger": {}}}, "app": {{"ui_decorations": true}}}})",
                          trigger));
        const auto settings = load();
        EXPECT_EQ(settings.actions.main_trigger.hotkey, hotkey) << trigger;
        EXPECT_EQ(settings.actions.main_trigger.second_v_timeout_ms, timeout) << trigger;
        EXPECT_FALSE(settings.read_only) << trigger;
    }
    // 150.0 is not an integer, so it is not clamped like 150 but fails the whole record, and the
    // valid theme is lost with it.
    store(R"({"actions": {"main_trigger": {"second_v_timeout_ms": 150.0}}, "app": {"theme": "dark"}})");
    EXPECT_EQ(load().app.theme, "system");
}

TEST_F(SettingsFile, AMigrationIsLoggedByTheLoadThatKeepsIt) {
    store(R"({"actions": {"main_trigger": {"chord": "Ctrl + Shift+V, Alt+X", "second_v_timeout_ms": 150}}})");
    SettingsSchema settings;
    {
        CapturedLog log;
        settings = load();
        EXPECT_THAT(log.text(),
                    HasSubstr("Migrated main_trigger chord Ctrl + Shift+V, Alt+X → hotkey <ctrl>+<shift>+v"));
        EXPECT_THAT(log.text(), HasSubstr("Clamped second_v_timeout_ms from 150 to 200"));
    }
    // The first capture ended with its block, so this one sees the save alone. Silence here means
    // that the save did not repeat the migration messages.
    CapturedLog log;
    ASSERT_OK(save(settings));
    EXPECT_EQ(log.text(), "");
}

TEST_F(SettingsFile, TheProgramSuppliesTheCatalogueAndARealSaveFolder) {
    fs::create_directories(home / "Saved");
    store(fmt::format(
        R"({{"app": {{"default_save_folder": "{}"}}, "curated_stt_languages": [{{"code": "xx", "name": "X"}}]}})",
        to_text(home / "Saved")));
    auto settings = load();
    EXPECT_EQ(settings.curated_stt_languages, builtin_curated_stt_languages());
    EXPECT_EQ(settings.app.default_save_folder, to_text(home / "Saved"));

    // A folder that does not exist, a path that is a file and an empty text all give way to the
    // desktop folder.
    for (const auto& folder : {to_text(home / "Gone"), to_text(path), std::string()}) {
        store(fmt::format(R"({{"app": {{"default_save_folder": "{}"}}}})", folder));
        EXPECT_EQ(load().app.default_save_folder, desktop()) << folder;
    }
}

}  // namespace
}  // namespace bw
