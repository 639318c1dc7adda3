#include "application/pipeline/pipeline.h"
#include "base/crypto.h"
#include "config/settings.h"
#include "fakes/fake_clipboard.h"
#include "support/app/test_app.h"
#include "support/loopback_server.h"

namespace bw {
namespace {

using testing::HasSubstr;

constexpr std::string_view key = "sk-live-0123456789abcdef";

/// A service that starts a job, is polled until the job is done, takes an upload and streams its answer,
/// each route with its own kind of authentication.
class CustomApiService : public testing::Test {
protected:
    CustomApiService() {
        auto& server = service_.server();
        server.Post("/jobs", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.get_header_value("Authorization") != fmt::format("Bearer {}", key))
                response.status = 401;
            *prompt_.lock() = nlohmann::json::parse(request.body)["text"].get<std::string>();
            response.set_content(R"({"id": 7})", "application/json");
        });
        server.Get("/jobs/7", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.get_header_value("X-Api-Key") != key) response.status = 401;
            response.set_content(fmt::format(R"({{"done": {}}})", ++polls_ >= 3), "application/json");
        });
        server.Post("/upload", [](const httplib::Request& request, httplib::Response& response) {
            const auto expected = fmt::format("Basic {}", to_base64(fmt::format("me:{}", key)));
            const auto& file = request.get_file_value("doc");
            if (request.get_header_value("Authorization") != expected || file.filename != "a.txt" ||
                file.content_type != "text/plain" || request.get_file_value("note").content != "hi")
                response.status = 400;
            response.set_content(fmt::format(R"({{"size": {}}})", file.content.size()), "application/json");
        });
        server.Get("/stream", [](const httplib::Request& request, httplib::Response& response) {
            if (request.get_param_value("key") != key) response.status = 401;
            response.set_content("data: {\"d\":\"Hel\"}\r\n\ndata: [DONE]\n\ndata: {\"d\":\"lo\"}\n\n",
                                 "text/event-stream");
        });
        service_.start();
    }

    Json config() const {
        const auto url = [this](std::string_view path) { return service_.url(path); };
        const auto step = [](std::string name, std::string method, std::string url, Json auth) {
            return Json{{"name", name}, {"method", method},         {"url", url},
                        {"auth", auth}, {"headers", Json::array()}, {"extract", Json::array()}};
        };
        auto start =
            step("Start", "POST", url("/jobs"), {{"auth_type", "bearer"}, {"credential", "{{api_key}}"}});
        start["body"] = R"({"text": "{{prompt}}"})";
        start["extract"] = {{{"variable_name", "job"}, {"source", "body"}, {"path", "id"}}};
        auto poll = step("Poll", "GET", url("/jobs/{{steps.1.job}}"),
                         {{"auth_type", {{"api_key_header", {{"header_name", "X-Api-Key"}}}}},
                          {"credential", "{{api_key}}"}});
        poll["extract"] = {{{"variable_name", "done"}, {"source", "body"}, {"path", "done"}}};
        poll["loop_config"] = {{"max_iterations", 10}, {"break_when", "{{steps.2.done}}"}};
        auto image = step("Describe", "POST", url("/never"), nullptr);
        image["condition"] = "{{has_image}}";
        auto upload = step("Upload", "POST", url("/upload"),
                           {{"auth_type", "basic"}, {"credential", "me:{{api_key}}"}});
        upload["body_content_type"] = "multipart/form-data";
        upload["multipart_parts"] = {{{"name", "note"}, {"value", "hi"}, {"part_type", "text"}},
                                     {{"name", "doc"},
                                      {"value", "aGVsbG8="},
                                      {"part_type", "file"},
                                      {"filename", "a.txt"},
                                      {"content_type", "text/plain"}}};
        upload["extract"] = {{{"variable_name", "size"}, {"source", "body"}, {"path", "size"}}};
        auto answer = step(
            "Answer", "GET", url("/stream"),
            {{"auth_type", {{"api_key_query", {{"param_name", "key"}}}}}, {"credential", "{{api_key}}"}});
        answer["stream_path"] = "d";
        answer["extract"] = {{{"variable_name", "text"}, {"source", "body"}, {"path", ""}}};
        return {{"version", 1},
                {"variables", Json::array()},
                {"steps", {start, poll, image, upload, answer}},
                {"result_from", "steps.5.text"}};
    }

    std::string create_connection() {
        const Json record{{"provider_id", "custom_api"},
                          {"display_name", "Jobs"},
                          {"capabilities", {"llm"}},
                          {"model_id", ""},
                          {"custom_api_config", config()}};
        const auto id =
            app.ok("create_connection", {{"connection", record}})["connection_id"].get<std::string>();
        app.ok("save_connection_secret", {{"connectionId", id}, {"payload", {{"secret", key}}}});
        return id;
    }

    TestApp app;
    LoopbackServer<> service_;
    std::atomic<int> polls_ = 0;
    Guarded<std::string> prompt_{"Prompt"};
};

TEST_F(CustomApiService, AConnectionRunsEveryStepFromATestAndFromAnAction) {
    const auto id = create_connection();
    EXPECT_EQ(app.ok("test_connection", {{"connectionId", id}, {"testMessage", "ping"}}),
              (Json{{"response", "Hello"}, {"success", true}}));
    EXPECT_EQ(*prompt_.lock(), "ping");
    EXPECT_EQ(polls_, 3) << "the loop stops once the job is done";

    auto& state = app.state();
    state.settings->lock()->routing_defaults.default_llm_connection_id = id;
    ASSERT_OK(app.clipboard->write_text("copied text"));
    auto ports = pipeline_ports_from_state(state);
    ActionDefinition action;
    action.prompt_text = "Summarise";
    const auto output = execute_pipeline({.action = action}, ports);
    ASSERT_TRUE(output) << output.error().message;
    EXPECT_EQ(output->result, "Hello");
    EXPECT_THAT(*prompt_.lock(), HasSubstr("copied text"));
}

TEST_F(CustomApiService, DebugRunShowsEachStepWithoutTheKey) {
    const auto records =
        app.ok("debug_custom_api_config", {{"config", config()}, {"testVariables", {{"api_key", key}}}});
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1]["loop_iterations"], 3);
    EXPECT_EQ(records[1]["extracted_variables"], (Json{{{"key", "done"}, {"value", "true"}}}));
    EXPECT_EQ(records[2]["skipped"], true);
    EXPECT_EQ(records[3]["request_body"], "[multipart/form-data: 2 parts]");
    EXPECT_EQ(records[4]["extracted_variables"][0]["value"], "Hello");
    EXPECT_EQ(records[4]["response_status"], 200);
    EXPECT_THAT(records.dump(), testing::Not(HasSubstr(key)));
}

TEST_F(CustomApiService, ConfigurationSurvivesExportAndImportInBothForms) {
    const auto imported = [&](std::string format) {
        const auto text = app.ok("serialize_custom_api_config", {{"config", config()}, {"format", format}});
        return app.ok("import_custom_api_config", {{"content", text}, {"format", format}});
    };
    const auto original =
        app.ok("import_custom_api_config", {{"content", config().dump()}, {"format", "json"}});
    EXPECT_EQ(imported("json"), original);
    EXPECT_EQ(imported("yaml"), original);
    EXPECT_EQ(error_of(app.call("import_custom_api_config", {{"content", "{}"}, {"format", "yml"}})),
              "Unsupported format: 'yml'");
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
