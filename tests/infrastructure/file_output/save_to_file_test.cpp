/*
 * Checks how the content of the clipboard is saved as files: how a name is built from a template,
 * numbered when taken, shortened when too long and refused when it leads out of the folder. Saver
 * joins a fake clipboard and fake images to a temporary folder that serves both as data folder and
 * as target. A test first puts content on the fake clipboard and adjusts the config, then saves
 * and reads the files back from disk. The last tests check that a hopeless or stopped save ends
 * promptly, and how history media is decoded.
 */
#include "infrastructure/file_output/save_to_file.h"

#include "base/tasks.h"
#include "base/text.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_images.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace bw {
namespace {

// Members are initialised in the order they are declared, and the later ones are built from the
// earlier ones, so home, clipboard, handle and images must stay above output and config.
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
    // The same text is saved three times. The first file takes the plain name, and later ones
    // count up from _1.
    for (const char* expected : {"Meeting_notes.txt", "Meeting_notes_1.txt", "Meeting_notes_2.txt"}) {
        const auto saved = save_clipboard_to_file(saver.output, saver.config, std::nullopt, "Save");
        ASSERT_OK(saved);
        EXPECT_EQ(to_path(*saved).filename(), expected);
        EXPECT_EQ(read_file(to_path(*saved), no_size_limit).value(), "Meeting notes");
    }
}

TEST(SaveToFile, RendersTemplatesAndCountsTheSequence) {
    Saver saver;
    // The rows share one folder, so the sequence carries on from row to row. Characters that do
    // not suit a name become underscores, as in "a.b c", and the underscores left at the end by an
    // empty {text} are trimmed, which leaves "x".
    for (const auto& [pattern, text, custom, expected] :
         {std::tuple{"{seq}", "", std::optional<std::string>(), "00001"},
          {"{seq}", "", std::nullopt, "00002"},
          {"{name}__{text}", "", std::nullopt, "x"},
          {"{text} {name}", "a.b c", std::nullopt, "a_b_c x"},
          {"{custom}_{name}", "", std::optional<std::string>("ü/ü"), "ü_ü_x"}}) {
        FileNameTemplate params{.pattern = pattern, .name = "x", .text = text, .custom_text = custom};
        EXPECT_EQ(render_file_name_template(params, saver.home.path(), {}), expected) << pattern;
    }
    // Only two of the five patterns contain {seq}, yet the stored number is 5: each rendering
    // counts, whether or not it shows the number.
    EXPECT_EQ(read_file(saver.home.path() / "save_file_seq.txt", no_size_limit).value(), "5");
    // Nothing left falls back to the prefix and the time.
    EXPECT_TRUE(
        render_file_name_template({.pattern = "{custom}"}, saver.home.path(), {}).starts_with("clipboard_"));
}

TEST(SaveToFile, RefusesNamesAndFoldersThatLeadElsewhere) {
    Saver saver;
    saver.clipboard->copy_by_user({.text = "payload"});
    // A separator in the template is refused outright, even in "a/b", which would stay inside the
    // folder. The error names no path.
    for (const char* pattern : {"../escape", "/etc/{text}", "a/b"}) {
        saver.config.filename_template = pattern;
        const auto saved = save_clipboard_to_file(saver.output, saver.config, std::nullopt, "n");
        ASSERT_FALSE(saved) << pattern;
        EXPECT_EQ(saved.error(), "Failed to save file") << pattern;
    }
    saver.config.filename_template = "{text}";
    // A configured folder that does not exist is an error. The folder in the third argument, which
    // does exist, does not take its place.
    saver.config.folder_path = to_text(saver.home.path() / "missing");
    EXPECT_EQ(save_clipboard_to_file(saver.output, saver.config, to_text(saver.home.path()), "n").error(),
              "Save folder not configured");
    // Text made of blanks counts as empty.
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
    // The result lists one path per line in clipboard order. README has no extension and gets
    // .bin.
    EXPECT_EQ(*saved,
              fmt::format("{}\n{}", to_text(saver.home / "notes.md"), to_text(saver.home / "README.bin")));
    EXPECT_EQ(read_file(saver.home / "README.bin", no_size_limit).value(), "b");
}

TEST(SaveToFile, ShortensANameTooLongForTheFileSystem) {
    Saver saver;
    std::string cjk;
    for (int i = 0; i < 100; ++i) cjk += "\u8bb0";  // three bytes each, so 300 for the text alone
    saver.config.filename_template = "{text}_{name}_{seq}";
    // The limit in characters lets all 300 bytes of the text through, so the limit in bytes has to
    // do the shortening.
    saver.config.filename_text_max_chars = 100;
    saver.clipboard->copy_by_user({.text = cjk});
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
        // The name alone would also be too long, so shortening the text is not enough.
        const auto saved =
            save_clipboard_to_file(saver.output, saver.config, std::nullopt, std::string(300, 'n'));
        ASSERT_OK(saved);
        EXPECT_EQ(read_file(to_path(*saved), no_size_limit).value(), cjk);
        names.push_back(to_text(to_path(*saved).filename()));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    for (const auto& name : names) {
        EXPECT_LE(name.size(), max_file_name_bytes) << name;
        // Cutting in the middle of a three-byte character would give invalid UTF-8, and cutting at
        // the very end would lose the extension.
        EXPECT_TRUE(name.ends_with(".txt") && is_valid_utf8(name)) << name;
    }
    // The same stem twice: the second keeps its number, and the stem gives way for it.
    const TempDir folder;
    // numbered_file_name gives the expected names, with 0 standing for no number, so the test does
    // not depend on where exactly the stem is cut.
    EXPECT_EQ(write_new_file(folder.path(), cjk + cjk, "txt", "a")->filename(),
              to_path(numbered_file_name(cjk + cjk, 0, "txt")));
    EXPECT_EQ(write_new_file(folder.path(), cjk + cjk, "txt", "b")->filename(),
              to_path(numbered_file_name(cjk + cjk, 1, "txt")));
    EXPECT_TRUE(numbered_file_name(cjk, 1, "txt").ends_with("\u8bb0_1.txt"));
    // An extension that is too long by itself leaves no room for a stem, and the empty result says
    // that no name is possible.
    EXPECT_EQ(numbered_file_name("a", 0, std::string(300, 'x')), "");
}

TEST(SaveToFile, EndsAtOnceOnAFolderThatCannotTakeTheFile) {
    Saver saver;
    // A plain file stands where the folder should be, so each new name would fail in the same way.
    // The save must not treat this as a name already taken and go on counting.
    const auto not_a_folder = saver.home.write("plain", "x");
    const auto started = std::chrono::steady_clock::now();
    const auto written = write_new_file(not_a_folder, "name", "txt", "bytes");
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().starts_with("Failed to save file: ")) << written.error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

    // A save that its task was asked to stop ends instead of trying name after name.
    Tasks tasks;
    std::promise<Result<Path>> outcome;
    // The task waits until it sees the stop request and writes only then, so write_new_file is
    // sure to start in a stopped task whatever the timing.
    auto stop = tasks.spawn("save", [&] {
        while (!this_task::stop_requested()) this_task::sleep(std::chrono::milliseconds(1));
        outcome.set_value(write_new_file(saver.home.path(), "stopped", "txt", "bytes"));
    });
    stop.request_stop();
    // Waits for the task to hand over its result, so the checks below run after the write has
    // ended.
    const auto stopped = outcome.get_future().get();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), "Failed to save file: stopped");
}

TEST(SaveToFile, DecodesHistoryMediaInEitherBase64Alphabet) {
    // The characters +, / and 8 stand for 62, 63 and 60, or 111110 111111 111100 in bits. The
    // first sixteen bits are the bytes fb and ff, and the = marks the missing third byte.
    EXPECT_EQ(decode_history_media("+/8=").value(), "\xfb\xff");
    // The URL-safe alphabet writes - and _ for the same two values.
    EXPECT_EQ(decode_history_media("-_8=").value(), "\xfb\xff");
    EXPECT_EQ(decode_history_media("not base64!").error(), "Base64 decode failed: invalid Base64 text");
}

}  // namespace
}  // namespace bw
