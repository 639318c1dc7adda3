/*
 * Checks what the chat input commands answer for attached files, the clipboard and the file
 * dialog. The commands run in a `TestApp` whose clipboard, dialogs and PDF reader are fakes, while
 * the attachments are real files in a temporary folder. A test first fills a fake or a file, then
 * calls the command by name and compares the JSON or error text it answers.
 */
#include "fakes/fake_clipboard.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_pdf_text.h"
#include "support/app/test_app.h"
#include "support/checks.h"

#include <zip.h>

#include <string>

namespace bw {
namespace {

class ChatInputsTest : public testing::Test {
protected:
    Result<Json> prepare(const Path& path) {
        return app.call("prepare_chat_attachment", {{"filePath", to_text(path)}});
    }

    TestApp app;
    TempDir folder;
};

/// A Word document of one paragraph, as Word packs it.
Path write_docx(const TempDir& folder, std::string_view text) {
    const auto path = folder / "letter.docx";
    // `zip_source_buffer` keeps a pointer to these bytes instead of copying them, and `zip_close`
    // reads them when it writes the archive, so the string must stay unchanged until then.
    static std::string document;
    document = fmt::format(
        R"(<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
        R"(<w:body><w:p><w:r><w:t>{}</w:t></w:r></w:p></w:body></w:document>)",
        text);
    int error = 0;
    zip_t* archive = zip_open(to_text(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    zip_source_t* source = zip_source_buffer(archive, document.data(), document.size(), 0);
    EXPECT_GE(zip_file_add(archive, "word/document.xml", source, ZIP_FL_OVERWRITE), 0);
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

TEST_F(ChatInputsTest, EachKindOfFileArrivesInItsOwnForm) {
    // The fake extractor is given the text for exactly these bytes. They are 10 long, which is the
    // `file_size` expected below.
    std::static_pointer_cast<FakePdfText>(app.platform.pdf_text)->add("%PDF-bytes", "Page one");
    const auto pdf = prepare(folder.write("Report.PDF", "%PDF-bytes"));
    ASSERT_TRUE(succeeded(pdf));
    EXPECT_EQ(*pdf, Json::parse(R"({"attachment_type": "text", "display_name": "Report.PDF",
        "content_text": "Page one", "image_base64": null, "audio_base64": null, "file_size": 10})"));

    const auto docx = prepare(write_docx(folder, "Dear reader"));
    ASSERT_TRUE(succeeded(docx));
    EXPECT_THAT((*docx)["content_text"].get<std::string>(), testing::HasSubstr("Dear reader"));

    const auto image = prepare(folder.write("photo.JPEG", "abc"));
    ASSERT_TRUE(succeeded(image));
    // `YWJj` is the base64 of `abc`. An image carries it in a data URL with its media type, audio
    // further down as bare base64.
    EXPECT_EQ((*image)["image_base64"], "data:image/jpeg;base64,YWJj");
    EXPECT_EQ((*image)["content_text"], nullptr);

    const auto audio = prepare(folder.write("note.wav", "abc"));
    ASSERT_TRUE(succeeded(audio));
    EXPECT_EQ((*audio)["audio_base64"], "YWJj");
    EXPECT_EQ((*prepare(folder.write("notes.md", "# hi")))["content_text"], "# hi");
}

TEST_F(ChatInputsTest, UnknownOversizedAndUnreadableFilesAreRefused) {
    EXPECT_EQ(error_of(prepare(folder.write("backup.tar.gz", "x"))), "Unsupported file type");
    // The limit is inclusive: 10 << 20 = 10485760 bytes pass and one byte more is refused. The
    // message rounds to one decimal, hence 10.0 MB against a maximum of 10.
    EXPECT_TRUE(succeeded(prepare(folder.write("big.png", std::string(10 << 20, 'p')))));
    EXPECT_EQ(error_of(prepare(folder.write("big.png", std::string((10 << 20) + 1, 'p')))),
              "File is too large (10.0 MB, max 10 MB)");
    // The bytes ff fe are not valid UTF-8, so the file exists but cannot be taken as text.
    EXPECT_THAT(error_of(prepare(folder.write("bad.txt", "\xff\xfe"))),
                testing::StartsWith("Failed to read file: "));
    EXPECT_THAT(error_of(prepare(folder / "missing.txt")), testing::StartsWith("Failed to read file: "));
    EXPECT_THAT(error_of(prepare(folder.write("fake.pdf", "nope"))),
                testing::StartsWith("PDF extraction failed: "));
}

TEST_F(ChatInputsTest, TheClipboardGivesTextBeforeAPictureBeforeFiles) {
    auto& clipboard = *app.clipboard;
    const ClipboardImage pixel{.width = 1, .height = 1, .rgba = std::string(4, '\x7f')};
    clipboard.copy_by_user({.text = "words", .image = pixel});
    EXPECT_EQ(app.ok("get_clipboard_for_chat"),
              Json::parse(
                  R"({"content_type": "text", "text": "words", "image_base64": null, "file_paths": null})"));

    clipboard.copy_by_user({.image = pixel});
    EXPECT_THAT(app.ok("get_clipboard_for_chat")["image_base64"].get<std::string>(),
                testing::StartsWith("data:image/png;base64,"));

    // A 2 by 2 picture needs 2 * 2 * 4 = 16 bytes and this one has 5, so the answer falls through
    // to the files.
    clipboard.copy_by_user(
        {.files = {"/tmp/a.txt"}, .image = ClipboardImage{.width = 2, .height = 2, .rgba = "short"}});
    EXPECT_EQ(app.ok("get_clipboard_for_chat")["file_paths"], Json::array({"/tmp/a.txt"}));
    clipboard.copy_by_user({});
    EXPECT_EQ(app.ok("get_clipboard_for_chat")["content_type"], "empty");
}

TEST_F(ChatInputsTest, TheFileDialogOffersEverySupportedKindUnderOneFilter) {
    // No answer has been set for the dialog, which counts as a cancel: an empty list and no error.
    EXPECT_EQ(app.ok("pick_chat_attachment_files"), Json::array());
    EXPECT_EQ(app.dialogs->asked(), "Supported files (68 extensions)");
    app.dialogs->answer_with(folder / "a.png");
    EXPECT_EQ(app.ok("pick_chat_attachment_files").size(), 2u);
}

}  // namespace
}  // namespace bw
