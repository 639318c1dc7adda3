/*
 * Covers the conversion between JSON and the settings record, before any clamping or normalising
 * takes place. Reading goes through settings_from_value, which fills missing keys, takes values of
 * the right kind unchanged and fails the whole record on one of the wrong kind. Writing has two
 * forms: settings_to_value gives the sorted form used for files, and to_json_text keeps the
 * declared order for the pages. Many tests read a small text and write it again, because whether a
 * key is null, absent or defaulted is visible only in the written form.
 */
#include "config/settings.h"
#include "fakes/fake_folders.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

using testing::HasSubstr;

Result<SettingsSchema> read(std::string_view text) {
    return settings_from_value(parse_json(text).value());
}

// On failure the check is recorded and a default record is returned, so the test goes on and
// reports its remaining checks too.
SettingsSchema read_ok(std::string_view text) {
    auto settings = read(text);
    EXPECT_OK(settings) << text;
    return settings.value_or(SettingsSchema{});
}

/// Written as the stored value, so that a key missing here is missing from the file.
Json stored(const SettingsSchema& settings) {
    return settings_to_value(settings);
}

TEST(SettingsRecord, AnEmptyObjectReadsAsTheDefaultsSaveWhatTheProgramSupplies) {
    TempDir home;
    FakeFolders folders(home.path());
    auto defaults = default_settings(folders);
    EXPECT_EQ(defaults.app.default_save_folder, to_text(home.path() / "Desktop"));
    EXPECT_EQ(defaults.curated_stt_languages.size(), 57U);
    EXPECT_TRUE(defaults.prompt_library_overlay_show_edit_delete);
    EXPECT_EQ(defaults.actions.main_trigger.hotkey, "<ctrl>+<alt>+<shift>+v");
    EXPECT_EQ(defaults.repaste_hotkey, "<ctrl>+<alt>+<shift>+h");
    EXPECT_EQ(defaults.default_action_prompt.size(), 438U);

    // Three values differ between an empty object and the program's defaults: the overlay's edit
    // and delete switch, the language catalogue and the save folder.
    auto read = read_ok("{}");
    EXPECT_FALSE(read.prompt_library_overlay_show_edit_delete);
    EXPECT_TRUE(read.curated_stt_languages.empty());
    EXPECT_FALSE(read.app.default_save_folder);
    // With those three made equal, comparing the full text proves that every other written value
    // agrees, including fields added later.
    read.prompt_library_overlay_show_edit_delete = true;
    read.curated_stt_languages = defaults.curated_stt_languages;
    read.app.default_save_folder = defaults.app.default_save_folder;
    EXPECT_EQ(to_json_text(read), to_json_text(defaults));
}

TEST(SettingsRecord, ACleardTriggerStaysClearedAndAMissingOneTakesItsDefault) {
    // For these keys null and absent mean different things. A cleared trigger has to be written as
    // null, because leaving the key out would bring its default back at the next read, as "x1"
    // does for the repaste mouse trigger.
    for (const auto* key : {"prompt_library_hotkey", "prompt_library_mouse_trigger", "chat_hotkey",
                            "repaste_hotkey", "repaste_mouse_trigger"}) {
        const auto cleared = read_ok(fmt::format(R"({{"{}": null}})", key));
        const auto written = stored(cleared);
        ASSERT_TRUE(written.contains(key)) << key;
        EXPECT_TRUE(written[key].is_null()) << key;
        EXPECT_EQ(to_json_text(read_ok(dump_json(written))), to_json_text(cleared)) << key;
    }
    EXPECT_EQ(read_ok("{}").repaste_mouse_trigger, "x1");

    // These two have no such default to hold off, so an empty value is simply left out of the
    // file.
    const auto without_chat_trigger =
        stored(read_ok(R"({"chat_mouse_trigger": null, "chat_sample_rate": null})"));
    EXPECT_FALSE(without_chat_trigger.contains("chat_mouse_trigger"));
    EXPECT_FALSE(without_chat_trigger.contains("chat_sample_rate"));
}

TEST(SettingsRecord, AValueOfTheWrongKindFailsTheWholeRecord) {
    // The numbers sit just outside their types: 4294967296 is one more than a u32 holds, and
    // 2147483648 one more than a signed 32-bit integer. 20.0 is refused although it is whole,
    // because it is written as a floating-point number. Chord and hotkey fill the same field, so
    // giving both counts as a duplicate. Sections can be read from arrays by position, which is
    // why four logging elements are too many.
    for (const auto& [text, error] : {
             std::pair{R"({"promptbar_overlay_duration_secs": 20.0})", "expected u32"},
             {R"({"promptbar_overlay_duration_secs": -1})", "expected u32"},
             {R"({"promptbar_overlay_duration_secs": 4294967296})", "expected u32"},
             {R"({"hotkey_mode": "Passive"})", "unknown variant `Passive`"},
             {R"({"promptbar_clipboard_mode": "anything"})", "unknown variant `anything`"},
             {R"({"chat_hotkey": 5})", "invalid type: integer `5`, expected a string at chat_hotkey"},
             {R"({"app": null})", "expected struct AppConfig"},
             {R"({"app": {"window_x": 2147483648}})", "at app.window_x"},
             {R"({"audio": {"sample_rate": 16000.5}})", "at audio.sample_rate"},
             {R"({"history": {"max_entries": -1}})", "at history.max_entries"},
             {R"({"logging": [true, 100, false, 7]})", "fewer elements in array"},
             {R"({"actions": {"main_trigger": {"chord": "a", "hotkey": "b"}}})", "duplicate field `hotkey`"},
             {R"({"app": {"window_mode": "ALWAYS_TRAY"}})", "unknown variant"},
             {R"({"app": {"window_mode": {"usually_tray": 1}}})", "expected a variant name"},
             {R"({"stt_languages": [["de"]]})", "missing field `name`"},
             {R"({"stt_languages": [["de", "German", "x"]]})", "fewer elements in array"},
             {R"({"stt_languages": [{"code": "en"}]})", "missing field `name`"},
             {R"({"stt_languages": {"code": "en", "name": "English"}})", "expected a sequence"},
             {R"("settings")", "expected struct SettingsSchema"},
         })
        EXPECT_THAT(error_of(read(text)), HasSubstr(error)) << text;
}

TEST(SettingsRecord, ValuesOfTheRightKindAreTakenAsTheyAre) {
    // Values stay as given even where validation would change them: the negative schema version
    // remains, and the hotkey keeps its unsorted modifiers. Unknown keys are ignored here, and a
    // variant may be written as an object with a null inside.
    const auto settings = read_ok(R"({
        "schema_version": -5, "prompt_library_overlay_scale": 2, "hotkey_mode": {"consume_native": null},
        "promptbar_execution_mode": "anything", "curated_stt_languages": [{"code": "xx", "name": "X"}],
        "unknown": {"deep": [1]},
        "app": {"ui_opacity": 1, "window_mode": {"usually_tray": null}},
        "actions": {"main_trigger": {"chord": "<ctrl>+<shift>+<alt>+h"}},
        "history": [false], "privacy": {"x": 1},
        "stt_languages": [["de", "German"], {"code": "abc", "name": "A", "flag": 1}, ["de", "German"]]
    })");
    EXPECT_EQ(settings.schema_version, -5);
    EXPECT_EQ(settings.prompt_library_overlay_scale, 2.0);
    EXPECT_EQ(settings.hotkey_mode, HotkeyMode::consume_native);
    EXPECT_EQ(settings.promptbar_execution_mode, "anything");
    // The catalogue in the text is dropped, since the program supplies its own.
    EXPECT_TRUE(settings.curated_stt_languages.empty());
    EXPECT_EQ(settings.app.window_mode, WindowMode::usually_tray);
    EXPECT_EQ(settings.actions.main_trigger.hotkey, "<ctrl>+<shift>+<alt>+h");
    EXPECT_EQ(settings.actions.main_trigger.second_v_timeout_ms, 500U);
    // An array fills a section from its first member on: false goes to enabled, and max_entries,
    // which is not given, takes its default of 25.
    EXPECT_FALSE(settings.history.enabled);
    EXPECT_EQ(settings.history.max_entries, 25U);

    const auto written = stored(settings);
    // The chord is written back under the name hotkey, and the mouse trigger, which is not set,
    // has no key at all.
    EXPECT_EQ(
        dump_json(written["actions"]),
        R"({"main_trigger":{"double_tap":false,"hotkey":"<ctrl>+<shift>+<alt>+h","second_v_timeout_ms":500}})");
    EXPECT_EQ(dump_json(written["privacy"]), "{}");
    EXPECT_EQ(dump_json(written["routing_defaults"]), "{}");
    // A language may come as a pair or as an object and is written as an object. The extra flag is
    // dropped, but the repeated German entry stays, so reading does not remove duplicates.
    EXPECT_EQ(dump_json(written["stt_languages"]),
              R"([{"code":"de","name":"German"},{"code":"abc","name":"A"},{"code":"de","name":"German"}])");
}

TEST(SettingsRecord, ThePagesGetDeclaredOrderAndFilesGetSortedKeys) {
    TempDir home;
    FakeFolders folders(home.path());
    const auto defaults = default_settings(folders);

    const auto answer = to_json_text(defaults);
    EXPECT_TRUE(answer.starts_with(R"({"schema_version":1,"app":{"theme":"system",)")) << answer;
    EXPECT_TRUE(answer.ends_with(R"("whisper_auto_start":true})")) << answer;
    EXPECT_THAT(answer, HasSubstr(R"("curated_stt_languages":[{"code":"all","name":"All Languages"},)"));

    EXPECT_TRUE(
        dump_json(stored(defaults)).starts_with(R"({"actions":{"main_trigger":{"double_tap":false,)"));
    // Checks the order in the value itself and not just in its text, so sorting does not depend on
    // how the value is later printed.
    EXPECT_EQ(stored(defaults).begin().key(), "actions");
}

TEST(SettingsRecord, TheLanguageListsHoldTheirBuiltInLanguages) {
    // The quick list ends with "all" while the catalogue begins with it, so neither list can stand
    // in for the other by position.
    const auto quick = default_stt_languages();
    ASSERT_EQ(quick.size(), 6U);
    EXPECT_EQ(quick.front(), (SttLanguage{"en", "English"}));
    EXPECT_EQ(quick.back(), (SttLanguage{"all", "All Languages"}));
    const auto catalogue = builtin_curated_stt_languages();
    ASSERT_EQ(catalogue.size(), 57U);
    EXPECT_EQ(catalogue.front(), (SttLanguage{"all", "All Languages"}));
    EXPECT_EQ(catalogue.back(), (SttLanguage{"mi", "Maori"}));
}

TEST(SettingsRecord, ARoutingDefaultIsFoundByItsExactCapabilityName) {
    SettingsSchema settings;
    settings.routing_defaults.default_vision_connection_id = "eyes";
    settings.routing_defaults.default_llm_connection_id = "talk";
    // The pair's type is spelled out because it would otherwise be deduced as two C strings, which
    // the std::nullopt rows could not convert to. An unset id, a name in the wrong case and an
    // unknown name all give the same empty answer.
    for (const auto& [name, id] : {std::pair<const char*, std::optional<std::string>>{"vision", "eyes"},
                                   {"llm", "talk"},
                                   {"stt", std::nullopt},
                                   {"LLM", std::nullopt},
                                   {"", std::nullopt},
                                   {"chat", std::nullopt}})
        EXPECT_EQ(get_routing_default_field(settings, name), id) << name;
}

}  // namespace
}  // namespace bw
