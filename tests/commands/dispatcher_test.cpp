#include "commands/dispatcher.h"

#include "support/app/test_app.h"

#include <future>

namespace bw {
namespace {

Result<std::string> greet(const std::string& name, std::optional<std::uint32_t> times) {
    if (name.empty()) return fail("Nobody to greet");
    return fmt::format("{} x{}", name, times.value_or(1));
}

class DispatcherTest : public testing::Test {
protected:
    ~DispatcherTest() override { tasks.stop(30s); }

    std::future<std::string> send(std::string_view name, std::string payload) {
        auto promise = std::make_shared<std::promise<std::string>>();
        commands.dispatch_command(name, std::move(payload), [promise](const Answer& answer) {
            promise->set_value(answer ? *answer : "error: " + answer.error());
        });
        return promise->get_future();
    }

    Tasks tasks;
    Dispatcher commands{tasks};
};

TEST_F(DispatcherTest, ArgumentsAreDecodedOrTheCallIsRejected) {
    commands.sync("greet", greet, "name", "times");
    for (const auto& [payload, answer] : {
             std::pair{R"({"name":"Ann","times":2,"other":0})", R"("Ann x2")"},
             {R"({"name":"Ann"})", R"("Ann x1")"},
             {R"({"name":""})", "error: Nobody to greet"},
             {"{}", "error: invalid argument `name` for command `greet`: missing required key"},
             {R"({"name":"Ann","times":"2"})",
              "error: invalid argument `times` for command `greet`: invalid type: string, expected u32"},
         })
        EXPECT_EQ(send("greet", payload).get(), answer);
    EXPECT_THAT(send("greet", "{").get(), testing::StartsWith("error: invalid argument `name`"));
    EXPECT_EQ(send("Greet", "{}").get(), "error: Command Greet not found");
}

TEST_F(DispatcherTest, ACommandThatTakesTheStateFailsUntilItIsThere) {
    TestApp app;
    commands.sync("cancel", [](AppState& state) { state.processing_cancelled = true; });
    EXPECT_EQ(send("cancel", "").get(), "error: `state` is not ready yet for command `cancel`");
    commands.manage(app.state());
    EXPECT_EQ(send("cancel", "").get(), "null");
    EXPECT_TRUE(app.state().processing_cancelled);
}

TEST_F(DispatcherTest, ATaskHoldsNothingUpAndAnExceptionBecomesTheAnswer) {
    commands.task("wait", [] { return this_task::sleep(1h); });
    commands.sync("break", []() -> bool { throw std::runtime_error("broken"); });
    auto waiting = send("wait", "{}");
    EXPECT_EQ(send("break", "{}").get(), "error: broken");
    tasks.stop(30s);
    EXPECT_EQ(waiting.get(), "false");
}

}  // namespace
}  // namespace bw
