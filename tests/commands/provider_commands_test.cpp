#include "config/settings.h"
#include "fakes/fake_credentials.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/model_catalog/model_catalog.h"
#include "support/app/test_app.h"
#include "support/loopback_server.h"

namespace bw {
namespace {

using testing::HasSubstr;

/// A local model runner: the chat route, and the route that unloads a model.
class ProviderCommands : public testing::Test {
protected:
    ProviderCommands() {
        runner_.server().Post(
            "/v1/chat/completions", [this](const httplib::Request&, httplib::Response& response) {
                ++chats_;
                response.set_content(R"({"choices":[{"message":{"content":"pong"}}]})", "application/json");
            });
        runner_.server().Post(
            "/silent/v1/chat/completions", [](const httplib::Request&, httplib::Response& response) {
                response.set_content(R"({"choices":[{"finish_reason":"stop","message":{"content":" \n"}}]})",
                                     "application/json");
            });
        runner_.server().Post("/api/generate",
                              [this](const httplib::Request& request, httplib::Response& response) {
                                  *unloads_.lock() = request.body;
                                  if (request.body.find("missing") != std::string::npos) {
                                      response.status = 404;
                                      response.set_content("model 'missing' not found", "text/plain");
                                  }
                              });
        runner_.start();
    }

    std::string create(std::string provider, std::vector<std::string> capabilities, std::string model = "m",
                       std::optional<std::string> endpoint = std::nullopt) {
        Json record{{"provider_id", provider},
                    {"capabilities", capabilities},
                    {"model_id", model},
                    {"endpoint_url", endpoint.value_or(runner_.url("/v1/"))}};
        return app.ok("create_connection", {{"connection", record}})["connection_id"].get<std::string>();
    }

    Json test(const std::string& id) {
        return app.ok("test_connection", {{"connectionId", id}, {"testMessage", "ping"}});
    }

    TestApp app;
    LoopbackServer<> runner_;
    std::atomic<int> chats_ = 0;
    Guarded<std::string> unloads_{"Unload requests"};
};

TEST_F(ProviderCommands, TestConnectionAnswersTheReplyOrWhyThereIsNone) {
    const auto local = create("ollama", {"llm"});
    EXPECT_EQ(test(local), (Json{{"response", "pong"}, {"success", true}}));

    const auto stt_only = create("ollama", {"stt"});
    EXPECT_EQ(test(stt_only)["response"],
              "Connection saved. STT connections are tested when you record audio.");

    const auto cloud = create("openai", {"llm"}, "gpt-5.2", runner_.url("/v1"));
    EXPECT_EQ(test(cloud), (Json{{"error", "Authentication failed"}, {"success", false}}))
        << "nothing sent without a key";
    EXPECT_EQ(chats_, 1);

    EXPECT_EQ(test(create("ollama", {"llm"}, "m", runner_.url("/silent/v1"))),
              (Json{{"error", "The model sent an empty reply."}, {"success", false}}))
        << "a reply of nothing shows no working connection";

    app.state().settings->lock()->safety.daily_api_call_limit = 1;
    EXPECT_THAT(error_of(app.call("test_connection", {{"connectionId", local}, {"testMessage", "ping"}})),
                HasSubstr("Daily API limit reached (3/1)"))
        << "the call without a key counted too";
    EXPECT_EQ(error_of(app.call("test_connection", {{"connectionId", "nobody"}, {"testMessage", "ping"}})),
              "Connection not found");
}

TEST_F(ProviderCommands, AnEndpointIsKeptAsTheUserChoseItOrRefusedWithItsReason) {
    // A cloud service reached through a proxy on this machine.
    const auto proxied = create("openai", {"llm"}, "gpt-5.2", runner_.url("/v1"));
    EXPECT_EQ(app.state().connection_catalog->lock()->connections().back().endpoint_url, runner_.url("/v1"));
    EXPECT_FALSE(proxied.empty());
    for (const auto& [endpoint, reason] :
         {std::pair{"https://10.0.0.5/v1", "This endpoint points at a private network"},
          {"https://169.254.169.254/v1", "This endpoint points at a private network"},
          {"http://api.example.com/v1", "HTTP endpoints are only allowed for localhost"}}) {
        const Json record{{"provider_id", "openai"},
                          {"capabilities", {"llm"}},
                          {"model_id", "gpt-5.2"},
                          {"endpoint_url", endpoint}};
        EXPECT_THAT(error_of(app.call("create_connection", {{"connection", record}})), HasSubstr(reason))
            << endpoint;
    }
}

TEST_F(ProviderCommands, UnloadAsksTheRunnerItselfWhateverTheEndpointEndsWith) {
    for (const auto& endpoint : {runner_.url("/v1/"), runner_.url("/v1/v1"), runner_.url("/")}) {
        unloads_.lock()->clear();
        EXPECT_EQ(
            app.ok("unload_ollama_model", {{"connectionId", create("ollama", {"llm"}, "llama3", endpoint)}}),
            (Json{{"status", "ok"}}))
            << endpoint;
        EXPECT_EQ(unloads_.copy(), R"({"keep_alive":0,"model":"llama3"})") << endpoint;
    }
    EXPECT_EQ(
        error_of(app.call("unload_ollama_model", {{"connectionId", create("ollama", {"llm"}, "missing")}})),
        "Failed to unload model: 404 Not Found: model 'missing' not found");
}

TEST_F(ProviderCommands, ProvidersAreServedForThePagesLanguageAndTheCatalogRefreshesThem) {
    const auto providers = app.ok("get_providers");
    ASSERT_TRUE(providers.is_array());
    EXPECT_EQ(providers[0]["provider_id"], "openai");
    EXPECT_EQ(providers[0]["child_presets"][0], (Json{{"preset_id", "transcribe"},
                                                      {"label", "child_preset.transcribe_label"},
                                                      {"model_id", "gpt-transcribe"},
                                                      {"default_for", {"stt"}},
                                                      {"default_priority", 10}}));

    app.write_data("locales/de.json", R"({"hint.setup_template": "Tipp: {llm_model}{companion_suffix}.",
        "hint.setup_template_stt": ", {stt_model} für Sprache"})");
    app.ok("patch_settings", {{"patch", {{"app", {{"language", "de"}}}}}});
    EXPECT_EQ(
        app.ok("get_providers")[0]["setup_hint"],
        "Tipp: gpt-5.2, gpt-transcribe für Sprache, gpt-audio-1.5 for voice input (instruct or transcribe "
        "mode).")
        << "the set-up tip in the chosen language, English where it has no text";
    app.ok("patch_settings", {{"patch", {{"app", {{"language", "en"}}}}}});

    Json data = Json::array();
    // Each in its service's own naming, or a refresh drops it.
    for (const auto* name : {"openai/gpt-9.{}", "anthropic/claude-sonnet-9.{}", "google/gemini-9.{}-flash"})
        for (int i = 0; i < 7; ++i)
            data.push_back(
                {{"id", fmt::format(fmt::runtime(name), i)},
                 {"created", i},
                 {"architecture", {{"input_modalities", {"text"}}, {"output_modalities", {"text"}}}}});
    LoopbackServer<> models;
    models.server().Get("/models", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(Json{{"data", data}}.dump(), "application/json");
    });
    models.start();
    *app.state().model_catalog->lock() =
        ModelCatalogService(app.state().data_dir / "model_catalog.json", models.url("/models"));

    EXPECT_EQ(app.ok("refresh_model_catalog"), (Json{{"status", "ok"},
                                                     {"message", "Model catalog updated"},
                                                     {"total_models", 21},
                                                     {"providers_updated", 3}}));
    const auto llm = app.ok("get_providers")[1]["curated_models"]["llm"];
    EXPECT_EQ(llm.front(), "claude-sonnet-4-6");
    EXPECT_EQ(llm.back(), "claude-sonnet-9-0");
}

}  // namespace
}  // namespace bw
