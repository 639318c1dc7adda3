// Copy, paste and restore against a real editor, with xdotool as the user and xclip as another program
// that owns the clipboard. Skipped without a display or those programs.

#include "base/clock.h"
#include "base/file_io.h"
#include "base/tasks.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/clipboard/delivery.h"
#include "platform/keystrokes.h"
#include "platform/native.h"
#include "platform/platform.h"
#include "platform/qt/clipboard.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <future>
#include <thread>

namespace bw {
namespace {

bool have(const char* program) {
    // The shell's `command -v` succeeds only if it finds the program.
    return std::system(fmt::format("command -v {} >/dev/null", program).c_str()) == 0;
}

// Reads until the command closes its output, so it blocks for that long. The exit code is dropped,
// and a command that cannot be started gives an empty string.
std::string run_output(const std::string& command) {
    std::string output;
    if (FILE* const pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const auto read = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

/// Runs `work` on a thread while this one serves the Qt event loop, as the program's GUI thread does.
template <class Work>
auto while_serving(Work work) {
    // The policy has to be given: a deferred call would never become ready, and the loop below
    // would not end.
    auto done = std::async(std::launch::async, std::move(work));
    // Serving events matters because under X11 the owner of the clipboard hands out the data on
    // request. If this thread just waited, another program's paste would get no answer.
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Also throws again here whatever `work` threw on its thread.
    return done.get();
}

/// The editor on a file, with the keyboard.
class Editor {
public:
    explicit Editor(const Path& file) : file_(file) {
        pid_ = fork();
        if (pid_ == 0) {
            // Without a server the editor stays in the process we forked, so pid_ is the one that
            // owns the window and that the signals reach.
            execlp("mousepad", "mousepad", "--disable-server", to_text(file).c_str(), nullptr);
            // Reached only if the editor could not be started. _exit leaves without running the
            // exit handlers the child inherited from the test.
            _exit(127);
        }
        // The window takes a while to appear, so the search is repeated until it prints an id.
        EXPECT_TRUE(eventually([&] {
            window_ = run_output(
                fmt::format("xdotool search --sync --onlyvisible --pid {} 2>/dev/null | head -1", pid_));
            return !window_.empty();
        }));
        while (!window_.empty() && (window_.back() == '\n')) window_.pop_back();
        // Keystrokes go to the active window, so the editor has to be in front before any test
        // sends one.
        user("windowactivate --sync " + window_);
    }
    ~Editor() {
        // A stopped process acts on SIGTERM only once it continues, so a frozen editor is woken
        // first. Otherwise waitpid could hang.
        kill(pid_, SIGCONT);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // A copy would end and wait for the same process a second time.
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    static void user(const std::string& action) {
        EXPECT_EQ(std::system(("xdotool " + action).c_str()), 0) << action;
    }

    /// Keeps the editor from running for `pause`, as a busy machine can.
    void freeze_for(std::chrono::milliseconds pause) {
        kill(pid_, SIGSTOP);
        // The thread copies the process id and the pause instead of using `this`, since it is
        // detached and may outlive the editor object.
        std::thread([pid = pid_, pause] {
            std::this_thread::sleep_for(pause);
            kill(pid, SIGCONT);
        }).detach();
    }

    /// Saves and answers what the file then holds.
    std::string saved(std::string_view expected) {
        // Modifiers that are still held are released for the shortcut, so they cannot turn it into
        // another one.
        user("key --clearmodifiers ctrl+s");
        std::string content;
        (void)eventually([&] {
            // The editor saves in its own time, so the file is read again until it matches. After
            // the time limit the last content is returned, and the caller's comparison shows the
            // difference.
            content = read_file(file_, no_size_limit).value_or("");
            return content == expected;
        });
        return content;
    }

private:
    Path file_;
    pid_t pid_ = 0;
    std::string window_;
};

/// Keys that reach an editor which then stays frozen a while before it gets to them.
class LateEditorKeys final : public Keystrokes {
public:
    LateEditorKeys(std::shared_ptr<Keystrokes> keys, Editor& editor)
        : keys_(std::move(keys)), editor_(editor) {}
    Result<> copy() override { return keys_->copy(); }
    Result<> paste() override {
        // The freeze comes before the key, so the paste waits at a stopped editor. At four times
        // the restore delay, a delivery that only waited that delay would put the old clipboard
        // back too early.
        editor_.freeze_for(delivery_wait::before_restore * 4);
        return keys_->paste();
    }
    Result<> enter() override { return keys_->enter(); }

private:
    std::shared_ptr<Keystrokes> keys_;
    // Only a reference, so the editor must still exist whenever paste() is called.
    Editor& editor_;
};

class EditorRoundTrip : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves `application` null, which is how SetUp() knows to skip each test.
        if (!std::getenv("DISPLAY") || !have("mousepad") || !have("xdotool") || !have("xclip")) return;
        static int argc = 1;
        static char name[] = "editor_round_trip";
        static char* argv[] = {name, nullptr};
        // Qt reads this when the application object is made, so it has to be set before.
        qputenv("QT_QPA_PLATFORM", "xcb");
        // Made once for all tests of the suite, because a process can have only one application
        // object at a time.
        application = new QApplication(argc, argv);
    }

    void SetUp() override {
        if (!application) GTEST_SKIP() << "needs an X display, mousepad, xdotool and xclip";
        platform.clipboard = make_qt_clipboard();
        platform.clock = clock;
        platform.input_hooks = native::make_input_hooks();
        platform.keystrokes = native::make_keystrokes();
        // Wraps the same clipboard that the platform holds, so the tests and the delivery look at
        // one state.
        handle = std::make_shared<ClipboardHandle>(platform.clipboard);
    }

    /// Another program takes the clipboard, as a copy of the user's would.
    void another_program_copies(const std::string& type, const Path& file) {
        // xclip is given X11's name for the text format, while Qt lists the same data as
        // text/plain.
        const QString mime = QString::fromStdString(type == "UTF8_STRING" ? "text/plain" : type);
        // The quotes let the path contain spaces, but a single quote in it would break the
        // command.
        ASSERT_EQ(
            std::system(fmt::format("xclip -selection clipboard -t {} -i '{}'", type, to_text(file)).c_str()),
            0);
        // Qt learns of the new owner through an event. Without this wait, a backup could still
        // catch what was on the clipboard before.
        ASSERT_TRUE(eventually([&] {
            QCoreApplication::processEvents();
            const QMimeData* const data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasFormat(mime);
        }));
    }

    static inline QApplication* application = nullptr;
    TempDir folder;
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    Tasks tasks;
    Platform platform;
    std::shared_ptr<ClipboardHandle> handle;
};

TEST_F(EditorRoundTrip, TheSelectionIsCopiedAndReplacedAndTheClipboardPutBack) {
    // The first text mixes characters of one to four bytes in UTF-8. The second is over 500 KiB
    // with a distinct ending, so a transfer that is cut short shows.
    for (const std::string& selection : {std::string("Grüße aus Köln, Привет мир, 你好 👋🏽 — ok"),
                                         std::string(500 * 1024, 'w') + " конец 🎉"}) {
        const Path file = folder.write("note.txt", selection);
        const Path before = folder.write("before.txt", "Das war vorher 📋 на буфере");
        Editor editor(file);
        another_program_copies("UTF8_STRING", before);
        Editor::user("key --clearmodifiers ctrl+a");

        Delivery delivery(handle, platform, tasks);
        // Has to come before the copy, which replaces what the other program put there.
        const auto backup = while_serving([&] { return handle->backup(); });
        const auto copied = while_serving([&] { return delivery.auto_copy_selection(true); });
        ASSERT_TRUE(copied) << copied.error().message;
        EXPECT_EQ(copied->size(), selection.size());
        // Compared outside EXPECT_EQ, which would print half a megabyte on a failure.
        EXPECT_TRUE(*copied == selection);

        const std::string result = "Ответ ✅: " + *copied;
        // The clipboard goes back once the editor has read the paste, however long it takes to get to it.
        ASSERT_OK(while_serving(
            [&] { return delivery.deliver_result(result, ExecutionMode::paste, false, 0, backup); }));
        EXPECT_TRUE(editor.saved(result) == result) << "the editor holds the result";
        // Neither the copied selection nor the result may remain: the text from before both steps
        // must be back.
        EXPECT_EQ(while_serving([&] { return handle->read_text(); }), "Das war vorher 📋 на буфере");
    }
}

TEST_F(EditorRoundTrip, AnEditorThatGetsToThePasteLateStillPastesTheResult) {
    const Path file = folder.write("note.txt", "");
    const Path before = folder.write("before.txt", "what the user had");
    Editor editor(file);
    another_program_copies("UTF8_STRING", before);
    const auto backup = while_serving([&] { return handle->backup(); });
    // Exchanged before the Delivery is built, so that it is given the late keys.
    platform.keystrokes = std::make_shared<LateEditorKeys>(platform.keystrokes, editor);
    Delivery delivery(handle, platform, tasks);
    ASSERT_OK(while_serving(
        [&] { return delivery.deliver_result("the result", ExecutionMode::paste, false, 0, backup); }));
    // Had the clipboard been put back too soon, the editor would have pasted "what the user had".
    EXPECT_EQ(editor.saved("the result"), "the result");
    EXPECT_EQ(while_serving([&] { return handle->read_text(); }), "what the user had");
}

TEST_F(EditorRoundTrip, OnlyAnotherProgramTakingTheDataCountsAsARead) {
    ASSERT_OK(while_serving([&] { return handle->write_text("ours"); }));
    // Compared as a difference, since only the change from here on matters.
    const auto before = handle->reads_by_others();
    ASSERT_TRUE(before) << "the X11 clipboard tells of reads";
    EXPECT_EQ(while_serving([&] { return handle->read_text(); }), "ours");
    // Asks which formats there are without fetching any, as programs do to decide whether pasting
    // is possible.
    EXPECT_THAT(while_serving([] { return run_output("xclip -selection clipboard -o -t TARGETS"); }),
                testing::HasSubstr("UTF8_STRING"));
    EXPECT_EQ(handle->reads_by_others(), before) << "neither our own read nor a question for the formats";
    EXPECT_EQ(while_serving([] { return run_output("xclip -selection clipboard -o -t UTF8_STRING"); }),
              "ours");
    // Exactly one more: the delivery relies on such reads to tell when a paste has been served.
    EXPECT_EQ(handle->reads_by_others(), *before + 1);
}

TEST_F(EditorRoundTrip, APictureOrAFileListIsBackAfterAPaste) {
    const Path picture = folder.path() / "picture.png";
    {
        QImage image(3, 2, QImage::Format_RGBA8888);
        image.fill(QColor(200, 30, 60));
        // The picture is written as a PNG file because xclip offers a file's bytes as they are.
        ASSERT_TRUE(image.save(QString::fromStdString(to_text(picture)), "PNG"));
    }
    // A list of this type has one file URI on each line and ends its lines with CR and LF. The
    // first name contains a space, which must survive the way back.
    const Path list = folder.write("list.txt", "file://" + to_text(folder.path() / "a b.txt") +
                                                   "\r\nfile://" + to_text(folder.path() / "c.pdf") + "\r\n");
    for (const auto& [type, source] :
         {std::pair{std::string("image/png"), picture}, {"text/uri-list", list}}) {
        const Path file = folder.write("note.txt", "");
        Editor editor(file);
        another_program_copies(type, source);
        Delivery delivery(handle, platform, tasks);
        // This time the backup has to hold more than text, because the paste below overwrites the
        // picture or the list with plain text.
        const auto backup = while_serving([&] { return handle->backup(); });
        ASSERT_OK(while_serving(
            [&] { return delivery.deliver_result("static text", ExecutionMode::paste, false, 0, backup); }));
        EXPECT_EQ(editor.saved("static text"), "static text") << type;
        if (type == "image/png") {
            const auto image = while_serving([&] { return handle->read_image(); });
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width, 3U);
            // The first pixel is the fill colour: 200, 30 and 60 are c8, 1e and 3c, followed by
            // full opacity.
            EXPECT_EQ(image->rgba.substr(0, 4), std::string("\xc8\x1e\x3c\xff", 4));
        } else {
            EXPECT_EQ(while_serving([&] { return handle->read_files(); }),
                      (std::vector<std::string>{to_text(folder.path() / "a b.txt"),
                                                to_text(folder.path() / "c.pdf")}));
            // File managers read the list from their own format; we own the clipboard, so serve it meanwhile.
            EXPECT_THAT(
                while_serving([] {
                    return run_output("xclip -selection clipboard -o -t x-special/gnome-copied-files");
                }),
                testing::HasSubstr("copy\nfile://"));
        }
    }
}

}  // namespace
}  // namespace bw
