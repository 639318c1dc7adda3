#include "fakes/fake_clipboard.h"
#include "fakes/fake_processes.h"
#include "support/app/test_app.h"

namespace bw {
namespace {

TEST(GeneralCommands, OnlyWebAndMailAddressesAreOpened) {
    TestApp app;
    for (const auto* url :
         {"https://example.org/a?b=c", "HTTP://localhost:8080", "mailto:support@example.org"})
        ASSERT_OK(app.call("open_url", {{"url", url}}));
    for (const auto* url : {"file:///etc/passwd", "javascript:alert(1)", "", "https://", "-h",
                            " https://x.org", "xterm", "/usr/bin/xterm", "smb://host/share"})
        EXPECT_EQ(error_of(app.call("open_url", {{"url", url}})),
                  "Failed to open URL: only http, https and mailto addresses can be opened")
            << url;
    EXPECT_THAT(app.processes->requests(),
                testing::ElementsAre("open https://example.org/a?b=c", "open HTTP://localhost:8080",
                                     "open mailto:support@example.org"));

    app.processes->start_error = "No such file or directory";
    EXPECT_EQ(error_of(app.call("open_url", {{"url", "https://example.org"}})),
              "Failed to open URL: No such file or directory");
}

TEST(GeneralCommands, TheLicencesPageIsOpenedFromBesideTheProgram) {
    TestApp app;
    EXPECT_EQ(error_of(app.call("open_licenses_page")), "License file not found");
    EXPECT_THAT(app.processes->requests(), testing::IsEmpty());

    const auto page = app.home.write("Program/third-party-licenses.html", "<html></html>");
    ASSERT_OK(app.call("open_licenses_page"));
    EXPECT_THAT(app.processes->requests(), testing::ElementsAre("open " + to_text(page)));
    app.processes->start_error = "refused";
    EXPECT_EQ(error_of(app.call("open_licenses_page")), "Failed to open licenses page: refused");
}

TEST(GeneralCommands, TheRecentLogIsItsLast500LinesWithoutSecrets) {
    TestApp app;
    EXPECT_EQ(app.ok("get_recent_log"), "");

    std::string lines;
    for (int line = 1; line <= 500; ++line) lines += fmt::format("[setup] line {}\r\n", line);
    app.write_data("app.log", lines);
    EXPECT_EQ(app.ok("get_recent_log"), lines);

    app.write_data("app.log", "[setup] line 0\n" + lines);
    const auto recent = app.ok("get_recent_log").get<std::string>();
    EXPECT_TRUE(recent.starts_with("[setup] line 1\n[setup] line 2\n")) << recent.substr(0, 40);
    EXPECT_TRUE(recent.ends_with("[setup] line 500"));

    app.write_data(
        "app.log",
        "[http] Authorization: Bearer abcdefghijklmnopqrstuvwxyz\n[key] sk-abcdefghijklmnopqrstuvwx\n");
    const auto redacted = app.ok("get_recent_log").get<std::string>();
    EXPECT_THAT(redacted, testing::Not(testing::HasSubstr("abcdefghijklmnop")));
    EXPECT_THAT(redacted, testing::HasSubstr("[REDACTED]"));
}

TEST(GeneralCommands, TheLogIsShownWhereItLies) {
    TestApp app;
    EXPECT_EQ(app.ok("get_log_file_path"), "~/.brindlewharf/app.log");
    ASSERT_OK(app.call("reveal_log_file"));
    app.write_data("app.log", "[setup] started\n");
    ASSERT_OK(app.call("reveal_log_file"));
    const auto data_dir = to_text(app.state().data_dir);
    EXPECT_THAT(
        app.processes->requests(),
        testing::ElementsAre("open " + data_dir, "reveal " + to_text(app.state().data_dir / "app.log")));

    app.processes->start_error = "no file manager";
    EXPECT_EQ(error_of(app.call("reveal_log_file")), "Failed to open Explorer: no file manager");

    app.state().data_dir = "/elsewhere/.brindlewharf";
    EXPECT_EQ(app.ok("get_log_file_path"), "/elsewhere/.brindlewharf/app.log");
}

TEST(GeneralCommands, AClipboardThatCannotBeWrittenIsReported) {
    TestApp app;
    ASSERT_OK(app.call("write_clipboard", {{"text", "hello"}}));
    EXPECT_EQ(app.clipboard->text(), "hello");
    ASSERT_OK(app.call("clear_clipboard"));
    EXPECT_EQ(app.clipboard->text(),
              "Your clipboard is ready. Ctrl+C any text or type to transform it with AI.");

    app.clipboard->fail_writes("the clipboard is held by another program");
    EXPECT_EQ(error_of(app.call("write_clipboard", {{"text", "lost"}})),
              "Failed to write text to clipboard: the clipboard is held by another program");
    EXPECT_EQ(error_of(app.call("clear_clipboard")),
              "Failed to write text to clipboard: the clipboard is held by another program");
}

TEST(GeneralCommands, ABadCallIsRejectedWithAClearTextAndChangesNothing) {
    TestApp app;
    ASSERT_OK(app.call("write_clipboard", {{"text", "kept"}}));
    for (const auto& [command, arguments, error] : {
             std::tuple{"write_clipboard", Json::object(),
                        "invalid argument `text` for command `write_clipboard`: missing required key"},
             {"write_clipboard", Json{{"text", 42}},
              "invalid argument `text` for command `write_clipboard`: invalid type: integer `42`, expected a "
              "string"},
             {"write_clipboard", Json{{"text", nullptr}},
              "invalid argument `text` for command `write_clipboard`: invalid type: null, expected a string"},
             {"Write_clipboard", Json{{"text", "x"}}, "Command Write_clipboard not found"},
             {"write_clipboard_now", Json{{"text", "x"}}, "Command write_clipboard_now not found"},
         })
        EXPECT_EQ(error_of(app.call(command, arguments)), error) << command << " " << dump_json(arguments);
    EXPECT_EQ(app.clipboard->text(), "kept");
}

}  // namespace
}  // namespace bw
