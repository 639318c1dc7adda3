#include "infrastructure/clipboard/clipboard_monitor.h"

#include "base/crypto.h"
#include "base/tasks.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input_hooks.h"
#include "fakes/fake_keystrokes.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/clipboard/delivery.h"
#include "platform/platform.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bw {
namespace {

const ClipboardImage dot{.width = 1, .height = 1, .rgba = std::string("\x10\x20\x30\xff", 4)};

SnapshotReaders readers(int* decoded = nullptr) {
    return {.thumbnail_png = [](const ClipboardImage& image, std::uint32_t width,
                                std::uint32_t height) -> std::optional<std::string> {
                return fmt::format("png {}x{} in {}x{}", image.width, image.height, width, height);
            },
            .decode_image = [decoded](std::string_view) -> std::optional<ClipboardImage> {
                if (decoded) ++*decoded;
                return dot;
            },
            .pdf_text = {},
            .office_text = {}};
}

struct Watched {
    Watched() {
        monitor.check_now();
        events.lock()->clear();
    }

    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ClipboardHandle> handle = std::make_shared<ClipboardHandle>(clipboard);
    Guarded<std::vector<std::string>> events{"Events"};
    Guarded<std::vector<ClipboardCapture>> captures{"Captures"};
    bool history_enabled = true;
    ClipboardMonitor monitor{handle,
                             readers(),
                             {.emit = [this](std::string_view event) { events.lock()->emplace_back(event); },
                              .history_settings = [this]() -> std::optional<ClipboardHistorySettings> {
                                  return ClipboardHistorySettings{.enabled = history_enabled,
                                                                  .full_text_max_chars = 50'000};
                              },
                              .record =
                                  [this](ClipboardCapture capture) {
                                      captures.lock()->push_back(std::move(capture));
                                      return true;
                                  }},
                             clock};

    void user_copies(FakeClipboard::Content content) {
        clipboard->copy_by_user(std::move(content));
        monitor.check_now();
    }
    std::size_t recorded() { return captures.copy().size(); }
};

TEST(ClipboardSnapshot, DescribesEachKindOfContent) {
    TempDir folder;
    const auto file = [&](std::string name, std::string_view bytes) {
        EXPECT_OK(write_file(folder.path() / name, bytes));
        return to_text(folder.path() / name);
    };
    const std::string long_text = std::string(398, 'a') + "ßü";  // 402 bytes, 400 characters
    const struct {
        FakeClipboard::Content content;
        ClipboardSnapshot expected;
    } cases[] = {
        {{.text = "hello"}, {"text", "hello", 5, std::nullopt}},
        {{.text = long_text}, {"text", long_text, 402, long_text}},
        {{.text = "names", .files = {file("Song.MP3", "id3")}},
         {"audio", "Song.MP3", std::nullopt, std::nullopt}},
        {{.files = {file("notes.md", "# Notes")}}, {"text", "# Notes", 7, std::nullopt}},
        {{.files = {file("blank.txt", " \n")}}, {"files", "blank.txt", std::nullopt, std::nullopt}},
        {{.image = dot},
         {"image", "data:image/png;base64," + to_base64("png 1x1 in 800x400"), std::nullopt, std::nullopt}},
        {{.files = {file("a.bin", "x"), file("b.bin", "y")}},
         {"files", "a.bin, b.bin", std::nullopt, std::nullopt}},
    };
    for (const auto& [content, expected] : cases) {
        const auto clipboard = std::make_shared<FakeClipboard>();
        clipboard->copy_by_user(content);
        ClipboardHandle handle(clipboard);
        EXPECT_EQ(build_clipboard_snapshot(handle, readers()), expected) << expected.preview.value_or("");
    }
}

TEST(ClipboardSnapshot, AnEmptyClipboardGetsThePlaceholderUnlessTheUserClearedItFully) {
    const auto clipboard = std::make_shared<FakeClipboard>();
    ClipboardHandle handle(clipboard);
    const auto first = build_clipboard_snapshot(handle, readers());
    EXPECT_EQ(first.char_count, 73U);
    EXPECT_EQ(clipboard->text(), std::string(clipboard_placeholder));

    ASSERT_OK(handle.clear_fully());
    EXPECT_EQ(build_clipboard_snapshot(handle, readers()), ClipboardSnapshot{});
    EXPECT_EQ(to_json_text(ClipboardSnapshot{}), R"({"content_type":"empty"})");
}

TEST(ClipboardSnapshot, ALargePictureFileIsNeitherReadNorDecoded) {
    TempDir folder;
    for (const auto& [size, decodes] : {std::pair<std::uintmax_t, int>{50U << 20, 1}, {(50U << 20) + 1, 0}}) {
        const auto path = folder.path() / fmt::format("photo{}.png", size);
        ASSERT_OK(write_file(path, ""));
        std::filesystem::resize_file(path, size);
        const auto clipboard = std::make_shared<FakeClipboard>();
        clipboard->copy_by_user({.files = {to_text(path)}});
        ClipboardHandle handle(clipboard);
        int decoded = 0;
        const auto snapshot = build_clipboard_snapshot(handle, readers(&decoded));
        EXPECT_EQ(decoded, decodes) << size;
        EXPECT_EQ(snapshot.content_type, decodes ? "image" : "files");
    }
}

TEST(ClipboardMonitor, KeepsNoCopiedKeyOfAnyVendor) {
    const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl";
    Watched watched;
    std::size_t kept = 0;
    for (const auto& [text, secret] :
         {std::pair<std::string, bool>{"my key is sk-proj-Ab12_cd34-EF56gh78IJ90kl in the text", true},
          {"sk-ant-api03-abcdefghijklmnopqrstu", true},
          {"AIzaSyA-1234567890abcdefghijklmnopqrstu", true},
          {"gsk_abcdefghijklmnopqrst1234", true},
          {"token: " + jwt, true},
          {"Xk9Qm2LpR7vT4bN8cW1zY6hJ3fD5sA0e", true},
          {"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", true},
          {"9f86d081884c7d659a2feaa0c55ad015", true},
          {"a sketch of the task: sk-short", false},
          {"Grüße aus Köln", false}}) {
        watched.clock->advance(31s);
        watched.user_copies({.text = text});
        kept += secret ? 0 : 1;
        EXPECT_EQ(watched.recorded(), kept) << text;
    }
}

TEST(ClipboardMonitor, KeepsTheUsersCopiesOnceAndNeverThePrograms) {
    Watched watched;
    watched.user_copies({.text = "first"});
    watched.user_copies({.text = "first"});
    EXPECT_EQ(watched.recorded(), 1U) << "the same copy within 30 seconds";
    watched.clock->advance(31s);
    watched.user_copies({.text = "first"});
    EXPECT_EQ(watched.recorded(), 2U);

    ASSERT_OK(watched.handle->write_text("a result of ours"));
    watched.monitor.check_now();
    EXPECT_EQ(watched.recorded(), 2U);
    EXPECT_EQ(watched.monitor.latest_snapshot().preview, "a result of ours")
        << "the snapshot follows every change";

    watched.user_copies({.image = dot});
    ASSERT_EQ(watched.recorded(), 3U);
    EXPECT_EQ(watched.captures.copy().back().image_base64, to_base64("png 1x1 in 800x400"));
    EXPECT_EQ(watched.events.copy(),
              (std::vector<std::string>{"clipboard-changed", "history-changed", "clipboard-changed",
                                        "clipboard-changed", "history-changed", "clipboard-changed",
                                        "clipboard-changed", "history-changed"}));

    watched.history_enabled = false;
    watched.user_copies({.text = "second"});
    watched.monitor.check_now();
    EXPECT_EQ(watched.recorded(), 3U);
}

TEST(ClipboardMonitor, NeitherShowsNorKeepsTheMarkerThatAutoCopyLeavesAMoment) {
    Watched watched;
    watched.user_copies({.text = "before"});
    ASSERT_OK(watched.handle->write_text(auto_copy_sentinel));
    watched.monitor.check_now();
    EXPECT_EQ(watched.monitor.latest_snapshot().preview, "before");
    EXPECT_EQ(watched.events.copy(), (std::vector<std::string>{"clipboard-changed", "history-changed"}));

    // Another program's copy afterwards is the user's.
    watched.user_copies({.text = "selected"});
    EXPECT_EQ(watched.monitor.latest_snapshot().preview, "selected");
    EXPECT_EQ(watched.recorded(), 2U);
}

TEST(ClipboardMonitor, KeepsNoSelectionThatAnActionCopiedUntilTheUserCopiesAgain) {
    // Whether the monitor looks while the copy is under way, or only once it is done; and whether the run
    // then pastes its result and puts the selection back, or fails and leaves the selection there.
    for (const bool look_during_copy : {true, false})
        for (const bool run_pastes : {true, false}) {
            Tasks tasks;
            Watched watched;
            auto keys = std::make_shared<FakeKeystrokes>();
            keys->on_copy = [&] {
                watched.clipboard->copy_by_user({.text = "hunter2 selected"});
                if (look_during_copy) watched.monitor.check_now();
            };
            Platform platform{.clipboard = watched.clipboard,
                              .clock = watched.clock,
                              .input_hooks = std::make_shared<FakeInputHooks>(),
                              .keystrokes = keys};
            Delivery delivery(watched.handle, platform, tasks);
            watched.user_copies({.text = "the user's own"});
            ASSERT_EQ(delivery.auto_copy_selection(false), "hunter2 selected");
            watched.monitor.check_now();
            if (run_pastes) {
                ASSERT_OK(delivery.deliver_result("answer", ExecutionMode::paste, false, 0,
                                                  watched.handle->backup()));
                watched.monitor.check_now();
            }
            EXPECT_EQ(watched.monitor.latest_snapshot().preview, "hunter2 selected");
            EXPECT_EQ(watched.recorded(), 1U) << look_during_copy << run_pastes;

            // The user copies that same text anew, and something else.
            watched.user_copies({.text = "next"});
            watched.clock->advance(31s);
            watched.user_copies({.text = "hunter2 selected"});
            EXPECT_EQ(watched.recorded(), 3U) << look_during_copy << run_pastes;
        }
}

TEST(ClipboardMonitor, KeepsNotThePlaceholderThatStandsInForAnEmptiedClipboard) {
    Watched watched;
    watched.user_copies({.text = "copied in a program that then quits"});
    // The program quits: the clipboard is left empty, and the monitor puts the placeholder there.
    watched.user_copies({});
    watched.monitor.check_now();
    watched.monitor.check_now();
    EXPECT_EQ(watched.monitor.latest_snapshot().preview, std::string(clipboard_placeholder));
    EXPECT_EQ(watched.recorded(), 1U);
    ASSERT_OK(watched.handle->write_placeholder());
    watched.user_copies({.text = std::string(clipboard_placeholder)});
    EXPECT_EQ(watched.recorded(), 1U);
}

TEST(ClipboardMonitor, LeavesOutTextsWithAKeyEvenBeyondThePreview) {
    Watched watched;
    watched.user_copies({.text = "paragraph with sk-proj-Ab12_cd34-EF56gh78IJ90kl inside"});
    watched.user_copies({.text = std::string(500, 'x') + " eyJhbGciOi.eyJzdWIiOiIx.c2ln"});
    EXPECT_EQ(watched.recorded(), 0U);
    watched.user_copies({.text = std::string(500, 'y')});
    ASSERT_EQ(watched.recorded(), 1U);
    EXPECT_EQ(watched.captures.copy().front().full_text.size(), 500U);
}

TEST(ClipboardMonitor, ACopiedDocumentIsKeptWithItsText) {
    TempDir folder;
    Watched watched;
    watched.user_copies({.files = {to_text(folder.write("notes.txt", "Заметки 📝"))}});
    ASSERT_EQ(watched.recorded(), 1U);
    EXPECT_EQ(watched.captures.copy().front().full_text, "Заметки 📝");
}

TEST(ClipboardMonitor, AFullClearReadsEmptyUntilTheUserCopies) {
    Watched watched;
    ASSERT_OK(watched.handle->clear_fully());
    watched.monitor.check_now();
    EXPECT_EQ(watched.monitor.latest_snapshot().content_type, "empty");
    watched.user_copies({.text = "back"});
    EXPECT_EQ(watched.monitor.latest_snapshot().content_type, "text");
    watched.clipboard->copy_by_user({});
    watched.monitor.check_now();
    EXPECT_EQ(watched.monitor.latest_snapshot().preview, std::string(clipboard_placeholder));
}

}  // namespace
}  // namespace bw
