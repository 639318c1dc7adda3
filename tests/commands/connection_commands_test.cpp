/*
 * Checks the commands that manage connections, together with all that hangs on them: routing
 * defaults, keyring entries, child connections, actions, prompts and voices, and at the end the
 * saving of a text file. Tests go through the commands and then compare several places that must
 * agree, mainly the connection catalogue, the settings and the fake keyring. A capability's
 * default is held twice, as `default_for` on the connection and as a field in the settings, so
 * many tests look at both. After `app.stop()` the next access works from the saved files, which is
 * how survival of a restart is tested. The provider presets and the voice service are replaced by
 * local ones where a test needs them.
 */
#include "config/settings.h"
#include "domain/provider.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_credentials.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_shell.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/connections/connection_secrets.h"
#include "infrastructure/history/token_usage.h"
#include "infrastructure/providers/provider_registry.h"
#include "locale/translate.h"
#include "support/app/test_app.h"
#include "support/loopback_server.h"

#include <filesystem>

namespace bw {
namespace {

using testing::HasSubstr;

// A minimal record as the editor would send it. The id doubles as the display name, and there is
// no endpoint, parent or `default_for`, so tests add the fields they are about.
Json connection(std::string_view id, std::vector<std::string> capabilities,
                std::string_view provider = "openai") {
    return {{"connection_id", id},
            {"display_name", std::string(id)},
            {"provider_id", provider},
            {"capabilities", capabilities},
            {"model_id", "m"}};
}

// The name under which the fake keyring lists an entry, service and account joined by a slash:
// `key_entry("c1")` gives `Brindlewharf/c1::api_key`. It must match what `store_key` writes.
std::string key_entry(std::string_view id, std::string_view category = "api_key") {
    return fmt::format("Brindlewharf/{}::{}", id, category);
}

class ConnectionCommands : public testing::Test {
protected:
    Json create(Json record) { return app.ok("create_connection", {{"connection", std::move(record)}}); }

    // Reads the default from the settings, not from the catalogue; `stored(id).default_for` shows
    // the other side.
    std::optional<std::string> routing(std::string_view capability) {
        return get_routing_default_field(state().settings->copy(), capability);
    }

    // Keeps the order of the catalogue, which the tests of placing and reordering rely on.
    std::vector<std::string> ids() {
        std::vector<std::string> ids;
        for (const auto& connection : state().connection_catalog->lock()->connections())
            ids.push_back(connection.connection_id);
        return ids;
    }

    // Returns a copy because the lock is held just for this statement, and a reference into the
    // catalogue would outlast it. The id must exist, since the result of the search is
    // dereferenced unchecked.
    const ConnectionDefinition stored(std::string_view id) {
        return *find_connection(state().connection_catalog->lock()->connections(), id);
    }

    // Writes straight to the keyring and goes round `save_connection_secret`, so it sets off none
    // of what that command does, such as securing the clipboard.
    void store_key(std::string_view id) {
        ASSERT_OK(app.credentials->write("Brindlewharf", fmt::format("{}::api_key", id), "sk-test"));
    }

    AppState& state() { return app.state(); }

    TestApp app;
};

TEST_F(ConnectionCommands, TheFirstLanguageModelEnablesTheActionsThatWaitedAndAllSurvivesARestart) {
    // Looks the action up anew and lets go of the lock on each call, so it can be used before and
    // after the commands and again after the restart.
    const auto waiting = [&] {
        const auto actions = state().action_catalog->lock();
        return find_action(actions->actions(), "default_rewrite")->enabled;
    };
    EXPECT_FALSE(waiting());
    const auto answer = create(connection("c1", {"llm"}));
    // The record asked for no default; the first connection with a capability gets it.
    EXPECT_EQ(answer["default_for"], Json::array({"llm"}));
    EXPECT_THAT(answer["system_prompt"].get<std::string>(), testing::StartsWith("You are a precise"));
    EXPECT_TRUE(waiting());
    // Creating the connection also changed actions, and the pages hear of it through a single
    // event.
    EXPECT_EQ(app.shell->emitted("refresh").size(), 1U);

    app.stop();
    EXPECT_TRUE(waiting());
    EXPECT_EQ(ids(), std::vector<std::string>{"c1"});
    EXPECT_EQ(routing("llm"), "c1");
}

TEST_F(ConnectionCommands, CreateRefusesWhatCannotBeStored) {
    create(connection("c1", {"llm"}));
    auto bad_url = connection("c2", {"llm"});
    // The host merely begins with `localhost`. The check has to compare the whole host name, as a
    // test of the prefix would let this through.
    bad_url["endpoint_url"] = "http://localhost.evil.example/v1";
    // This record has two faults, a name of 201 characters and an id already taken. The expected
    // error is about the name, so its length is checked first.
    auto bad_name = connection("c1", {"llm"});
    bad_name["display_name"] = std::string(201, 'n');
    for (const auto& [record, error] :
         {std::pair{connection("c1", {"llm"}), "Connection ID already exists"},
          {bad_url, "HTTP endpoints are only allowed for localhost. Use HTTPS for remote servers."},
          {bad_name, "display_name exceeds maximum length (200 characters)"},
          {Json{{"provider_id", "p"}}, "missing field `capabilities`"}})
        EXPECT_THAT(error_of(app.call("create_connection", {{"connection", record}})), HasSubstr(error));
    EXPECT_EQ(ids(), std::vector<std::string>{"c1"});

    // With `c1` already there, `c2` to `c50` bring the number to exactly 50, the most that is
    // accepted.
    for (int i = 2; i <= 50; ++i) create(connection(fmt::format("c{}", i), {}));
    EXPECT_EQ(error_of(app.call("create_connection", {{"connection", connection("c51", {})}})),
              "Maximum number of connections reached");
}

TEST_F(ConnectionCommands, ASecretFieldValueGoesToTheKeyringAndNowhereElse) {
    auto record = connection("c1", {"llm"});
    record["custom_fields"] = Json::array(
        {{{"name", "X-Token"}, {"value", "tok-123"}, {"transport", "header"}, {"is_secret", true}}});
    const auto answer = create(record);
    // The answer keeps the field but blanks its value, and the file must not hold the value
    // either.
    EXPECT_EQ(answer["custom_fields"][0]["value"], "");
    EXPECT_THAT(app.read_data("connections.json"), testing::Not(HasSubstr("tok-123")));
    EXPECT_EQ(app.credentials->entries().at(key_entry("c1", "custom_fields")), R"({"X-Token":"tok-123"})");

    // Sent back as the editor got it, the field keeps its stored value.
    app.ok("update_connection", {{"connectionId", "c1"}, {"connection", app.ok("get_connections")[0]}});
    // The editor sends back the blank value it was given. That must count as unchanged, or each
    // save in the editor would wipe the stored value.
    EXPECT_EQ(app.credentials->entries().at(key_entry("c1", "custom_fields")), R"({"X-Token":"tok-123"})");
    // This flag is how the pages learn that a value exists without being shown it.
    EXPECT_EQ(app.ok("get_connections")[0]["has_custom_field_secrets"], true);
}

TEST_F(ConnectionCommands, UpdateKeepsIdsAndKeysWhereTheyBelong) {
    create(connection("a", {"llm"}));
    create(connection("b", {"llm"}));
    store_key("a");

    // An update whose record carries another id is a rename. Here the new id belongs to `b`, so it
    // is refused and does not overwrite `b`.
    auto renamed_onto_b = connection("b", {"llm"});
    EXPECT_EQ(
        error_of(app.call("update_connection", {{"connectionId", "a"}, {"connection", renamed_onto_b}})),
        "Connection ID already exists");
    // An update does not create: an unknown id is an error even when the record is complete.
    EXPECT_EQ(
        error_of(app.call("update_connection", {{"connectionId", "x"}, {"connection", connection("x", {})}})),
        "Connection not found");

    // The field is removed altogether, not just left empty. The connection then keeps the id that
    // the command was called with.
    auto without_id = connection("", {"llm"});
    without_id.erase("connection_id");
    without_id["display_name"] = "renamed";
    EXPECT_EQ(
        app.ok("update_connection", {{"connectionId", "a"}, {"connection", without_id}})["connection_id"],
        "a");
    EXPECT_EQ(stored("a").display_name, "renamed");
    EXPECT_TRUE(app.credentials->entries().contains(key_entry("a")));

    // A key made for one service is never sent to another.
    app.ok("update_connection",
           {{"connectionId", "a"}, {"connection", connection("a", {"llm"}, "anthropic")}});
    // The provider changed from `openai` to `anthropic` under the same id, and this alone drops
    // the key.
    EXPECT_FALSE(app.credentials->entries().contains(key_entry("a")));
    EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ConnectionCommands, ANewIdTakesTheKeyChildrenDefaultsChoicesUsageChatsAndActionsAlong) {
    // The conversation made below is looked at after the stop, so chats have to be saved to disk.
    app.write_data("settings.json", R"({"chat_persist_history": true})");
    create(connection("a", {"llm", "vision"}));
    auto child = connection("a1", {"stt"});
    child["parent_id"] = "a";
    create(child);
    store_key("a");
    {
        // The action is copied, changed and put back through the catalogue. The block ends the
        // lock before the commands below run.
        const auto actions = state().action_catalog->lock();
        auto action = *find_action(actions->actions(), "default_rewrite");
        action.llm_connection_id = "a";
        action.vision_connection_id = "a";
        ASSERT_OK(actions->replace_action(action));
    }
    app.ok("patch_settings", {{"patch",
                               {{"chat_llm_connection_id", "a"},
                                {"chat_stt_connection_id", "a1"},
                                {"promptbar_llm_connection_id", "a"},
                                {"promptbar_stt_connection_id", "a"}}}});
    // The third number is the total, the 15 that must turn up under the new id.
    state().token_tracker->lock()->record_token_usage("a", {10, 5, 15});
    app.ok("create_chat_conversation", {{"connectionId", "a"}});

    // The rename under test: `a` becomes `n`. All that follows is read after a stop, so each
    // reference must have been saved and not just changed in memory.
    app.ok("update_connection", {{"connectionId", "a"}, {"connection", connection("n", {"llm", "vision"})}});
    app.stop();
    const auto settings = state().settings->copy();
    EXPECT_EQ(settings.chat_llm_connection_id, "n");
    // The child keeps its own id; what changes is the parent it names, checked below.
    EXPECT_EQ(settings.chat_stt_connection_id, "a1");
    EXPECT_EQ(settings.promptbar_llm_connection_id, "n");
    // `a` has no speech-to-text capability, yet this choice follows too: references are matched by
    // id, whatever the connection can do.
    EXPECT_EQ(settings.promptbar_stt_connection_id, "n");
    const auto usage = app.ok("get_connection_token_stats");
    // The usage moves to the new id and is not copied, or it would be counted twice.
    EXPECT_FALSE(usage.contains("a"));
    EXPECT_EQ(usage["n"]["total_tokens"], 15);
    EXPECT_EQ(app.ok("get_chat_conversations")[0]["connection_id"], "n");
    // The renamed connection keeps its place in the list.
    EXPECT_EQ(ids(), (std::vector<std::string>{"n", "a1"}));
    EXPECT_EQ(stored("a1").parent_id, "n");
    EXPECT_EQ(routing("llm"), "n");
    EXPECT_EQ(routing("vision"), "n");
    EXPECT_TRUE(app.credentials->entries().contains(key_entry("n")));
    EXPECT_FALSE(app.credentials->entries().contains(key_entry("a")));
    const auto actions = state().action_catalog->lock();
    const auto* action = find_action(actions->actions(), "default_rewrite");
    EXPECT_EQ(action->llm_connection_id, "n");
    EXPECT_EQ(action->vision_connection_id, "n");
    // The second entry is the child `a1`, which has no key of its own. It can show one only if its
    // parent link and the parent's key both moved to `n`.
    EXPECT_EQ(app.ok("get_connections")[1]["has_secret"], true);
}

TEST_F(ConnectionCommands, AnEndpointIsStoredWithoutTheBlanksAroundItAndSurvivesARestart) {
    auto spaced = connection("local", {"llm"}, "ollama");
    // The blanks go before the address is checked and stored, so they neither cause a refusal nor
    // reach the file.
    spaced["endpoint_url"] = "  http://127.0.0.1:11434/v1 \t";
    EXPECT_EQ(create(spaced)["endpoint_url"], "http://127.0.0.1:11434/v1");
    spaced["endpoint_url"] = " https://llm.example/v1 ";
    // Blanks alone count as no value, so the field is missing from the answer and not an empty
    // string.
    spaced["token_url"] = "   ";
    const auto answer = app.ok("update_connection", {{"connectionId", "local"}, {"connection", spaced}});
    EXPECT_EQ(answer["endpoint_url"], "https://llm.example/v1");
    EXPECT_FALSE(answer.contains("token_url"));

    // A file written before keeps an endpoint that only its blanks made look wrong.
    auto file = parse_json(app.read_data("connections.json")).value();
    // Puts the blanks into the file by hand, since the commands would strip them. The stop makes
    // the program load this file, and loading must trim as well.
    file["connections"][0]["endpoint_url"] = " http://127.0.0.1:11434/v1 ";
    app.write_data("connections.json", dump_json(file));
    app.stop();
    EXPECT_EQ(stored("local").endpoint_url, "http://127.0.0.1:11434/v1");
}

TEST_F(ConnectionCommands, AConnectionThatStopsServingACapabilityHandsItsDefaultOn) {
    create(connection("a", {"llm", "tts"}));
    create(connection("b", {"llm", "tts"}));
    ASSERT_EQ(routing("llm"), "a");

    // Keeps llm but gives the default up.
    auto gave_up = connection("a", {"llm", "tts"});
    // An explicit `default_for` without `llm` is a wish to give that default up, even though the
    // capability stays.
    gave_up["default_for"] = Json::array({"tts"});
    const auto answer = app.ok("update_connection", {{"connectionId", "a"}, {"connection", gave_up}});
    EXPECT_EQ(answer["default_for"], Json::array({"tts"}));
    // `b` also has `llm`, so the default passes to it and is recorded on both sides. It is not
    // left empty, nor handed back to `a`.
    EXPECT_EQ(routing("llm"), "b");
    EXPECT_EQ(stored("b").default_for, std::vector{Capability::llm});

    // Loses tts altogether, and nobody else has it... but b does.
    app.ok("update_connection", {{"connectionId", "a"}, {"connection", connection("a", {"llm"})}});
    EXPECT_EQ(routing("tts"), "b");
    // Now no connection has `tts` any more, and the default is cleared instead of pointing at one
    // that cannot serve it.
    app.ok("update_connection", {{"connectionId", "b"}, {"connection", connection("b", {"llm"})}});
    EXPECT_EQ(routing("tts"), std::nullopt);
}

TEST_F(ConnectionCommands, SetRoutingDefaultMovesTheCapability) {
    create(connection("a", {"tts"}));
    create(connection("b", {"tts"}));
    const auto settings = app.ok("set_routing_default", {{"capability", "tts"}, {"connectionId", "b"}});
    EXPECT_EQ(settings["routing_defaults"]["default_tts_connection_id"], "b");
    // Moving a default must also take it from the former holder, or two connections would claim
    // it.
    EXPECT_TRUE(stored("a").default_for.empty());
    EXPECT_EQ(stored("b").default_for, std::vector{Capability::tts});

    // Null clears the default on purpose, so no other connection steps in, although `a` could.
    // This differs from a holder that loses the capability.
    app.ok("set_routing_default", {{"capability", "tts"}, {"connectionId", nullptr}});
    EXPECT_EQ(routing("tts"), std::nullopt);
    EXPECT_TRUE(stored("b").default_for.empty());
    // Capability names are matched by case. The unknown name is no error, but it changes nothing.
    app.ok("set_routing_default", {{"capability", "TTS"}, {"connectionId", "a"}});
    EXPECT_EQ(routing("tts"), std::nullopt);
}

TEST_F(ConnectionCommands, ReorderKeepsChildrenBehindTheirParent) {
    for (const auto* id : {"a", "b"}) create(connection(id, {"llm"}));
    auto child = connection("a1", {"stt"});
    child["parent_id"] = "a";
    create(child);
    // Each row starts from the result of the one before. In the second, `a1` is listed ahead of
    // its parent but still lands behind it, and the unlisted `b` goes to the end. In the third,
    // the unknown id and the repeated `b` are ignored, and `a` follows with its child.
    for (const auto& [order, result] : {
             std::pair{Json::array({"b", "a"}), std::vector<std::string>{"b", "a", "a1"}},
             {Json::array({"a1", "a"}), {"a", "a1", "b"}},
             {Json::array({"zz", "b", "b"}), {"b", "a", "a1"}},
         }) {
        EXPECT_EQ(app.ok("reorder_connections", {{"order", order}}), "reordered");
        EXPECT_EQ(ids(), result) << order;
    }
}

TEST_F(ConnectionCommands, DeletingAParentTakesItsChildrenKeysAndDefaults) {
    create(connection("a", {"llm", "tts"}));
    auto child = connection("a1", {"stt"});
    child["parent_id"] = "a";
    create(child);
    create(connection("b", {"tts"}));
    for (const auto* id : {"a", "a1", "b"}) store_key(id);
    // The child is the one connection with `stt`, so it holds that default and takes it away when
    // it goes.
    ASSERT_EQ(routing("stt"), "a1");

    EXPECT_EQ(app.ok("delete_connection", {{"connectionId", "a"}}), "deleted");
    EXPECT_EQ(ids(), std::vector<std::string>{"b"});
    // `b` can serve `tts` and takes it over; nobody is left for `llm` and `stt`, so these are
    // cleared.
    EXPECT_EQ(routing("tts"), "b");
    EXPECT_EQ(routing("llm"), std::nullopt);
    EXPECT_EQ(routing("stt"), std::nullopt);
    // Of the three keys stored above just the one of `b` remains: the child's key goes with the
    // parent's.
    EXPECT_EQ(app.credentials->entries().size(), 1U);
    EXPECT_EQ(error_of(app.call("delete_connection", {{"connectionId", "a"}})), "Connection not found");
}

TEST_F(ConnectionCommands, DeleteFinishesItsCleanUpWhenTheSettingsCannotBeSaved) {
    create(connection("a", {"llm"}));
    store_key("a");
    namespace fs = std::filesystem;
    const auto settings_file = state().data_dir / "settings.json";
    // A directory that is not empty now stands where the file belongs, so saving the settings
    // fails while the catalogue and the keyring still work.
    fs::remove(settings_file);
    fs::create_directories(settings_file / "blocked");

    // The failure is reported, but it must not stop the work halfway: a key without its connection
    // could no longer be removed from the pages.
    EXPECT_FALSE(app.call("delete_connection", {{"connectionId", "a"}}));
    EXPECT_TRUE(ids().empty());
    EXPECT_TRUE(app.credentials->entries().empty());
}

TEST_F(ConnectionCommands, SavingASecretStoresOnlyWhatIsGivenAndSecuresTheClipboard) {
    create(connection("c", {"llm"}));
    app.clipboard->write_text("sk-from-the-clipboard").value();
    // Gives back the raw result, so the same helper serves for successes and expected failures.
    const auto save = [&](const Json& payload) {
        return app.call("save_connection_secret", {{"connectionId", "c"}, {"payload", payload}});
    };
    const auto entry = [&](std::string_view category = "api_key") {
        const auto entries = app.credentials->entries();
        const auto found = entries.find(key_entry("c", category));
        return found == entries.end() ? std::string("<none>") : found->second;
    };

    EXPECT_EQ(error_of(save(Json::object())), "Secret value required");
    EXPECT_EQ(error_of(save({{"secret", ""}})), "Secret value required");
    // A refused save leaves the clipboard as it was.
    EXPECT_EQ(app.clipboard->text(), "sk-from-the-clipboard");

    // A key made of digits is valid JSON too. It has to be stored as the plain text it is.
    EXPECT_OK(save({{"secret", "12345"}}));
    EXPECT_EQ(entry(), "12345");
    // The clipboard is replaced after a successful save even though its text is not the key just
    // given.
    EXPECT_EQ(app.clipboard->text(), std::string(clipboard_placeholder));
    // Named parts are kept together as one JSON object and later saves add to it: the first gives
    // `client_id` and `app_key`, the second adds `client_secret`. The plain `secret` sent along
    // with a named part is dropped, and the earlier `12345` is gone.
    EXPECT_OK(save({{"client_id", "id"}, {"app_key", "ak"}}));
    EXPECT_OK(save({{"client_secret", "cs"}, {"secret", "dropped"}}));
    EXPECT_EQ(entry(), R"({"app_key":"ak","client_id":"id","client_secret":"cs"})");

    EXPECT_OK(save({{"custom_field_secrets", {{"A", "1"}, {"B", "2"}}}}));
    // An empty custom value removes that field, while fields not mentioned stay, so `B` is kept.
    // The empty `secret` is no error here because the payload has something else to store.
    EXPECT_OK(save({{"secret", ""}, {"custom_field_secrets", {{"A", ""}}}}));
    EXPECT_EQ(entry("custom_fields"), R"({"B":"2"})");
    // Removing the last field removes the keyring entry itself and leaves no empty object behind.
    EXPECT_OK(save({{"custom_field_secrets", {{"B", ""}}}}));
    EXPECT_EQ(entry("custom_fields"), "<none>");

    EXPECT_EQ(
        error_of(app.call("save_connection_secret", {{"connectionId", "x"}, {"payload", {{"secret", "k"}}}})),
        "Connection not found");
    app.credentials->set_unreachable(true);
    EXPECT_THAT(error_of(save({{"secret", "k"}})), testing::StartsWith("Failed to store secret: "));
    // One event for each of the six successful saves; the refused and failed ones send none.
    EXPECT_EQ(app.shell->emitted("clipboard-secured").size(), 6U);
}

TEST_F(ConnectionCommands, AChildShowsItsParentsKey) {
    create(connection("a", {"llm"}));
    auto child = connection("a1", {"stt"});
    child["parent_id"] = "a";
    create(child);
    store_key("a");
    const auto listed = app.ok("get_connections");
    ASSERT_EQ(listed.size(), 2U);
    // The key was stored for `a` alone, so the child reports that of its parent.
    EXPECT_EQ(listed[1]["has_secret"], true);
    EXPECT_EQ(listed[1]["has_custom_field_secrets"], false);
    // The fields of a listed connection come in alphabetical order. `Json` does not see to that by
    // itself, as the prompt entries further down keep `id` before `category`.
    std::vector<std::string> keys;
    for (const auto& item : listed[1].items()) keys.push_back(item.key());
    EXPECT_TRUE(std::ranges::is_sorted(keys));
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

TEST(RestoreDefaultActions, BringsEveryBuiltInBackAndEnablesItForTheConnections) {
    TestApp app;
    app.ok("create_connection", {{"connection", connection("c", {"llm"})}});
    std::size_t builtin_count = 0;
    {
        // Changes the live catalogue under its lock, in ways a user could not reach through one
        // command. The block must end before the restore is called.
        const auto service = app.state().action_catalog->lock();
        auto& actions = service->actions();
        builtin_count = service->builtins().size();
        std::erase_if(actions, [](const ActionDefinition& action) { return action.id == "default_rewrite"; });
        service->content.deleted_default_ids = {"default_rewrite"};
        find_action(actions, "default_shorten")->name = "mine";
        // A copy is needed, since inserting into the vector makes pointers into it invalid. The
        // list then holds two actions with the same id, the renamed one in front.
        auto twin = *find_action(actions, "default_correction");
        twin.name = "earlier twin";
        actions.insert(actions.begin(), twin);
    }
    // The number counts all built-in actions, not just the one that was missing.
    EXPECT_EQ(app.ok("restore_default_actions"), fmt::format("restored {} actions", builtin_count));

    const auto service = app.state().action_catalog->lock();
    const auto& actions = service->actions();
    EXPECT_TRUE(service->content.deleted_default_ids.empty());
    // A deleted action comes back at the end of the list, and it is enabled because the connection
    // above serves `llm`.
    EXPECT_EQ(actions.back().id, "default_rewrite");
    EXPECT_TRUE(actions.back().enabled);
    EXPECT_NE(find_action(actions, "default_shorten")->name, "mine");
    // Of two actions with one id, the restore resets the later and leaves the earlier untouched.
    EXPECT_EQ(actions.front().name, "earlier twin");
}

TEST(RestoreDefaultActions, AFailedSaveIsAnsweredAsAFailure) {
    TestApp app;
    app.state().action_catalog->lock()->content.deleted_default_ids = {"default_rewrite"};
    const auto file = app.state().data_dir / "actions.json";
    // A directory with content takes the place of the file, so the catalogue cannot be written.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in-the-way");
    EXPECT_THAT(error_of(app.call("restore_default_actions")), testing::HasSubstr("Failed to save catalog"));
    EXPECT_TRUE(app.state().action_catalog->lock()->content.deleted_default_ids.empty())
        << "the restore holds in memory";
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

TEST(PromptLibrary, ListsActionUserAndConnectionPromptsAndTakesBackOnlyTheUsers) {
    TestApp app;
    auto record = connection("c1", {"stt"});
    record["display_name"] = "Whisper";
    record["system_prompt"] = "Clean it up.";
    // An empty prompt gets no entry in the library, as checked below.
    record["transcription_hint"] = "";
    app.ok("create_connection", {{"connection", record}});

    const auto library = app.ok("get_prompt_library");
    // Returns a null value for an unknown id, so a missing entry can be tested without a failure.
    const auto entry = [&](std::string_view id) {
        for (const auto& item : library)
            if (item["id"] == id) return item;
        return Json();
    };
    // Comparing the whole text also fixes the order of the fields and rules out extra ones.
    EXPECT_EQ(dump_json(entry("c1_system_prompt")),
              R"({"id":"c1_system_prompt","category":"connection","label":"Whisper — System Prompt",)"
              R"("prompt_text":"Clean it up.","is_default":true,)"
              R"("metadata":{"connection_id":"c1","prompt_field":"system_prompt"}})");
    // The record gave no text for this one: a connection with `stt` gets a second prompt entry of
    // its own.
    EXPECT_EQ(entry("c1_system_prompt_transcribe")["label"], "Whisper — STT Prompt");
    EXPECT_TRUE(entry("c1_transcription_hint").is_null());
    const auto rewrite = entry("default_rewrite");
    EXPECT_EQ(rewrite["category"], "action");
    EXPECT_EQ(rewrite["is_default"], true);
    EXPECT_TRUE(rewrite["metadata"].contains("template_type"));

    // The changed action prompt is sent together with a user prompt, as when the pages send the
    // whole list back. The user prompt is stored and the change to the action is passed over
    // without an error.
    auto edited = rewrite;
    edited["prompt_text"] = "changed here";
    const Json mine{{"id", "u1"}, {"category", "user"}, {"label", "Mine"}, {"prompt_text", "Do it."}};
    const auto answer = app.ok("update_prompt_library", {{"entries", {edited, mine}}});
    std::vector<Json> users;
    for (const auto& item : answer)
        if (item["category"] == "user") users.push_back(item);
    ASSERT_EQ(users.size(), 1U);
    EXPECT_EQ(users[0]["id"], "u1");
    EXPECT_THAT(app.read_data("user_prompts.json"), HasSubstr("Do it."));
    for (const auto& item : answer)
        if (item["id"] == "default_rewrite") {
            EXPECT_NE(item["prompt_text"], "changed here");
        }

    // An unknown category refuses the whole list, and the file must still hold the prompt saved
    // before.
    EXPECT_FALSE(app.call(
        "update_prompt_library",
        {{"entries", {Json{{"id", "x"}, {"category", "other"}, {"label", ""}, {"prompt_text", ""}}}}}));
    EXPECT_THAT(app.read_data("user_prompts.json"), HasSubstr("Do it."));
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

/// Remembers which deleted connections it was told of.
class ForgetfulProvider final : public AiProvider {
public:
    // The list is shared because the registry's factory makes the provider, so the test has no
    // hold on the object itself.
    explicit ForgetfulProvider(std::shared_ptr<Guarded<std::vector<std::string>>> told)
        : told_(std::move(told)) {}
    void on_connection_deleted(std::string_view connection_id,
                               const std::optional<std::string>& token_url) override {
        // One line for each deleted connection, its id and token address, with `-` where there is
        // none.
        told_->lock()->push_back(fmt::format("{} {}", connection_id, token_url.value_or("-")));
    }

private:
    std::shared_ptr<Guarded<std::vector<std::string>>> told_;
};

class ChildConnections : public ConnectionCommands {
protected:
    void SetUp() override {
        ProviderPreset preset{.provider_id = "openai"};
        // Lists capabilities for `gpt-audio` by model name, separate from the `stt` that its child
        // preset gives below.
        preset.model_caps = {{"gpt-audio", {"llm", "audio"}}};
        // Three presets compete for `tts`: priority 5, priority 9, and one that asks for no
        // default at all. The fourth serves `stt`.
        preset.child_presets = {
            {.preset_id = "tts",
             .label = "child_preset.tts_label",
             .model_id = "tts-1",
             .capabilities = {Capability::tts},
             .default_for = {Capability::tts},
             .default_priority = 5},
            {.preset_id = "tts_hd",
             .label = "child_preset.tts_label",
             .model_id = "tts-hd",
             .capabilities = {Capability::tts},
             .default_for = {Capability::tts},
             .default_priority = 9},
            {.preset_id = "tts_quiet",
             .label = "child_preset.tts_label",
             .model_id = "tts-quiet",
             .capabilities = {Capability::tts}},
            {.preset_id = "audio",
             .label = "child_preset.audio_label",
             .model_id = "gpt-audio",
             .capabilities = {Capability::stt},
             .default_for = {Capability::stt},
             .default_priority = 1},
        };
        // Replaces the program's registry before the first connection is made, so the tests depend
        // on these presets and not on the real ones.
        auto registry = make_guarded<ProviderRegistry>("Provider registry");
        // The factory holds its own reference to the list, so each provider it makes reports to
        // the same place.
        registry->lock()->add(std::move(preset),
                              [told = told] { return std::make_unique<ForgetfulProvider>(told); });
        state().provider_registry = registry;
        // The parent starts with both capabilities and both defaults, so that a child has
        // something to take over.
        auto parent = connection("p", {"llm", "tts"});
        parent["display_name"] = "OpenAI";
        create(parent);
        create(connection("other", {"llm"}));
    }

    std::shared_ptr<Guarded<std::vector<std::string>>> told =
        std::make_shared<Guarded<std::vector<std::string>>>("Told");

    // Returns the result unopened, since some tests expect a refusal.
    Result<Json> add_child(std::string_view parent, std::string_view preset) {
        return app.call("create_child_connection",
                        {{"parentId", parent}, {"request", {{"preset_id", preset}}}});
    }
};

TEST_F(ChildConnections, AChildTakesOverItsCapabilitiesBehindItsParent) {
    ASSERT_EQ(routing("tts"), "p");
    const auto child = add_child("p", "tts").value();
    // The name is made of the parent's display name and the translated label of the preset.
    EXPECT_EQ(child["display_name"], "OpenAI — Text to Speech Model");
    EXPECT_EQ(child["parent_id"], "p");
    EXPECT_EQ(child["default_for"], Json::array({"tts"}));
    const auto id = child["connection_id"].get<std::string>();
    // The child goes directly behind its parent and not to the end, after `other`.
    EXPECT_EQ(ids(), (std::vector<std::string>{"p", id, "other"}));
    EXPECT_EQ(routing("tts"), id);
    // The parent loses the capability itself and not just the default, so `tts` is now served by
    // the child.
    EXPECT_EQ(stored("p").capabilities, std::vector{Capability::llm});
    EXPECT_EQ(stored("p").default_for, std::vector{Capability::llm});

    // A sibling of higher priority takes the default; the next child sits behind both.
    const auto better = add_child("p", "tts_hd").value();
    EXPECT_EQ(routing("tts"), better["connection_id"].get<std::string>());
    EXPECT_TRUE(stored(id).default_for.empty());
    // The order is now parent, first child, second child, `other`: a new child goes behind its
    // siblings.
    EXPECT_EQ(ids()[2], better["connection_id"].get<std::string>());

    const auto audio = add_child("p", "audio").value();
    // The preset names neither a mode nor a prompt, so both are filled in while the child is
    // created.
    EXPECT_EQ(audio["audio_mode"], "transcribe");
    EXPECT_EQ(audio["system_prompt"], translate("prompt.audio_instruct"));
}

TEST_F(ChildConnections, DeletingAChildLeavesItsParentAndTellsTheProvider) {
    const auto child = add_child("p", "tts").value()["connection_id"].get<std::string>();
    app.ok("delete_connection", {{"connectionId", child}});
    EXPECT_EQ(ids(), (std::vector<std::string>{"p", "other"}));
    // The provider hears of the deletion by id; the child had no token address, hence the dash.
    EXPECT_EQ(told->copy(), std::vector<std::string>{child + " -"});
    // The capability does not return to the parent when the child goes, so nobody can hold this
    // default.
    EXPECT_EQ(routing("tts"), std::nullopt);
}

TEST_F(ChildConnections, ADefaultThatTheParentGivesUpGoesToWhoeverHasTheCapability) {
    ASSERT_EQ(routing("tts"), "p");
    // This preset does not ask for the default. The child gets it all the same, because the parent
    // gives up `tts` and the child is the one left that has it.
    const auto added = add_child("p", "tts_quiet");
    ASSERT_OK(added);
    const auto& child = *added;
    EXPECT_EQ(routing("tts"), child["connection_id"].get<std::string>());
    EXPECT_EQ(stored(child["connection_id"].get<std::string>()).default_for, std::vector{Capability::tts});
    EXPECT_EQ(routing("llm"), "p");
}

TEST_F(ChildConnections, RefusesWhatCannotBeAChild) {
    const auto child = add_child("p", "tts").value()["connection_id"].get<std::string>();
    // The third row is wrong twice, a child as parent and an unknown preset. The error is about
    // the parent, so that is checked before the preset is looked up.
    for (const auto& [parent, preset, error] : {
             std::tuple{std::string("p"), "tts", "A child connection for this capability already exists"},
             {"nobody", "tts", "Parent connection not found"},
             {child, "unknown", "Cannot create children of child connections"},
             {"p", "unknown", "Child preset not found"},
         })
        EXPECT_EQ(error_of(add_child(parent, preset)), error) << preset;
    // The connection itself can be created with a provider that the registry lacks; the error
    // comes when its presets are needed.
    create(connection("alien", {"llm"}, "nowhere"));
    EXPECT_EQ(error_of(add_child("alien", "tts")), "Unknown provider: nowhere");
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

/// The voice list of an account, as the service gives it: only to a caller with the account's key.
struct VoiceHost {
    LoopbackServer<> server;
    // Atomic because the server answers on a thread of its own while the test reads the count.
    std::atomic<int> refused = 0;
    VoiceHost() {
        // The handler keeps `this`, so the object must stay where it was built. The route is set
        // before the server starts.
        server.server().Get("/v2/voices", [this](const httplib::Request& request,
                                                 httplib::Response& response) {
            if (request.get_header_value("xi-api-key") != "xi-key") {
                ++refused;
                response.status = 401;
                response.set_content(R"({"detail":{"status":"invalid_api_key","message":"Invalid API key"}})",
                                     "application/json");
                return;
            }
            // The premade voice comes first, so picking simply the first one would give `stock`
            // and fail the test.
            response.set_content(
                R"({"voices":[{"voice_id":"stock","category":"premade"},{"voice_id":"mine"}]})",
                "application/json");
        });
        server.start();
    }
};

// Tells three cases apart: a voice id, nothing when the action is enabled but has no voice yet,
// and a marker text when it is missing, disabled or not for speech. Without the marker, a disabled
// action would look like one that waits for its voice.
std::optional<std::string> voice_of(TestApp& app, std::string_view action_id) {
    const auto service = app.state().action_catalog->lock();
    const auto* const speech = find_action(service->actions(), action_id);
    if (!speech || !speech->enabled || !speech->audio_gen_config) return "<not a speech action>";
    return speech->audio_gen_config->voice_id;
}

TEST(DefaultVoice, SpeechActionsThatANewConnectionEnablesGetTheAccountsOwnVoice) {
    VoiceHost voices;
    // The pages create the connection first and save its key afterwards.
    TestApp app;
    auto record = connection("eleven", {"tts"}, "elevenlabs");
    record["endpoint_url"] = voices.server.url();
    app.ok("create_connection", {{"connection", record}});
    // The action is enabled already but has no voice, as the account cannot be asked without the
    // key.
    EXPECT_EQ(voice_of(app, "default_tts"), std::nullopt);
    app.ok("save_connection_secret", {{"connectionId", "eleven"}, {"payload", {{"secret", "xi-key"}}}});
    // Saving the key starts the lookup, and the voice may arrive after the command has answered,
    // so this waits for it.
    EXPECT_TRUE(eventually([&] { return voice_of(app, "default_tts") == "mine"; }))
        << *voice_of(app, "default_tts");
    EXPECT_EQ(voices.refused, 0) << "nothing is asked without the key";

    // A key that came first, as from an import, serves at once.
    VoiceHost again;
    TestApp imported;
    ASSERT_OK(imported.credentials->write("Brindlewharf", "eleven::api_key", "xi-key"));
    record["endpoint_url"] = again.server.url();
    imported.ok("create_connection", {{"connection", record}});
    // Checked without waiting: with the key already stored, the voice is in place when the create
    // command answers.
    EXPECT_EQ(voice_of(imported, "default_tts"), "mine");
    EXPECT_EQ(again.refused, 0);
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

TEST(SaveTextToFile, WritesWhereTheUserChoseAndNothingWhenTheyCancel) {
    TestApp app;
    const Json arguments{{"content", "[{\"id\":\"p\"}]"}, {"defaultName", "prompts.json"}};
    // No answer has been set for the dialog, so this is a cancel. It gives an empty path and is
    // not an error.
    EXPECT_EQ(app.ok("save_text_to_file", arguments), "");
    // The filter follows from the ending of the suggested name, as the arguments carry no file
    // type.
    EXPECT_EQ(app.dialogs->asked(), "prompts.json (JSON .json)");

    const auto chosen = app.home / "exports/prompts.json";
    // The folder has to exist beforehand. The command does not create it, which the last case
    // shows with a missing one.
    std::filesystem::create_directories(chosen.parent_path());
    app.dialogs->answer_with(chosen);
    EXPECT_EQ(app.ok("save_text_to_file", arguments), to_text(chosen));
    EXPECT_EQ(app.home.read("exports/prompts.json"), "[{\"id\":\"p\"}]");

    app.dialogs->answer_with(app.home / "missing/folder/prompts.json");
    EXPECT_THAT(error_of(app.call("save_text_to_file", arguments)),
                testing::StartsWith("Failed to write file: "));
}

}  // namespace
}  // namespace bw
