#pragma once

#include "base/crypto.h"
#include "base/guarded.h"
#include "base/json.h"
#include "support/app/test_app.h"
#include "support/loopback_server.h"

#include <atomic>
#include <string>
#include <string_view>

namespace bw {

/// A service that starts a job, is polled until the job is done, takes an upload and streams its answer,
/// each route with its own kind of authentication; and the configuration that drives it.
struct CustomApiService {
    static constexpr std::string_view key = "sk-live-0123456789abcdef";

    CustomApiService() {
        auto& server = service.server();
        server.Post("/jobs", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.get_header_value("Authorization") != fmt::format("Bearer {}", key))
                response.status = 401;
            *prompt.lock() = nlohmann::json::parse(request.body)["text"].get<std::string>();
            response.set_content(R"({"id": 7})", "application/json");
        });
        server.Get("/jobs/7", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.get_header_value("X-Api-Key") != key) response.status = 401;
            response.set_content(fmt::format(R"({{"done": {}}})", ++polls >= 3), "application/json");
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
        service.start();
    }

    Json config() const {
        const auto url = [this](std::string_view path) { return service.url(path); };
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

    /// Adds a language connection that runs `config()` with the key stored as its secret; returns its id.
    std::string connect(TestApp& app) const {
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

    LoopbackServer<> service;
    std::atomic<int> polls = 0;
    Guarded<std::string> prompt{"Prompt"};
};

}  // namespace bw
