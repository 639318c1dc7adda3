/*
 * Checks the commands that read, write and paste through the clipboard, and those that set global
 * hotkeys. The clipboard, keystrokes and input hooks are fakes, so a test plays the user by
 * copying, holding modifiers or pressing keys, and then looks at what the program did. Clipboard
 * previews depend on the monitor having seen a copy, so these tests run its check by hand before
 * asking. Hotkey tests must first wait until the hook is running, and triggers arrive later, so
 * they are polled for.
 */
#include "base/crypto.h"
#include "config/settings.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_input_hooks.h"
#include "fakes/fake_keystrokes.h"
#include "infrastructure/clipboard/clipboard_monitor.h"
#include "infrastructure/history/history_store.h"
#include "infrastructure/hotkeys/hotkey_service.h"
#include "support/app/test_app.h"
#include "support/captured_log.h"
#include "support/footprint.h"
#include "support/office_package.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// Builds what the fake clipboard side accepts as a picture: the PNG signature, both sizes as four
// raw bytes each, then four bytes for each pixel. A 2 by 1 picture thus ends in 2 * 1 * 4 = 8
// pixel bytes. It has no PNG chunks, so a real decoder would not read it.
std::string fake_png(std::uint32_t width, std::uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n");
    bytes.append(reinterpret_cast<const char*>(&width), 4);
    bytes.append(reinterpret_cast<const char*>(&height), 4);
    return bytes + std::string(std::size_t{width} * height * 4, '\x7f');
}

TEST(ClipboardCommands, AFullClearReadsEmptyOnceTheMonitorSawIt) {
    TestApp app;
    app.clipboard->copy_by_user({.text = "before"});
    ASSERT_OK(app.call("full_clear_clipboard"));
    // The preview comes from what the monitor last saw, so without this check the clearing would
    // not show yet.
    app.state().clipboard_monitor->lock()->check_now();
    EXPECT_EQ(app.ok("get_clipboard_preview"), Json::parse(R"({"content_type":"empty"})"));

    app.clipboard->copy_by_user({.text = std::string(401, 'a')});
    app.state().clipboard_monitor->lock()->check_now();
    const auto preview = app.ok("get_clipboard_preview");
    EXPECT_EQ(preview["char_count"], 401);
    EXPECT_EQ(preview["full_text"].get<std::string>().size(), 401U);
}

TEST(ClipboardCommands, ACopiedOfficeFileBuiltToSwellShowsAsItsNameAtOnce) {
    TestApp app;
    TempDir folder;
    // Every cell shows one long shared string; one cell at the far right of every row.
    std::string cells;
    // 20 cells in 2000 rows make 40000 references to one string of 1 MiB, about 39 GiB if written
    // out. The limit of 8 MiB is passed within the first row.
    for (int cell = 0; cell < 20; ++cell) cells += R"(<c t="s"><v>0</v></c>)";
    std::string repeated;
    for (int row = 0; row < 2000; ++row) repeated += "<row>" + cells + "</row>";
    std::string far_right;
    // XFD is the last of 16384 columns. Were the gaps filled in, 5000 rows would give 81920000
    // cells, and the limit of 2 million would be passed in row 123.
    for (int row = 1; row <= 5000; ++row)
        far_right += fmt::format(R"(<row><c r="XFD{}"><v>1</v></c></row>)", row);
    const std::pair<Path, const char*> cases[] = {
        {write_office_package(
             folder, "shared.xlsx",
             one_sheet_workbook(repeated, "", fmt::format("<si><t>{}</t></si>", std::string(1U << 20, 'x')))),
         "The document holds more than 8 MiB of text"},
        {write_office_package(folder, "far.xlsx", one_sheet_workbook(far_right)),
         "The spreadsheet holds more than 2 million cells"},
    };
    // Whatever the first check costs stays out of the measurements in the loop.
    app.state().clipboard_monitor->lock()->check_now();
    for (const auto& [path, error] : cases) {
        // Shows that the packed file is tiny, so a limit on the file size alone would not stop it.
        ASSERT_LT(std::filesystem::file_size(path), 16U << 10) << to_text(path);
        app.clipboard->copy_by_user({.files = {to_text(path)}});
        CapturedLog log;
        // The file is read within the check itself, so these bounds cover the whole attempt up to
        // the point where it is given up.
        const auto cost = footprint_of([&] { app.state().clipboard_monitor->lock()->check_now(); });
        EXPECT_LT(cost.time, std::chrono::seconds(1)) << to_text(path);
        EXPECT_LT(cost.touched_bytes, 100U << 20) << to_text(path);
        EXPECT_THAT(log.text(),
                    testing::HasSubstr(fmt::format("[clipboard] Copied Office file not read: {}", error)));
        // As any other copied file, it shows by its name and is no text for the history.
        EXPECT_EQ(app.ok("get_clipboard_preview"),
                  (Json{{"content_type", "files"}, {"preview", to_text(path.filename())}}));
    }
    EXPECT_EQ(app.ok("get_history"), Json::array());

    // A small workbook copied after the refusals is still read, and its text becomes the preview.
    app.clipboard->copy_by_user(
        {.files = {to_text(write_office_package(
             folder, "fine.xlsx",
             one_sheet_workbook(R"(<row><c t="s"><v>0</v></c></row>)", "", "<si><t>Still read</t></si>")))}});
    app.state().clipboard_monitor->lock()->check_now();
    EXPECT_EQ(app.ok("get_clipboard_preview")["preview"], "Data\nStill read");
}

TEST(ClipboardCommands, FilesAreWrittenOnlyWhenEveryOneExists) {
    TestApp app;
    const auto here = to_text(app.home.write("a.txt", "a"));
    const auto missing = to_text(app.home / "missing.txt");
    EXPECT_EQ(error_of(app.call("write_clipboard_files", {{"paths", Json::array()}})), "No files provided");
    EXPECT_EQ(error_of(app.call("write_clipboard_files", {{"paths", {here, missing}}})),
              "File not found: " + missing);
    // One of the two files exists, yet nothing was written: all paths are checked before the
    // clipboard is touched.
    EXPECT_EQ(app.clipboard->writes(), 0);
    ASSERT_OK(app.call("write_clipboard_files", {{"paths", {here}}}));
    EXPECT_EQ(app.clipboard->content().files, std::vector<std::string>{here});
}

TEST(ClipboardCommands, AnImageIsWrittenOrTheCallFails) {
    TestApp app;
    app.clipboard->copy_by_user({.text = "kept"});
    // 70000000 base64 characters decode to 52500000 bytes, and divided by 1048576 that is 50.07,
    // shown as 50.1 MB. The second input fails to decode, while the third decodes well but holds
    // no picture.
    for (const auto& [data, error] :
         {std::pair{std::string(70'000'000, 'A'), "Image too large (50.1 MB, max 50 MB)"},
          {std::string("not base64!"), "Invalid image data"},
          {to_base64("plain text, no picture"), "Invalid image data"}}) {
        EXPECT_EQ(error_of(app.call("write_clipboard_image", {{"imageBase64", data}})), error);
        // A refused image must leave what the user had copied.
        EXPECT_EQ(app.clipboard->text(), "kept");
    }
    ASSERT_OK(app.call("write_clipboard_image", {{"imageBase64", to_base64(fake_png(2, 1))}}));
    const auto image = app.clipboard->content().image;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2U);
    EXPECT_EQ(image->rgba.size(), 8U);
}

TEST(ClipboardCommands, PasteTextPastesAndPutsTheClipboardBack) {
    TestApp app;
    std::vector<std::string> pasted;
    // Records the clipboard at the moment of the paste keystroke. After the command returns, the
    // old content is back and the pasted text can no longer be seen there.
    app.keystrokes->on_paste = [&] { pasted.push_back(app.clipboard->text().value_or("")); };
    app.clipboard->copy_by_user({.files = {"/tmp/report.pdf"}});
    ASSERT_OK(app.call("paste_text", {{"text", "héllo 🌍"}}));
    EXPECT_EQ(pasted, std::vector<std::string>{"héllo 🌍"});
    EXPECT_EQ(app.clipboard->content().files, std::vector<std::string>{"/tmp/report.pdf"});
}

TEST(ClipboardCommands, RepastePastesTheNewestSuccessfulResultOnly) {
    TestApp app;
    std::vector<std::string> pasted;
    app.keystrokes->on_paste = [&] { pasted.push_back(app.clipboard->text().value_or("")); };
    // With an empty history the answer is false and not an error.
    EXPECT_EQ(app.ok("repaste_last_result"), false);

    const auto entry = [](std::string output, HistoryStatus status, HistoryEntryType type) {
        HistoryEntry made;
        made.output_full = std::move(output);
        made.status = status;
        made.entry_type = type;
        return made;
    };
    {
        // The block gives the lock back before the command below looks into the history.
        auto history = app.state().history->lock();
        // Pushed from oldest to newest. Searching back, the clipboard entry, the failure, the
        // empty output and the chain step are all passed over, which leaves the first one.
        history->push(entry("older result", HistoryStatus::success, HistoryEntryType::action_run));
        history->push(entry("a chain step", HistoryStatus::success_chain_step, HistoryEntryType::action_run));
        history->push(entry("", HistoryStatus::success, HistoryEntryType::action_run));
        history->push(entry("failed", HistoryStatus::error, HistoryEntryType::action_run));
        history->push(entry("copied", HistoryStatus::success, HistoryEntryType::clipboard));
    }
    EXPECT_EQ(app.ok("repaste_last_result"), true);
    EXPECT_EQ(pasted, std::vector<std::string>{"older result"});
}

TEST(HotkeyCommands, SuspendingAndRecordingCancelAnswerNull) {
    TestApp app;
    EXPECT_EQ(app.ok("set_hotkeys_suspended", {{"suspended", true}}), nullptr);
    EXPECT_EQ(app.ok("set_recording_cancel_active", {{"active", true}}), nullptr);
    // The string is not converted to a boolean; the error names the argument.
    EXPECT_THAT(error_of(app.call("set_hotkeys_suspended", {{"suspended", "yes"}})),
                testing::HasSubstr("invalid argument `suspended`"));
}

TEST(HotkeyCommands, ANewModeReplacesTheHookAndNewHotkeysTakeEffect) {
    TestApp app;
    app.state().hotkey_service->lock()->start(HotkeyMode::passive);
    ASSERT_TRUE(app.input_hooks->wait_for_runs(1));
    app.ok("patch_settings",
           {{"patch", {{"hotkey_mode", "consume_grab"}, {"chat_hotkey", "<ctrl>+<alt>+k"}}}});
    // A changed mode starts a second hook run. Runs are counted from 0 in the calls below, so 1 is
    // the new one and 0 the old one.
    ASSERT_TRUE(app.input_hooks->wait_for_runs(2));
    EXPECT_TRUE(app.input_hooks->swallowing(1));
    app.input_hooks->hold({.ctrl = true, .alt = true});
    EXPECT_FALSE(app.input_hooks->press('K', 0)) << "the old hook acts no more";
    EXPECT_TRUE(app.input_hooks->press('K', 1));
}

/// A grabbing hook that records which triggers fire.
class ActionHotkeys : public testing::Test {
protected:
    void SetUp() override {
        // Takes the place of the program's own handling of triggers, so a hotkey is recorded and
        // its action does not run. It is set before the service starts, so no trigger can slip
        // past it. A trigger without an id is recorded as `main`.
        app.state().route_trigger = [this](std::optional<std::string> id) {
            fired.lock()->push_back(id.value_or("main"));
        };
        app.state().hotkey_service->lock()->start(HotkeyMode::consume_grab);
        ASSERT_TRUE(app.input_hooks->wait_for_runs(1));
    }
    void TearDown() override { app.state().hotkey_service->lock()->stop(); }

    // Triggers are reported from another task, so this polls. The whole list is compared: a wrong
    // id, or a second one recorded before the match, makes it fail.
    bool fired_only(const std::string& id) {
        return eventually([&] { return fired.copy() == std::vector<std::string>{id}; });
    }

    // Outlives the program's tasks, which may still be reporting a trigger.
    Guarded<std::vector<std::string>> fired{"Fired"};
    // Must stay declared after `fired`: members are destroyed in reverse order, so the program
    // ends before the list it reports to.
    TestApp app;
};

TEST_F(ActionHotkeys, WorkAsSoonAsTheActionIsSaved) {
    app.ok("create_action", {{"action",
                              {{"id", "mine"},
                               {"kind", "user"},
                               {"mode", "ai_transform"},
                               {"name", "Mine"},
                               {"description", ""},
                               {"enabled", true},
                               {"direct_hotkey", "<ctrl>+<alt>+j"}}}});
    app.input_hooks->hold({.ctrl = true, .alt = true});
    // `press` answers whether the hook swallowed the key. True means the hotkey is registered,
    // although the hook was already running when the action was created.
    EXPECT_TRUE(app.input_hooks->press('J'));
    EXPECT_TRUE(fired_only("mine"));
    app.ok("delete_action", {{"actionId", "mine"}});
    EXPECT_FALSE(app.input_hooks->press('J'));
}

TEST_F(ActionHotkeys, OfRestoredBuiltInActionsWorkAtOnce) {
    app.ok("delete_action", {{"actionId", "paste_plain"}});
    app.input_hooks->hold({.ctrl = true, .alt = true, .shift = true});
    EXPECT_FALSE(app.input_hooks->press('P'));
    // Lets the key go up, so that the next press is a new one and not the same key still held.
    app.input_hooks->release('P');
    app.ok("restore_default_actions");
    EXPECT_TRUE(app.input_hooks->press('P'));
    EXPECT_TRUE(fired_only("paste_plain"));
}

}  // namespace
}  // namespace bw
