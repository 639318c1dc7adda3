#include "application/events.h"
#include "fakes/fake_shell.h"
#include "state/create_app_state.h"
#include "support/app/test_app.h"
#include "support/captured_log.h"
#include "support/footprint.h"

#include <filesystem>

namespace bw {
namespace {

using testing::HasSubstr;

TEST(CatalogStartup, ANewHomeKeepsItsBuiltInActionsAndQuickPromptsAcrossARestart) {
    TestApp app;
    const auto actions = app.ok("get_actions");
    const auto prompts = app.ok("get_quick_prompts");
    EXPECT_EQ(actions.size(), 30U);
    EXPECT_EQ(prompts.size(), 27U);
    for (const auto* file : {"actions.json", "quick_prompts.json", "user_prompts.json"})
        EXPECT_NE(app.read_data(file), "<unreadable>") << file;

    app.stop();
    EXPECT_EQ(app.ok("get_actions").size(), 30U);
    EXPECT_EQ(app.ok("get_quick_prompts"), prompts);
}

TEST(CatalogStartup, UnusableCatalogsKeepTheirBytesAndTheUserLearnsWhichWereCopied) {
    TestApp app;
    const std::string truncated = R"({"catalog_version": 2, "actions": [{"id": "x", "kin)";
    const std::string binary("\x00\x01\xFF\xFE\x89PNG", 8);
    app.write_data("actions.json", truncated);
    app.write_data("quick_prompts.json", binary);
    app.write_data("user_prompts.json", "");
    // No copy of the user prompts can be made where a folder stands.
    std::filesystem::create_directories(app.home / ".brindlewharf/user_prompts.json.bak/x");

    EXPECT_EQ(app.ok("get_actions").size(), 30U);
    EXPECT_EQ(app.ok("get_quick_prompts").size(), 27U);
    EXPECT_EQ(app.read_data("actions.json.bak"), truncated);
    EXPECT_EQ(app.read_data("quick_prompts.json.bak"), binary);
    EXPECT_EQ(app.read_data("user_prompts.json"), "");

    send_startup_warning(app.state());
    const auto warnings = app.shell->emitted("action-error");
    ASSERT_EQ(warnings.size(), 1U);
    const std::string message = warnings[0]["message"];
    EXPECT_THAT(message, HasSubstr("(Actions, Quick Prompts). A backup (.bak) was created."));
    EXPECT_THAT(message, HasSubstr("(User Prompts). No backup could be made"));

    // Nothing writes over the file that has no copy, also at the next start.
    app.stop();
    app.state();
    EXPECT_EQ(app.read_data("user_prompts.json"), "");
}

TEST(CatalogStartup, AHugeCatalogIsNotReadAndCountsAsUnusable) {
    TestApp app;
    const auto data = app.home / ".brindlewharf";
    constexpr std::uintmax_t huge = 400ULL << 20;
    const std::vector<std::string> catalogs{
        "actions.json",     "quick_prompts.json",      "user_prompts.json",
        "connections.json", "user_retry_phrases.json", "user_strip_phrases.json",
        "usage.json",       "token_usage.json"};
    for (const auto& name : catalogs) sparse_file(data / name, huge);
    sparse_file(data / "model_catalog.json", huge);
    CapturedLog log;
    const auto cost = footprint_of([&] { app.state(); });
    EXPECT_LT(cost.time, std::chrono::seconds(1));
    EXPECT_LT(cost.touched_bytes, 100U << 20);

    EXPECT_EQ(app.ok("get_actions").size(), 30U);
    EXPECT_EQ(app.ok("get_quick_prompts").size(), 27U);
    for (const auto& name : catalogs) {
        EXPECT_THAT(log.text(), HasSubstr(fmt::format("{}: file is too large (400.0 MB", name))) << name;
        // Its bytes stay, in the backup, and the catalog starts afresh.
        EXPECT_EQ(std::filesystem::file_size(Path(data / name).replace_extension("json.bak")), huge) << name;
    }
    EXPECT_THAT(log.text(),
                HasSubstr("[model_catalog] Ignoring an unreadable model catalog: file is too large"));
}

}  // namespace
}  // namespace bw
