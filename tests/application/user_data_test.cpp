#include "application/user_data/user_data.h"

#include "application/user_data/data_bundle.h"
#include "base/file_io.h"
#include "base/json_codec.h"
#include "config/settings.h"
#include "domain/connection.h"
#include "fakes/fake_credentials.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_shell.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/secrets/secret_store.h"
#include "locale/translate.h"
#include "support/app/test_app.h"
#include "support/footprint.h"

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

namespace bw {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view secret = "sk-live-0123456789abcdef";

/// A home with a connection and its key, an edited action that uses it, a deleted built-in and a prompt.
void furnish(TestApp& app) {
    auto& state = app.state();
    ConnectionDefinition connection;
    connection.connection_id = "conn-main";
    connection.display_name = "Main";
    connection.provider_id = "openai";
    state.connection_catalog->lock()->connections().push_back(connection);
    ASSERT_OK(state.secret_store->lock()->store_secret("conn-main", api_key_secret, secret));
    {
        const auto actions = state.action_catalog->lock();
        auto& list = actions->actions();
        ASSERT_GE(list.size(), 2U);
        list[0].name = "My renamed action";
        list[0].llm_connection_id = "conn-main";
        actions->content.deleted_default_ids.push_back(list[1].id);
        list.erase(list.begin() + 1);
        ASSERT_OK(actions->save());
    }
    ASSERT_OK(state.user_prompt_catalog->lock()->replace_user_prompts(
        {{.id = "p1", .label = "Shorter", .prompt_text = "Make it shorter", .is_default = false}}));
}

TEST(UserData, ExportImportedIntoAFreshHomeBringsBackActionsAndPromptsAfterABackup) {
    TestApp source;
    furnish(source);
    const auto text = source.ok("export_data_bundle").get<std::string>();
    EXPECT_EQ(text.find(secret), std::string::npos) << "a bundle holds no secret";
    const auto exported = source.state().action_catalog->lock()->content;

    TestApp fresh;
    fresh.state();
    const auto before = fresh.read_data("actions.json");
    const auto file = fresh.home.path() / "bundle.json";
    ASSERT_OK(write_file(file, text));
    fresh.dialogs->answer_with(file);
    const auto result = fresh.ok("import_data_bundle");

    EXPECT_EQ(result["actions_imported"], exported.actions.size());
    EXPECT_EQ(result["user_prompts_imported"], 1);
    EXPECT_EQ(result["connection_ids_cleared"], 1) << "this home has no such connection";
    EXPECT_EQ(read_file(result["backup_path"].get<std::string>(), no_size_limit).value_or(""), before);

    const auto imported = fresh.state().action_catalog->lock()->content;
    ASSERT_EQ(imported.actions.size(), exported.actions.size());
    EXPECT_EQ(imported.actions[0].name, "My renamed action");
    EXPECT_FALSE(imported.actions[0].llm_connection_id);
    EXPECT_EQ(imported.deleted_default_ids, exported.deleted_default_ids);
    const auto prompts = fresh.state().user_prompt_catalog->lock()->content.prompts;
    EXPECT_TRUE(std::ranges::any_of(prompts, [](const auto& prompt) { return prompt.id == "p1"; }));
    EXPECT_FALSE(fresh.shell->emitted("refresh").empty());

    fresh.stop();
    EXPECT_EQ(fresh.state().action_catalog->lock()->content.actions[0].name, "My renamed action") << "saved";
}

TEST(UserData, BrokenOrForeignFileIsRefusedAndChangesNothing) {
    TestApp app;
    app.state();
    const auto actions = app.read_data("actions.json");
    const auto prompts = app.read_data("user_prompts.json");
    Json list = Json::array();
    const auto model = to_json_value(app.state().action_catalog->lock()->actions().front());
    for (int i = 0; i <= static_cast<int>(max_actions); ++i) {
        list.push_back(model);
        list.back()["id"] = fmt::format("imported-{}", i);
    }
    const auto many = dump_json(Json{{"actions", Json{{"actions", list}}}});
    const auto invalid = translate("error.invalid_data_format");
    for (const auto& [content, error] : {
             std::pair<std::string, std::string>{"{\"actions\": {\"actions\": [", invalid},
             {"\xff\xfe not text", translate("error.file.read_failed")},
             {R"({"export_version": 0})", invalid},
             {R"({"actions": {"actions": []}})", invalid},
             {R"({"actions": "everything"})", invalid},
             {R"({"theme": "dark", "hotkeys": {}} trailing)", invalid},
             {R"([1, "", "", null, null, null, null, null, "ninth"])", invalid},
             {R"({"user_prompts": {"prompts": [{"id": "p"}]}})", invalid},
             {many, translate("error.max_actions_reached")},
         }) {
        const auto file = app.home.path() / "foreign.json";
        ASSERT_OK(write_file(file, content));
        app.dialogs->answer_with(file);
        const auto answer = app.call("import_data_bundle");
        ASSERT_FALSE(answer) << content.substr(0, 40);
        EXPECT_TRUE(answer.error().starts_with(error)) << answer.error() << " for " << content.substr(0, 40);
    }
    EXPECT_EQ(app.read_data("actions.json"), actions);
    EXPECT_EQ(app.read_data("user_prompts.json"), prompts);
    EXPECT_FALSE(fs::exists(app.state().data_dir / "backups"));
    EXPECT_TRUE(app.shell->emitted("refresh").empty());

    app.dialogs->answer_with(std::nullopt);
    EXPECT_EQ(
        dump_json(app.ok("import_data_bundle")),
        R"({"actions_imported":0,"user_prompts_imported":0,"backup_path":"","connection_ids_cleared":0,)"
        R"("chains_cleared":0,"repeated_ids_dropped":0,"bindings_cleared":0})");
}

TEST(UserData, AnImportedCatalogIsRepairedAsAStartWouldBeforeItIsStored) {
    TestApp app;
    const auto model = to_json_value(app.state().action_catalog->lock()->actions().front());
    Json list = Json::array();
    for (const auto& [id, hotkey] : {std::pair{"mine", "<ctrl>+<alt>+1"},
                                     {"mine", "<ctrl>+<alt>+2"},
                                     {"other", "<ctrl>+<alt>+1"},
                                     {"library-taker", "<ctrl>+<shift>+<alt>+l"},
                                     {"plain-taker", "<ctrl>+<shift>+<alt>+p"}}) {
        list.push_back(model);
        list.back()["id"] = id;
        list.back()["direct_hotkey"] = hotkey;
        list.back()["mouse_trigger"] = nullptr;
    }
    const auto file = app.home.path() / "bundle.json";
    ASSERT_OK(write_file(file, dump_json(Json{{"actions", {{"catalog_version", 1}, {"actions", list}}}})));
    app.dialogs->answer_with(file);
    const auto result = app.ok("import_data_bundle");
    EXPECT_EQ(result["repeated_ids_dropped"], 1);
    // Both of the shared key, the prompt library's, and the key that a returning built-in action brings.
    EXPECT_EQ(result["bindings_cleared"], 5);

    app.stop();
    const auto stored = Json::parse(app.read_data("actions.json"))["actions"];
    std::set<std::string> ids, keys;
    for (const auto& action : stored) {
        EXPECT_TRUE(ids.insert(action["id"].get<std::string>()).second) << action["id"];
        if (action["direct_hotkey"].is_string()) {
            EXPECT_TRUE(keys.insert(action["direct_hotkey"].get<std::string>()).second) << action["id"];
        }
    }
    EXPECT_FALSE(keys.contains("<ctrl>+<shift>+<alt>+l")) << "the prompt library keeps its key";
    EXPECT_TRUE(ids.contains("paste_plain"));
}

TEST(UserData, AnImportThatCannotBeStoredIsRefusedAndChangesNothing) {
    TestApp app;
    const auto before = app.state().action_catalog->lock()->content;
    auto action = to_json_value(before.actions.front());
    action["id"] = "mine";
    const auto file = app.home.path() / "bundle.json";
    ASSERT_OK(write_file(file, dump_json(Json{{"actions", {{"catalog_version", 1}, {"actions", {action}}}},
                                              {"user_prompts",
                                               {{"prompts",
                                                 {{{"id", "p1"},
                                                   {"label", "Shorter"},
                                                   {"prompt_text", "Make it shorter"},
                                                   {"is_default", false}}}}}}})));
    fs::create_directories(app.state().data_dir / "actions.json.tmp" / "in-the-way");
    app.dialogs->answer_with(file);
    EXPECT_FALSE(app.call("import_data_bundle"));
    EXPECT_EQ(app.state().action_catalog->lock()->content, before);
    const auto prompts = app.state().user_prompt_catalog->lock()->content.prompts;
    EXPECT_TRUE(std::ranges::none_of(prompts, [](const auto& prompt) { return prompt.id == "p1"; }));
}

TEST(UserData, AHugeBundleIsRefusedAtOnce) {
    TestApp app;
    app.state();
    const auto actions = app.read_data("actions.json");
    const auto file = sparse_file(app.home.path() / "huge.json", 400ULL << 20);
    app.dialogs->answer_with(file);
    Result<Json> answer;
    const auto cost = footprint_of([&] { answer = app.call("import_data_bundle"); });
    std::filesystem::remove(file);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(),
              translate("error.file.read_failed") + ": file is too large (400.0 MB, max 32.0 MB)");
    EXPECT_LT(cost.time, std::chrono::seconds(1));
    EXPECT_LT(cost.touched_bytes, 100U << 20);
    EXPECT_EQ(app.read_data("actions.json"), actions);
}

TEST(UserData, BundleReadsBackWhatItWrote) {
    TestApp app;
    const auto bundle = read_data_bundle(app.ok("export_data_bundle").get<std::string>());
    ASSERT_OK(bundle);
    EXPECT_EQ(bundle->export_version, 1);
    EXPECT_EQ(bundle->actions, app.state().action_catalog->lock()->content);
    ASSERT_TRUE(bundle->settings && bundle->settings->is_object());
    for (const char* key : {"connections", "curated_stt_languages", "routing_defaults"})
        EXPECT_FALSE(bundle->settings->contains(key)) << key;
    EXPECT_TRUE(bundle->connections->is_array());
    EXPECT_THAT(write_data_bundle(DataBundle{}), testing::HasSubstr("\"actions\": null"));
}

TEST(UserData, DeletionLeavesNothingOfOursAndTouchesNothingElse) {
    TestApp app;
    furnish(app);
    const auto& home = app.home.path();
    const auto data = app.state().data_dir;
    const auto outside = home / "Documents";
    fs::create_directories(outside / "folder");
    ASSERT_OK(write_file(outside / "notes.txt", "mine"));
    ASSERT_OK(write_file(outside / "folder" / "kept.txt", "mine too"));
    fs::create_symlink(outside / "notes.txt", data / "linked-file");
    fs::create_directory_symlink(outside / "folder", data / "linked-folder");
    fs::create_symlink(home / "gone", data / "broken-link");
    fs::create_directories(data / "backups" / "old");
    ASSERT_OK(write_file(data / "app.log", "the open log"));
    for (const auto& folder :
         {home / "Roaming" / "Brindlewharf", home / "Local" / "com.corvenmoor.ai" / "EBWebView"}) {
        fs::create_directories(folder);
        ASSERT_OK(write_file(folder / "state", "x"));
    }

    bool log_closed = false;
    app.state().close_log_file = [&] { log_closed = true; };

    ASSERT_OK(app.call("delete_all_user_data"));
    EXPECT_TRUE(log_closed) << "the log's file closes before it goes";
    EXPECT_FALSE(app.shell->exit_code()) << "the page hears the answer first";

    EXPECT_TRUE(fs::is_empty(data));
    EXPECT_FALSE(fs::exists(home / "Roaming" / "Brindlewharf"));
    EXPECT_FALSE(fs::exists(home / "Local" / "com.corvenmoor.ai"));
    EXPECT_TRUE(app.credentials->entries().empty());
    EXPECT_EQ(read_file(outside / "notes.txt", no_size_limit).value_or(""), "mine");
    EXPECT_EQ(read_file(outside / "folder" / "kept.txt", no_size_limit).value_or(""), "mine too");
    EXPECT_TRUE(app.state().settings->lock()->read_only);
    // What the program still holds stays in memory.
    (void)app.state().action_catalog->lock()->save();
    (void)app.call("restore_default_actions");
    EXPECT_FALSE(app.state().secret_store->lock()->store_secret("conn-main", api_key_secret, secret));
    EXPECT_TRUE(fs::is_empty(data));
    EXPECT_TRUE(app.credentials->entries().empty());
    for (int waited = 0; waited < 100 && !app.shell->exit_code(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(app.shell->exit_code(), 0) << "the program ends rather than save its state again";
}

TEST(UserData, DeletionThatLeavesASecretBehindFails) {
    TestApp app;
    furnish(app);
    app.credentials->set_unreachable(true);
    ASSERT_OK(write_file(app.state().data_dir / "extra.json", "{}"));
    const auto answer = app.call("delete_all_user_data");
    app.credentials->set_unreachable(false);
    // The store cannot be asked, so the secret may still be there: the user must hear of it.
    EXPECT_FALSE(fs::exists(app.state().data_dir / "extra.json")) << "the other steps still ran";
    EXPECT_FALSE(app.shell->exit_code());
    EXPECT_FALSE(app.credentials->entries().empty());
    EXPECT_FALSE(answer) << "an unreachable store cannot confirm the deletion";

    // Nothing is saved once a deletion has begun, also by what writes past the file layer.
    (void)app.call("restore_default_actions");
    const auto bundle = app.home.path() / "bundle.json";
    ASSERT_OK(write_file(bundle, app.ok("export_data_bundle").get<std::string>()));
    app.dialogs->answer_with(bundle);
    EXPECT_FALSE(app.call("import_data_bundle"));
    EXPECT_FALSE(app.call("whisper_download_model", {{"variant", "base"}}));
    EXPECT_TRUE(fs::is_empty(app.state().data_dir));
}

}  // namespace
}  // namespace bw
