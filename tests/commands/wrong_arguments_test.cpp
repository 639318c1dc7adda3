#include "commands/command_table.h"
#include "support/app/test_app.h"

#include <limits>

namespace bw {
namespace {

bool nullable(std::string_view kind) {
    return kind.ends_with(" or null");
}

/// A value that the kind takes, for the arguments that a case leaves alone.
Json plain_value(std::string_view kind) {
    if (nullable(kind)) return nullptr;
    if (kind.starts_with("array")) return Json::array();
    if (kind == "object") return Json::object();
    if (kind == "boolean") return false;
    if (kind == "string") return "x";
    return 0;
}

/// Values of every other kind, and numbers that no integer of ours holds.
std::vector<Json> wrong_values(std::string_view kind) {
    std::vector<Json> values{Json::array({1, "x"})};
    if (!kind.starts_with("number") && !kind.starts_with("integer")) values.emplace_back(7);
    if (!kind.starts_with("string")) values.emplace_back("7");
    if (!kind.starts_with("boolean")) values.emplace_back(true);
    if (kind != "object") values.push_back(Json::object({{"x", 1}}));
    if (!nullable(kind)) values.emplace_back(nullptr);
    if (kind.starts_with("integer"))
        for (const Json& number :
             {Json(1.5), Json(1e300), Json(std::numeric_limits<std::uint64_t>::max()), Json(-1e300)})
            values.push_back(number);
    return values;
}

TEST(CommandArguments, EveryCommandRefusesAWrongKindOrAnOutsizedNumberBeforeItsBodyRuns) {
    TestApp app;
    int cases = 0;
    for (const CommandEntry& command : command_table()) {
        // The window's and the overlays' own commands are served beside the core, and tested there.
        if (app.call(command.name, Json::array()).error() ==
            fmt::format("Command {} not found", command.name))
            continue;
        for (const auto& [key, kind] : command.arguments) {
            for (const Json& wrong : wrong_values(kind)) {
                // An object left plain may lack what its kind needs, and be refused first: either way
                // the arguments are refused before the body runs.
                Json arguments = Json::object();
                for (const auto& [other, other_kind] : command.arguments)
                    arguments[other] = other == key ? wrong : plain_value(other_kind);
                const auto answer = app.call(command.name, arguments);
                ASSERT_FALSE(answer) << command.name << " took " << dump_json(arguments);
                EXPECT_THAT(answer.error(), testing::StartsWith("invalid argument `"))
                    << command.name << " with " << dump_json(arguments);
                ++cases;
            }
        }
    }
    EXPECT_GT(cases, 400) << "the table's commands are served";
    EXPECT_TRUE(app.call("get_settings")) << "and the core still answers";
}

}  // namespace
}  // namespace bw
