#include "startup/log_file.h"

#include "base/log.h"
#include "fakes/fake_folders.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bw {
namespace {

std::string numbered_lines(int first, int last, std::string_view end = "\n") {
    std::string text;
    for (int line = first; line <= last; ++line) (text += fmt::format("line {}", line)) += end;
    return text;
}

TEST(LogFile, TrimKeepsTheLastLinesAndLeavesShortLogsAlone) {
    const TempDir folder;
    struct Case {
        std::string before;
        std::uint32_t max_lines;
        std::string after;
    };
    for (const auto& [before, max_lines, after] : {
             Case{numbered_lines(1, 2500), 2000, numbered_lines(501, 2500)},
             Case{numbered_lines(1, 5, "\r\n"), 2, "line 4\nline 5\n"},
             Case{"a\nb\nc", 2, "b\nc\n"},
             Case{numbered_lines(1, 2000, "\r\n"), 2000, numbered_lines(1, 2000, "\r\n")},  // untouched
             Case{"x\n", 0, ""},
         }) {
        const Path log = folder.write("app.log", before);
        EXPECT_TRUE(trim_log_file(log, max_lines));
        EXPECT_EQ(folder.read("app.log"), after) << max_lines;
    }
    EXPECT_TRUE(trim_log_file(folder / "missing.log", 1));
    EXPECT_FALSE(path_exists(folder / "missing.log"));
    // A log that grew huge keeps its last lines, however long the rest.
    folder.write("huge.log", std::string(9 << 20, 'x') + "\n" + numbered_lines(1, 3));
    EXPECT_TRUE(trim_log_file(folder / "huge.log", 2));
    EXPECT_EQ(folder.read("huge.log"), numbered_lines(2, 3));
    folder.write("binary.log", "\xff\xfe\n\n\n");
    EXPECT_TRUE(trim_log_file(folder / "binary.log", 1));
    EXPECT_EQ(folder.read("binary.log"), "\xff\xfe\n\n\n");
}

TEST(LogFile, EachMessageIsOneAppendedLine) {
    const TempDir folder;
    const Path path = folder.write("app.log", "earlier\n");
    ASSERT_TRUE(start_logging(path, {.enabled = true, .max_lines = 10, .debug = false}));
    log::debug("hidden");
    log::info("[setup] two\nlines");
    log::warn("[provider] echoed {{\"authorization\":\"Bearer {}\"}}", "abcdefghijklmnop1234");
    log::set_writer(log::Level::info, nullptr);
    const std::string text = folder.read("app.log");
    EXPECT_TRUE(text.starts_with("earlier\n")) << text;
    EXPECT_THAT(text, testing::HasSubstr("INFO brindlewharf: [setup] two lines\n"));
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("hidden")));
    EXPECT_THAT(text,
                testing::HasSubstr(R"(WARN brindlewharf: [provider] echoed {"authorization":"[REDACTED]"})"));
    EXPECT_FALSE(start_logging(folder / "no-such-folder" / "app.log", {}));
}

TEST(LogFile, TheSettingsDecideWhetherAndHowMuchIsKept) {
    const TempDir home;
    FakeFolders folders(home.path());
    const std::string log = numbered_lines(1, 150);
    for (const auto& [settings, log_after] : {
             std::pair{R"({"logging": {"enabled": true, "max_lines": 100, "debug": false}})",
                       numbered_lines(51, 150)},
             {R"({"logging": {"enabled": false, "max_lines": 100, "debug": true}})", log},
             {"{ not json", log},  // the defaults keep 2000 lines
         }) {
        home.write("settings.json", settings);
        home.write("app.log", log);
        ASSERT_TRUE(open_app_log(home.path(), folders));
        log::set_writer(log::Level::info, nullptr);
        EXPECT_EQ(home.read("app.log"), log_after) << settings;
    }
}

}  // namespace
}  // namespace bw
