/*
 * Checks how the action catalog is loaded, repaired, saved and replaced by an import. A test puts
 * an actions.json in a temporary folder with store(), or leaves the folder empty, then calls
 * load(), which builds a service that reads the file at once. What the service holds in memory is
 * compared with what stored() finds on disk, because repairs are saved as part of loading. A
 * second load() on the same folder stands for the next start of the program.
 */
#include "infrastructure/catalogs/action_catalog.h"

#include "domain/hotkey.h"
#include "infrastructure/catalogs/builtin_actions.h"
#include "platform/native.h"
#include "support/captured_log.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace bw {
namespace {

using testing::HasSubstr;

namespace fs = std::filesystem;

// Keeps the order of the list, so comparing ids also checks how the actions are sorted.
std::vector<std::string> ids_of(const std::vector<ActionDefinition>& actions) {
    std::vector<std::string> ids;
    for (const auto& each : actions) ids.push_back(each.id);
    return ids;
}

class ActionCatalogTest : public testing::Test {
protected:
    // The Desktop path is fixed so that the built-ins do not depend on the machine. `system` holds
    // the triggers already taken outside the catalog, which no action may keep.
    std::unique_ptr<ActionCatalogService> load(const SystemTriggers& system = {}) {
        return std::make_unique<ActionCatalogService>(
            *files, folder.path(), [] { return builtin_default_actions(Path("/home/someone/Desktop")); },
            BindingForms{normalize_hotkey, normalize_mouse_trigger}, system);
    }

    Json stored() const { return parse_json(folder.read("actions.json")).value(); }

    // Entries of `extra` are merged at the top level of the file. Without them the file has no
    // catalog_version and no deleted ids, so built-ins that are missing from `actions` come back
    // on load.
    void store(const std::vector<Json>& actions, const Json& extra = Json::object()) const {
        Json catalog = {{"actions", actions}};
        catalog.update(extra);
        folder.write("actions.json", catalog.dump());
    }

    // Makes a user action with the basic fields. `extra` is merged last, so it can replace one of
    // them, such as the name, as well as add a hotkey or a chain.
    static Json action(const std::string& id, std::int32_t sequence, const Json& extra = Json::object()) {
        Json made = {{"id", id},   {"kind", "user"},    {"mode", "ai_transform"},
                     {"name", id}, {"description", ""}, {"sequence", sequence}};
        made.update(extra);
        return made;
    }

    TempDir folder;
    std::shared_ptr<Files> files = native::make_files();
};

TEST_F(ActionCatalogTest, ANewHomeGetsTheBuiltInActionsInSequenceOrderAndKeepsThem) {
    const auto first = load();
    EXPECT_EQ(first->load_outcome(), LoadOutcome::absent);
    ASSERT_EQ(first->actions().size(), 30U);
    const auto ids = ids_of(first->actions());
    EXPECT_THAT(
        std::vector(ids.begin(), ids.begin() + 4),
        testing::ElementsAre("paste_plain", "default_diplomatic_rewrite", "stt_paste", "default_rewrite"));
    EXPECT_EQ(stored()["catalog_version"], 2);
    // The file ends with the closing brace, with no newline after it.
    EXPECT_EQ(folder.read("actions.json").back(), '}');

    const auto again = load();
    EXPECT_EQ(again->load_outcome(), LoadOutcome::loaded);
    EXPECT_EQ(ids_of(again->actions()), ids);
    EXPECT_EQ(again->actions().back().created_at, first->actions().back().created_at);
    // The saved hotkey is in normalized form, the form in which hotkeys are compared.
    EXPECT_EQ(again->actions().front().direct_hotkey,
              normalize_hotkey(*first->actions().front().direct_hotkey));
}

TEST_F(ActionCatalogTest, AnUnusableFileIsCopiedAsideBeforeTheBuiltInsReplaceIt) {
    // JSON cut short, an empty file, only white space, binary data, and a complete object with
    // text after it: each counts as unusable, not as an empty catalog.
    for (const std::string& bytes :
         {std::string(R"({"catalog_version": 2, "actions": [)"), std::string(), std::string("  \n"),
          std::string("\x89PNG\r\n\x1a\n\xff\xfe", 10), std::string(R"({"actions": []} x)")}) {
        folder.write("actions.json", bytes);
        const auto catalog = load();
        EXPECT_EQ(catalog->load_outcome(), LoadOutcome::backed_up);
        EXPECT_TRUE(catalog->load_failed());
        // The copy must hold this round's bytes, so a newer backup replaces the one from the round
        // before.
        EXPECT_EQ(folder.read("actions.json.bak"), bytes);
        EXPECT_EQ(stored()["actions"].size(), 30U);
    }
}

TEST_F(ActionCatalogTest, AnUnusableFileThatCannotBeCopiedIsLeftAlone) {
    folder.write("actions.json", "{ truncated");
    // A directory in the place of the backup file makes the copy fail.
    fs::create_directory(folder / "actions.json.bak");
    CapturedLog log;
    const auto catalog = load({.hotkeys = {"<ctrl>+<shift>+<alt>+v"}});
    EXPECT_EQ(catalog->load_outcome(), LoadOutcome::preserved);
    // The built-ins are not offered here, since saving them would overwrite the only copy of the
    // user's file.
    EXPECT_TRUE(catalog->actions().empty());
    EXPECT_EQ(folder.read("actions.json"), "{ truncated");
    EXPECT_THAT(log.text(),
                HasSubstr("Actions: corrupt file preserved (backup failed). Manual recovery required."));

    // A later change asks again for the copy first.
    EXPECT_FALSE(catalog->save());
    EXPECT_EQ(folder.read("actions.json"), "{ truncated");
}

TEST_F(ActionCatalogTest, ALoadedCatalogIsRepairedAndKeepsTheUsersChoices) {
    // All built-ins but two are listed as deleted, so only save_to_file and default_tts are added
    // on load.
    auto builtin_ids = ids_of(builtin_default_actions(std::nullopt));
    std::erase(builtin_ids, "save_to_file");
    std::erase(builtin_ids, "default_tts");
    // Each action carries one thing to repair or keep: a chain to an unknown id, a hotkey the
    // system holds, two equal hotkeys, and one with its modifiers out of order.
    store({action("first", 0), action("fifth", 5, {{"chained_action_id", "nowhere"}}),
           action("late", 200, {{"direct_hotkey", "<shift>+<ctrl>+<alt>+v"}}),
           action("dup1", 300, {{"direct_hotkey", "<ctrl>+x"}}),
           action("dup2", 301, {{"direct_hotkey", "<ctrl>+x"}}),
           action("odd", 302, {{"direct_hotkey", "<alt>+<ctrl>+y"}})},
          {{"deleted_default_ids", builtin_ids}});

    const auto catalog = load({.hotkeys = {normalize_hotkey("<ctrl>+<shift>+<alt>+v")}});
    // No version in the file: it was written before versions, and stays so.
    EXPECT_EQ(catalog->content.catalog_version, 1);
    // The returning built-ins are placed by sequence, not appended: save_to_file lands between 5
    // and 200, default_tts between 200 and 300.
    EXPECT_THAT(ids_of(catalog->actions()), testing::ElementsAre("first", "fifth", "save_to_file", "late",
                                                                 "default_tts", "dup1", "dup2", "odd"));
    const auto& actions = catalog->actions();
    EXPECT_FALSE(actions[1].chained_action_id);
    // "late" wrote its modifiers in another order than the system's hotkey; the two match only
    // once both are normalized.
    EXPECT_FALSE(actions[3].direct_hotkey);
    // Neither of two actions with the same hotkey wins; both lose it.
    EXPECT_FALSE(actions[5].direct_hotkey || actions[6].direct_hotkey);
    EXPECT_EQ(actions[7].direct_hotkey, "<ctrl>+<alt>+y");
    EXPECT_EQ(stored()["catalog_version"], 1);
    // The file equals the content in memory, so the repairs were written during the load.
    EXPECT_EQ(from_json_value<ActionCatalog>(stored()), catalog->content);
}

TEST_F(ActionCatalogTest, TheFirstConnectionOfACapabilitySwitchesOnTheActionsThatWaitedForIt) {
    const auto catalog = load();
    const auto speech =
        catalog->auto_enable_actions_for_connection(std::vector{Capability::llm, Capability::tts});
    // The result names only the speech and sound actions; default_rewrite is switched on by the
    // same call but is not listed.
    EXPECT_THAT(speech, testing::ElementsAre("default_tts", "default_sfx"));

    const auto* rewrite = find_action(catalog->actions(), "default_rewrite");
    EXPECT_TRUE(rewrite->enabled);
    // The flag is used up, so a later connection does not switch the action on again after the
    // user has turned it off.
    EXPECT_FALSE(rewrite->auto_enable_on_first_llm);
    EXPECT_FALSE(find_action(catalog->actions(), "default_tts")->hidden);
    // Only llm and tts were connected, so this action goes on waiting.
    EXPECT_FALSE(find_action(catalog->actions(), "stt_paste")->enabled);

    EXPECT_TRUE(catalog->auto_enable_actions_for_connection(std::vector{Capability::tts}).empty());
    // A fresh load sees the change, so the call has saved it.
    EXPECT_TRUE(find_action(load()->actions(), "default_rewrite")->enabled);
}

TEST_F(ActionCatalogTest, AnImportedCatalogReplacesTheListAndIsRepairedLikeALoadedOne) {
    const auto catalog = load();
    // The two actions chain to each other, which makes a loop.
    auto imported = from_json_value<ActionCatalog>(
                        Json{{"catalog_version", 5},
                             {"actions",
                              {action("a", 0, {{"chained_action_id", "b"}}),
                               action("b", 1, {{"chained_action_id", "a"}})}},
                             {"deleted_default_ids", ids_of(builtin_default_actions(std::nullopt))}})
                        .value();
    // Taking the last id off the deleted list lets exactly one built-in return, which makes three
    // actions with "a" and "b".
    imported.deleted_default_ids.pop_back();
    const auto replaced = catalog->replace_actions(imported, {});
    ASSERT_OK(replaced);
    EXPECT_EQ(replaced->actions, 3U);
    // Both links of the loop are cleared, not just the one that closes it.
    EXPECT_EQ(replaced->chains_cleared, 2);
    EXPECT_EQ(stored()["catalog_version"], 5);
    EXPECT_EQ(stored()["actions"].back()["id"], "default_audio_isolation");
}

TEST_F(ActionCatalogTest, AStartAndAnImportRepairRepeatedIdsAndKeysOfReturningBuiltInsAlike) {
    // "save_to_file" comes back on <ctrl>+<alt>+<shift>+f, which "mine" took in another order meanwhile.
    auto deleted = ids_of(builtin_default_actions(std::nullopt));
    std::erase(deleted, "save_to_file");
    const std::vector<Json> actions = {
        action("mine", 0, {{"direct_hotkey", "<shift>+<alt>+<ctrl>+f"}}),
        action("twice", 1, {{"direct_hotkey", "<ctrl>+<alt>+<shift>+k"}}),
        action("twice", 2, {{"name", "second twice"}, {"direct_hotkey", "<ctrl>+<alt>+<shift>+q"}}),
        action("other", 300, {{"direct_hotkey", "<alt>+<ctrl>+<shift>+k"}})};
    const Json extra = {{"catalog_version", 2}, {"deleted_default_ids", deleted}};

    // The same expectations are applied to a start, to the file that start saved, and to an
    // import, so the three cannot drift apart.
    const auto check = [](const ActionCatalog& repaired, std::string_view road) {
        SCOPED_TRACE(road);
        EXPECT_THAT(ids_of(repaired.actions), testing::ElementsAre("mine", "twice", "save_to_file", "other"));
        // Of two actions with one id the first stays; "second twice" goes, along with its hotkey.
        EXPECT_EQ(repaired.actions[1].name, "twice");
        for (const auto& each : repaired.actions) EXPECT_FALSE(each.direct_hotkey) << each.id;
    };

    store(actions, extra);
    check(load()->content, "start");
    check(from_json_value<ActionCatalog>(stored()).value(), "start, as saved");

    Json bundle = {{"actions", actions}};
    bundle.update(extra);
    const auto catalog = load();
    const auto replaced = catalog->replace_actions(from_json_value<ActionCatalog>(bundle).value(), {});
    ASSERT_OK(replaced);
    EXPECT_EQ(replaced->repeated_ids_dropped, 1U);
    // "mine" and "save_to_file" clash on f, "twice" and "other" on k, so four lose their keys. The
    // q of the dropped action is not counted.
    EXPECT_EQ(replaced->bindings_cleared, 4);
    check(catalog->content, "import");
}

TEST(BuiltinActions, HoldWhatTheProgramPromises) {
    const auto actions = builtin_default_actions(Path("/desk"));
    ASSERT_EQ(actions.size(), 30U);
    std::vector<std::string> hotkeys, enabled, hidden;
    for (const auto& each : actions) {
        EXPECT_EQ(each.kind, ActionKind::custom);
        EXPECT_FALSE(each.name.starts_with("[")) << each.id;
        EXPECT_EQ(each.created_at, actions.front().created_at);
        // A prompt text and a prompt type come together or not at all.
        EXPECT_EQ(each.prompt_text.has_value(), each.prompt_type.has_value()) << each.id;
        // Stored as they are compared, so that no start rewrites them.
        if (each.direct_hotkey) {
            EXPECT_EQ(normalize_hotkey(*each.direct_hotkey), *each.direct_hotkey);
            // Cuts off "<ctrl>+<alt>+<shift>+", which is 6 + 1 + 5 + 1 + 7 + 1 = 21 characters,
            // and leaves the key. Each built-in hotkey must therefore start with these three
            // modifiers.
            hotkeys.push_back(each.direct_hotkey->substr(21));
        }
        if (each.enabled) enabled.push_back(each.id);
        if (each.hidden) hidden.push_back(each.id);
    }
    // The keys are in the order of the built-in list, so moving an action there changes this line
    // too.
    EXPECT_THAT(hotkeys, testing::ElementsAre("p", "s", "d", "r", "e", "a", "f"));
    EXPECT_THAT(enabled, testing::ElementsAre("paste_plain", "default_diplomatic_rewrite",
                                              "default_remove_empty_lines", "default_paste_as_markdown",
                                              "default_paste_as_json", "save_to_file"));
    EXPECT_EQ(hidden.size(), 7U);

    const auto* save = find_action(actions, "save_to_file");
    EXPECT_EQ(save->save_file_config->folder_path, "/desk");
    // Without a known desktop folder the action has no folder path.
    EXPECT_FALSE(
        find_action(builtin_default_actions(std::nullopt), "save_to_file")->save_file_config->folder_path);
    // Matches three or more line breaks in a row, that is, two or more empty lines; a single empty
    // line is left as it is.
    EXPECT_EQ(find_action(actions, "default_remove_empty_lines")->local_transform_config->pattern,
              R"((\r?\n){3,})");
    const auto& diplomatic = *find_action(actions, "default_diplomatic_rewrite")->prompt_text;
    // The exact length makes an accidental change to the prompt's wording show up.
    EXPECT_EQ(diplomatic.size(), 264U);
    EXPECT_TRUE(diplomatic.ends_with(":\n\n"));
    EXPECT_EQ(find_action(actions, "stt_paste")->mouse_trigger, "x2");
}

}  // namespace
}  // namespace bw
