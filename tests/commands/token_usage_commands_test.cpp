/*
 * Checks the token totals kept for each connection: usages go straight into the tracker, and are
 * read back through the commands and from token_usage.json. A fake clock makes the times of use
 * and reset exact. Tests that need something in the file's place put it there before the first
 * record or command of their app.
 */
#include "domain/provider.h"
#include "fakes/fake_clock.h"
#include "infrastructure/history/token_usage.h"
#include "support/app/test_app.h"

#include <filesystem>

namespace bw {
namespace {

class TokenUsageTest : public testing::Test {
protected:
    void record(std::string_view connection_id, TokenUsage usage) {
        app.state().token_tracker->lock()->record_token_usage(connection_id, usage);
    }
    Json stats() { return app.ok("get_connection_token_stats"); }
    Json saved() { return Json::parse(app.read_data("token_usage.json")); }

    TestApp app;
};

TEST_F(TokenUsageTest, UsagesAddUpAndAResetZeroesThemButKeepsTheLastUse) {
    record("work", {10, 5, 15});
    app.clock->advance(2s);
    record("work", {1, 2, 3});
    const double last_used = 1'800'000'002.0;
    // Sums by field: 10 + 1 = 11, 5 + 2 = 7, 15 + 3 = 18. The clock starts at 1800000000, so the
    // second use falls at 1800000002.
    EXPECT_EQ(stats(), Json::parse(R"({"work": {"total_prompt_tokens": 11, "total_completion_tokens": 7,
                                                "total_tokens": 18, "action_count": 2, "last_used": 1800000002.0}})"));
    EXPECT_EQ(saved()["catalog_version"], 1);
    EXPECT_EQ(saved()["by_connection"], stats());
    EXPECT_NE(app.read_data("token_usage.json").back(), '\n');

    // The reset comes five seconds after the last use, so 1800000007 lands in last_reset while
    // last_used stays at 1800000002.
    app.clock->advance(5s);
    EXPECT_EQ(app.ok("reset_connection_token_stats", {{"connectionId", "work"}}), "ok");
    EXPECT_EQ(stats()["work"], Json::parse(R"({"total_prompt_tokens": 0, "total_completion_tokens": 0,
        "total_tokens": 0, "action_count": 0, "last_used": 1800000002.0, "last_reset": 1800000007.0})"));
    EXPECT_EQ(saved()["by_connection"]["work"]["last_used"], last_used);

    // Counting starts again from zero: 8 tokens and 1 action, not 26 and 3.
    record("work", {4, 4, 8});
    EXPECT_EQ(stats()["work"]["total_tokens"], 8);
    EXPECT_EQ(stats()["work"]["action_count"], 1);
}

TEST_F(TokenUsageTest, ResettingAConnectionNeverUsedWritesNothing) {
    EXPECT_EQ(app.ok("reset_connection_token_stats", {{"connectionId", "never"}}), "ok");
    EXPECT_EQ(stats(), Json::object());
    EXPECT_EQ(app.read_data("token_usage.json"), "<unreadable>");
}

TEST_F(TokenUsageTest, StoredTotalsLoadByTheFileRules) {
    const auto stats_of = [](std::string_view body) {
        return fmt::format(R"({{"by_connection": {{"c": {}}}}})", body);
    };
    // Counts may come as an object, where an unknown key is ignored, or as an array in field order
    // with the time last. Refused are a missing count, a fraction form such as 12.0, a negative, a
    // repeated key, and a file with no by_connection.
    const struct {
        std::string file;
        bool loads;
    } cases[] = {
        {stats_of(
             R"({"total_prompt_tokens": 1, "total_completion_tokens": 2, "total_tokens": 3, "action_count": 1,
                     "last_used": null, "extra": [1]})"),
         true},
        {stats_of("[1, 2, 3, 1, 1800000000.5]"), true},
        {stats_of("[1, 2, 3]"), false},
        {stats_of(R"({"total_prompt_tokens": 1, "total_completion_tokens": 2, "total_tokens": 3})"), false},
        {stats_of(
             R"({"total_prompt_tokens": 12.0, "total_completion_tokens": 2, "total_tokens": 3, "action_count": 1})"),
         false},
        {stats_of(
             R"({"total_prompt_tokens": -1, "total_completion_tokens": 2, "total_tokens": 3, "action_count": 1})"),
         false},
        {stats_of(
             R"({"total_prompt_tokens": 1, "total_prompt_tokens": 1, "total_completion_tokens": 2, "total_tokens": 3, "action_count": 1})"),
         false},
        {R"({"catalog_version": 1})", false},
    };
    for (const auto& [file, loads] : cases) {
        TestApp fresh;
        fresh.write_data("token_usage.json", file);
        const auto listed = fresh.ok("get_connection_token_stats");
        EXPECT_EQ(listed.contains("c"), loads) << file;
        // A refused file is kept byte for byte as .bak, and an accepted one makes no backup.
        EXPECT_EQ(fresh.read_data("token_usage.json.bak"), loads ? "<unreadable>" : file) << file;
        if (!loads) continue;
        EXPECT_EQ(listed["c"]["total_tokens"], 3) << file;
        // A null time counts as none, and is not written back.
        EXPECT_EQ(listed["c"].contains("last_used"), file.find("null") == std::string::npos) << file;
    }
}

TEST_F(TokenUsageTest, AStoreWithoutAVersionIsWrittenBackWithVersionOne) {
    app.write_data("token_usage.json", R"({"by_connection": {}})");
    record("c", {1, 1, 2});
    // Sorted by name, by_connection would come first, so this also needs the parser to keep the
    // file's order.
    EXPECT_EQ(saved().begin().key(), "catalog_version");
    EXPECT_EQ(saved()["catalog_version"], 1);
}

TEST_F(TokenUsageTest, AFileThatCanBeNeitherReadNorCopiedIsNeverOverwritten) {
    // A folder in the file's place can be neither read nor copied.
    std::filesystem::create_directories(app.home / ".brindlewharf/token_usage.json/inside");
    // Two records make two chances to save over the folder. The totals go on in memory, and the
    // inner folder shows that nothing replaced the outer one.
    record("c", {1, 1, 2});
    record("c", {1, 1, 2});
    EXPECT_EQ(stats()["c"]["action_count"], 2);
    EXPECT_TRUE(std::filesystem::exists(app.home / ".brindlewharf/token_usage.json/inside"));
}

}  // namespace
}  // namespace bw
