/*
 * Drives a custom API connection through the app's commands against a local service that records
 * the prompt and counts the polls. The tests run the same configuration as a connection test, as a
 * pipeline action and as a debug run, then send it through export and import.
 */
#include "application/pipeline/pipeline.h"
#include "config/settings.h"
#include "fakes/fake_clipboard.h"
#include "support/app/custom_api_service.h"
#include "support/app/test_app.h"

namespace bw {
namespace {

using testing::HasSubstr;

constexpr std::string_view key = CustomApiService::key;

// The framework builds a new fixture for each test, so neither the poll count nor the last prompt
// carries over from another one.
class CustomApi : public testing::Test {
protected:
    Json config() const { return service_.config(); }

    TestApp app;
    CustomApiService service_;
};

TEST_F(CustomApi, AConnectionRunsEveryStepFromATestAndFromAnAction) {
    const auto id = service_.connect(app);
    EXPECT_EQ(app.ok("test_connection", {{"connectionId", id}, {"testMessage", "ping"}}),
              (Json{{"response", "Hello"}, {"success", true}}));
    EXPECT_EQ(*service_.prompt.lock(), "ping");
    // Checked before the pipeline runs below, so the three polls belong to the connection test
    // alone.
    EXPECT_EQ(service_.polls, 3) << "the loop stops once the job is done";

    auto& state = app.state();
    // The action sets nothing but its prompt text, so the connection has to come from this routing
    // default.
    state.settings->lock()->routing_defaults.default_llm_connection_id = id;
    ASSERT_OK(app.clipboard->write_text("copied text"));
    auto ports = pipeline_ports_from_state(state);
    ActionDefinition action;
    action.prompt_text = "Summarise";
    const auto output = execute_pipeline({.action = action}, ports);
    ASSERT_TRUE(output) << output.error().message;
    EXPECT_EQ(output->result, "Hello");
    EXPECT_THAT(*service_.prompt.lock(), HasSubstr("copied text"));
}

TEST_F(CustomApi, DebugRunShowsEachStepWithoutTheKey) {
    const auto records =
        app.ok("debug_custom_api_config", {{"config", config()}, {"testVariables", {{"api_key", key}}}});
    ASSERT_EQ(records.size(), 5u);
    // The second record is the polling loop: it sums up three iterations in one record and
    // extracts done = true.
    EXPECT_EQ(records[1]["loop_iterations"], 3);
    EXPECT_EQ(records[1]["extracted_variables"], (Json{{{"key", "done"}, {"value", "true"}}}));
    EXPECT_EQ(records[2]["skipped"], true);
    EXPECT_EQ(records[3]["request_body"], "[multipart/form-data: 2 parts]");
    EXPECT_EQ(records[4]["extracted_variables"][0]["value"], "Hello");
    EXPECT_EQ(records[4]["response_status"], 200);
    EXPECT_THAT(records.dump(), testing::Not(HasSubstr(key)));
}

TEST_F(CustomApi, ConfigurationSurvivesExportAndImportInBothForms) {
    const auto imported = [&](std::string format) {
        const auto text = app.ok("serialize_custom_api_config", {{"config", config()}, {"format", format}});
        return app.ok("import_custom_api_config", {{"content", text}, {"format", format}});
    };
    // Both round trips are compared with a direct import, not with config(), so whatever importing
    // does to a configuration is on both sides of the comparison.
    const auto original =
        app.ok("import_custom_api_config", {{"content", config().dump()}, {"format", "json"}});
    EXPECT_EQ(imported("json"), original);
    EXPECT_EQ(imported("yaml"), original);
    EXPECT_EQ(error_of(app.call("import_custom_api_config", {{"content", "{}"}, {"format", "yml"}})),
              "Unsupported format: 'yml'");
    // Only the steps are emptied, so the refusal can come from nothing else in the configuration.
    auto empty = config();
    empty["steps"] = Json::array();
    EXPECT_EQ(error_of(app.call("import_custom_api_config", {{"content", empty.dump()}, {"format", "json"}})),
              "Config must have at least one step");
    EXPECT_THAT(
        error_of(app.call("import_custom_api_config", {{"content", "version: [1"}, {"format", "yaml"}})),
        testing::StartsWith("YAML parse error: "));
    const auto starter = app.ok("get_default_custom_api_config");
    EXPECT_EQ(app.ok("validate_custom_api_config", {{"config", starter}}), Json::array());
}

}  // namespace
}  // namespace bw
