#include "infrastructure/file_output/save_to_file.h"

#include "fakes/fake_clipboard.h"
#include "fakes/fake_images.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

struct Saver {
    TempDir home;
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    ClipboardHandle handle{clipboard};
    FakeImages images;
    FileOutput output{.clipboard = handle, .images = images, .now = {}, .data_dir = home.path()};
    SaveFileConfig config{.save_mode = SaveMode::auto_folder, .folder_path = to_text(home.path())};
};

TEST(SaveToFile, SavesUnderAFreshNameAndNeverOverwrites) {
    Saver saver;
    saver.config.filename_template = "{text}";
    saver.clipboard->copy_by_user({.text = "Meeting notes"});
    for (const char* expected : {"Meeting_notes.txt", "Meeting_notes_1.txt", "Meeting_notes_2.txt"}) {
        const auto saved = save_clipboard_to_file(saver.output, saver.config, std::nullopt, "Save");
        ASSERT_OK(saved);
        EXPECT_EQ(to_path(*saved).filename(), expected);
        EXPECT_EQ(read_file(to_path(*saved)).value(), "Meeting notes");
    }
}

TEST(SaveToFile, RendersTemplatesAndCountsTheSequence) {
    Saver saver;
    for (const auto& [pattern, text, custom, expected] :
         {std::tuple{"{seq}", "", std::optional<std::string>(), "00001"},
          {"{seq}", "", std::nullopt, "00002"},
          {"{name}__{text}", "", std::nullopt, "x"},
          {"{text} {name}", "a.b c", std::nullopt, "a_b_c x"},
          {"{custom}_{name}", "", std::optional<std::string>("ü/ü"), "ü_ü_x"}}) {
        FileNameTemplate params{.pattern = pattern, .name = "x", .text = text, .custom_text = custom};
        EXPECT_EQ(render_file_name_template(params, saver.home.path(), {}), expected) << pattern;
    }
    EXPECT_EQ(read_file(saver.home.path() / "save_file_seq.txt").value(), "5");
    // Nothing left falls back to the prefix and the time.
    EXPECT_TRUE(
        render_file_name_template({.pattern = "{custom}"}, saver.home.path(), {}).starts_with("clipboard_"));
}

TEST(SaveToFile, RefusesNamesAndFoldersThatLeadElsewhere) {
    Saver saver;
    saver.clipboard->copy_by_user({.text = "payload"});
    for (const char* pattern : {"../escape", "/etc/{text}", "a/b"}) {
        saver.config.filename_template = pattern;
        const auto saved = save_clipboard_to_file(saver.output, saver.config, std::nullopt, "n");
        ASSERT_FALSE(saved) << pattern;
        EXPECT_EQ(saved.error(), "Failed to save file") << pattern;
    }
    saver.config.filename_template = "{text}";
    saver.config.folder_path = to_text(saver.home.path() / "missing");
    EXPECT_EQ(save_clipboard_to_file(saver.output, saver.config, to_text(saver.home.path()), "n").error(),
              "Save folder not configured");
    saver.clipboard->copy_by_user({.text = "   "});
    saver.config.folder_path.reset();
    EXPECT_EQ(save_clipboard_to_file(saver.output, saver.config, to_text(saver.home.path()), "n").error(),
              "Clipboard is empty");
}

TEST(SaveToFile, CopiesFileListsIntoTheFolder) {
    Saver saver;
    const auto source = saver.home / "in";
    ASSERT_OK(create_folders(source));
    ASSERT_OK(write_file(source / "notes.md", "a"));
    ASSERT_OK(write_file(source / "README", "b"));
    saver.clipboard->copy_by_user({.files = {to_text(source / "notes.md"), to_text(source / "README")}});
    const auto saved = save_clipboard_to_file(saver.output, saver.config, std::nullopt, "n");
    ASSERT_OK(saved);
    EXPECT_EQ(*saved,
              fmt::format("{}\n{}", to_text(saver.home / "notes.md"), to_text(saver.home / "README.bin")));
    EXPECT_EQ(read_file(saver.home / "README.bin").value(), "b");
}

TEST(SaveToFile, DecodesHistoryMediaInEitherBase64Alphabet) {
    EXPECT_EQ(decode_history_media("+/8=").value(), "\xfb\xff");
    EXPECT_EQ(decode_history_media("-_8=").value(), "\xfb\xff");
    EXPECT_EQ(decode_history_media("not base64!").error(), "Base64 decode failed: invalid Base64 text");
}

}  // namespace
}  // namespace bw
