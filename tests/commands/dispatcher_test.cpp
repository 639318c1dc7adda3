/*
 * Checks how a dispatcher turns a command name and a payload text into a call and its answer, and
 * which registrations it refuses. The fixture gives it a table of four commands; tests register
 * handlers for them and send payloads, and each answer comes back through a future as one string.
 * A counter in the sample handler shows whether the body ran. The last test leaves the fixture and
 * checks the program's own command table and its registrations.
 */
#include "commands/dispatcher.h"

#include "base/text.h"
#include "commands/commands.h"
#include "support/app/test_app.h"
#include "support/captured_log.h"

#include <future>
#include <set>

namespace bw {
namespace {

using enum Runs;
using enum CommandState;

// Kept outside the fixture because greet is a free function; the fixture's constructor sets it
// back to 0 before each test.
std::atomic<int> greetings = 0;

// The count goes up only after the name check, so a call that fails on an empty name is not
// counted although the body was entered.
Result<std::string> greet(const std::string& name, std::optional<std::uint32_t> times) {
    if (name.empty()) return fail("Nobody to greet");
    ++greetings;
    return fmt::format("{} x{}", name, times.value_or(1));
}

class DispatcherTest : public testing::Test {
public:
    // Stops the tasks while the dispatcher still exists. Members are destroyed in reverse order,
    // so without this the dispatcher would be gone before the tasks that it started.
    ~DispatcherTest() override { tasks.stop(30s); }

protected:
    DispatcherTest() { greetings = 0; }

    // The shared pointer keeps the promise alive after send has returned and lets the callback be
    // copied. Failures get the prefix "error: ", so tests can compare successes and failures as
    // plain strings.
    std::future<std::string> send(std::string_view name, std::string payload) {
        auto promise = std::make_shared<std::promise<std::string>>();
        commands.dispatch_command(name, std::move(payload), [promise](const Answer& answer) {
            promise->set_value(answer ? *answer : "error: " + answer.error());
        });
        return promise->get_future();
    }

    Tasks tasks;
    // The table covers the differences that matter here: greet has a required and an optional
    // argument, cancel takes the application state, wait runs as a task and break runs in order
    // without arguments.
    Dispatcher commands{tasks,
                        {},
                        {{"greet", in_order, none, {{"name", "string"}, {"times", "integer or null"}}},
                         {"cancel", in_order, app, {}},
                         {"wait", as_task, none, {}},
                         {"break", in_order, none, {}}}};
};

TEST_F(DispatcherTest, ArgumentsAreDecodedOrTheCallIsRejectedWithoutRunningTheBody) {
    commands.sync("greet", greet, "name", "times");
    // An unknown key such as other is ignored, and a null or absent times both give the default of
    // 1. Nothing is converted: the string "2" and the number -1 are refused for times. Successful
    // answers are JSON, hence the inner quotes.
    for (const auto& [payload, answer] : {
             std::pair{R"({"name":"Ann","times":2,"other":0})", R"("Ann x2")"},
             {R"({"name":"Ann","times":null})", R"("Ann x1")"},
             {R"({"name":"Ann"})", R"("Ann x1")"},
             {R"({"name":""})", "error: Nobody to greet"},
             {"{}", "error: invalid argument `name` for command `greet`: missing required key"},
             {R"({"name":"Ann","times":"2"})",
              "error: invalid argument `times` for command `greet`: invalid type: string, expected u32"},
             {R"({"name":"Ann","times":-1})",
              "error: invalid argument `times` for command `greet`: invalid value: integer `-1`, expected "
              "u32"},
             {R"({"name":7})",
              "error: invalid argument `name` for command `greet`: invalid type: integer `7`, "
              "expected a string"},
         })
        EXPECT_EQ(send("greet", payload).get(), answer);
    // A payload that is not JSON at all is reported against the first argument.
    EXPECT_THAT(send("greet", "{").get(), testing::StartsWith("error: invalid argument `name`"));
    EXPECT_THAT(send("greet", "\x01\x02 raw bytes").get(),
                testing::StartsWith("error: invalid argument `name`"));
    // Three payloads reach the increment: times as 2, as null and absent. The empty name fails
    // just before it, and the others are rejected while decoding.
    EXPECT_EQ(greetings, 3);
}

TEST_F(DispatcherTest, OnlyTheExactNameIsKnown) {
    CapturedLog log;
    commands.sync("greet", greet, "name", "times");
    // Near misses in case, surrounding spaces and length, and the empty name: no trimming, case
    // folding or prefix match may find greet.
    for (const auto* name : {"Greet", " greet", "greet ", "gree", "greeting", ""})
        EXPECT_EQ(send(name, R"({"name":"Ann"})").get(), fmt::format("error: Command {} not found", name))
            << name;
    EXPECT_EQ(greetings, 0);
    EXPECT_EQ(send("greet", R"({"name":"Ann"})").get(), R"("Ann x1")");
    // The exact comparison also shows that the six unknown names left no line in the log.
    EXPECT_EQ(log.text(), "[cmd] greet called\n");
}

TEST_F(DispatcherTest, ACommandThatTakesTheStateFailsUntilItIsThere) {
    TestApp app;
    commands.sync("cancel", [](AppState& state) { state.processing_cancelled = true; });
    EXPECT_EQ(send("cancel", "").get(), "error: `state` is not ready yet for command `cancel`");
    EXPECT_FALSE(app.state().processing_cancelled);
    // The state can be supplied after the command is registered; the same call then runs, and a
    // handler that returns nothing answers "null".
    commands.manage(app.state());
    EXPECT_EQ(send("cancel", "").get(), "null");
    EXPECT_TRUE(app.state().processing_cancelled);
}

TEST_F(DispatcherTest, ATaskHoldsNothingUpAndAnExceptionBecomesTheAnswer) {
    // The hour is far longer than the test, so this command can answer only when its sleep is cut
    // short.
    commands.task("wait", [] { return this_task::sleep(1h); });
    commands.sync("break",
                  []() -> bool { throw std::runtime_error("broken by sk-abcdefghijklmnopqrstuvwxyz"); });
    CapturedLog log;
    auto waiting = send("wait", "{}");
    // Getting this answer while wait is still asleep shows that the task does not block commands
    // that run in order. The key-like part of the exception text is redacted both here and in the
    // log.
    EXPECT_EQ(send("break", "{}").get(), "error: broken by [REDACTED]");
    EXPECT_THAT(log.text(), testing::HasSubstr("[cmd] break failed: broken by [REDACTED]\n"));
    // Stopping the tasks ends the sleep early, which then returns false, and that becomes the
    // answer.
    tasks.stop(30s);
    EXPECT_EQ(waiting.get(), "false");
}

TEST_F(DispatcherTest, ARegistrationThatContradictsTheTableIsRefused) {
    // Returns the message of the refusal, or "<accepted>" when nothing was thrown, so a
    // registration that wrongly goes through shows up as a plain mismatch.
    const auto refusal = [](auto&& registration) {
        try {
            registration();
        } catch (const std::logic_error& error) {
            return std::string(error.what());
        }
        return std::string("<accepted>");
    };
    const auto greet_by = [](std::string) { return 0; };
    EXPECT_EQ(refusal([&] { commands.sync("shout", [] {}); }), "Command shout is not in the command table");
    EXPECT_EQ(refusal([&] { commands.task("greet", greet, "name", "times"); }),
              "Command greet runs in_order in the command table");
    EXPECT_EQ(refusal([&] { commands.sync("cancel", [] {}); }),
              "Command cancel takes the state in the command table");
    // This handler contradicts the table twice, by running in order and by taking the state; the
    // way of running is what gets reported.
    EXPECT_EQ(refusal([&] { commands.sync("wait", [](AppState&) {}); }),
              "Command wait runs as_task in the command table");
    // Names and kinds both count: a plain int reads as "integer", whereas the optional in greet
    // reads as "integer or null".
    EXPECT_EQ(
        refusal([&] { commands.sync("greet", [](std::string, int) { return 0; }, "name", "count"); }),
        "Command greet takes [name (string), times (integer or null)], not [name (string), count (integer)], "
        "in the command table");
    EXPECT_THAT(refusal([&] { commands.sync("greet", greet_by, "name"); }),
                testing::HasSubstr("not [name (string)]"));
    // The refused attempts above must leave nothing behind, or this first valid registration would
    // already count as a second one.
    commands.sync("greet", greet, "name", "times");
    EXPECT_EQ(refusal([&] { commands.sync("greet", greet, "name", "times"); }), "Command added twice: greet");
    EXPECT_EQ(commands.served(), std::vector<std::string>{"greet"});
}

TEST(CommandTable, NamesEveryCommandOnceAndServesOnlyItsOwn) {
    std::set<std::string> names;
    const std::set<std::string> kinds{"string",
                                      "string or null",
                                      "boolean",
                                      "boolean or null",
                                      "number",
                                      "integer",
                                      "integer or null",
                                      "array of strings",
                                      "array of integers",
                                      "array of byte values",
                                      "array of objects",
                                      "object"};
    for (const auto& command : command_table()) {
        // insert reports false for a name that is already in the set, which catches duplicates.
        EXPECT_TRUE(names.insert(command.name).second) << command.name;
        EXPECT_THAT(command.name.size(), testing::AllOf(testing::Ge(8U), testing::Le(34U))) << command.name;
        for (const auto& [key, kind] : command.arguments) EXPECT_TRUE(kinds.contains(kind)) << command.name;
    }
    // Adding or removing a command in the table means changing this number as well.
    EXPECT_EQ(names.size(), 129U);

    // Each kind of the table is one that some parameter type reads.
    EXPECT_EQ(
        (std::set{
            command_detail::kind_of<std::string>(), command_detail::kind_of<std::optional<std::string>>(),
            command_detail::kind_of<bool>(), command_detail::kind_of<std::optional<bool>>(),
            command_detail::kind_of<double>(), command_detail::kind_of<std::uint32_t>(),
            command_detail::kind_of<std::optional<std::uint32_t>>(),
            command_detail::kind_of<std::vector<std::string>>(),
            command_detail::kind_of<std::vector<std::uint32_t>>(), command_detail::kind_of<Bytes>(),
            command_detail::kind_of<std::vector<CommandEntry>>(), command_detail::kind_of<CommandEntry>()}),
        kinds);

    // Registration refuses what the table lacks, so starting the core proves the rest.
    Tasks tasks;
    Dispatcher commands(tasks, {});
    // A registration that contradicts the table throws here and so fails the test.
    add_commands(commands);
    // Commands in the table without a handler are recorded as a test property and do not fail the
    // test. The binary search relies on served() being sorted.
    std::vector<std::string> absent;
    for (const auto& name : names)
        if (!std::ranges::binary_search(commands.served(), name)) absent.push_back(name);
    testing::Test::RecordProperty("not_yet_served", join(absent, " "));
}

}  // namespace
}  // namespace bw
