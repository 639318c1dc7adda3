#include "base/file_io.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_dialogs.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/history/history_store.h"
#include "support/app/test_app.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(FileOutputCommands, SaveAHistoryEntryOrTheClipboardWhereTheUserSays) {
    TestApp app;
    const auto folder = app.home / "saved";
    ASSERT_OK(create_folders(folder));
    app.write_data("settings.json", Json{{"app", {{"default_save_folder", to_text(folder)}}}}.dump());
    auto& state = app.state();
    state.history->lock()->push({.id = "e1", .action_name = "Fix it", .input_preview = "only this"});

    const std::string saved = app.ok("save_history_entry_to_file", {{"entryId", "e1"}, {"useDialog", false}});
    EXPECT_TRUE(to_path(saved).filename().string().starts_with("Fix_it_")) << saved;
    EXPECT_EQ(read_file(to_path(saved), no_size_limit).value(), "only this");
    EXPECT_EQ(app.call("save_history_entry_to_file", {{"entryId", "nope"}, {"useDialog", false}}).error(),
              "History entry not found");
    EXPECT_EQ(app.ok("save_history_entry_to_file", {{"entryId", "e1"}, {"useDialog", true}}), "");
    EXPECT_EQ(app.ok("pick_folder"), "");

    // A save-to-file action from the panel records where it saved.
    state.action_catalog->lock()->actions().push_back(
        {.id = "keep",
         .mode = ActionMode::save_to_file,
         .name = "Keep",
         .enabled = true,
         .save_file_config =
             SaveFileConfig{.save_mode = SaveMode::auto_folder, .filename_template = "{text}"}});
    app.clipboard->copy_by_user({.text = "kept words"});
    const auto result = app.ok("execute_action", {{"actionId", "keep"}, {"request", Json::object()}});
    EXPECT_EQ(result["result"], to_text(folder / "kept_words.txt"));
    EXPECT_EQ(state.history->lock()->recent(1).front().output_full, to_text(folder / "kept_words.txt"));
}

}  // namespace
}  // namespace bw
