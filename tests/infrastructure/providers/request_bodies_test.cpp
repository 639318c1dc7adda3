#include "base/guarded.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/model_catalog/model_catalog.h"
#include "infrastructure/providers/provider_registry.h"
#include "support/checks.h"
#include "support/loopback_server.h"
#include "support/node_service.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

/// A 1x1 PNG.
constexpr std::string_view pixel =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

/// Answers each protocol's shortest reply and keeps every body that arrived.
class CapturingService {
public:
    CapturingService() {
        server_.server().Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            bodies_.lock()->emplace_back(request.path, request.body);
            if (request.path.ends_with("/messages"))
                response.set_content(R"({"content":[{"type":"text","text":"ok"}]})", "application/json");
            else if (request.path.ends_with(":generateContent"))
                response.set_content(R"({"candidates":[{"content":{"parts":[{"text":"ok"}]}}]})",
                                     "application/json");
            else
                response.set_content(R"({"choices":[{"message":{"content":"ok"}}]})", "application/json");
        });
        server_.start();
    }

    [[nodiscard]] std::string url(std::string_view path) const { return server_.url(path); }
    std::vector<std::pair<std::string, std::string>> bodies() { return bodies_.copy(); }

private:
    Guarded<std::vector<std::pair<std::string, std::string>>> bodies_{"Captured bodies"};
    LoopbackServer<> server_;
};

TEST(RequestBodies, ChatBodiesWithAnImageMatchTheOfficialSdkTypes) {
    CapturingService service;
    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    const std::vector<ProviderMessage> messages{
        {.role = "user", .content = "Describe this", .image = std::string(pixel)},
        {.role = "assistant", .content = "A pixel."},
        {.role = "user", .content = "And now?", .image = fmt::format("data:image/jpeg;base64,{}", pixel)},
    };
    const std::vector<std::tuple<std::string, std::string, std::string>> clients{
        {"openai", "/v1", "ChatCompletionsRequest"},     {"mistral", "/v1", "ChatCompletionsRequest"},
        {"azure-openai", "", "ChatCompletionsRequest"},  {"anthropic", "/v1", "MessagesRequest"},
        {"google", "/v1beta", "GenerateContentRequest"},
    };
    Json cases = Json::array();
    for (const auto& [provider_id, path, type] : clients) {
        auto provider = registry.get_provider(provider_id);
        ASSERT_OK(provider);
        const ProviderConfig config{.provider_id = provider_id,
                                    .model = "model-1",
                                    .api_key = "key",
                                    .endpoint_url = service.url(path),
                                    .system_prompt = "Be brief."};
        const auto reply = (*provider)->chat(messages, config);
        ASSERT_TRUE(reply) << provider_id << ": " << reply.error().message;
        EXPECT_EQ(reply->text, "ok");
        const auto body = parse_json(service.bodies().back().second);
        ASSERT_OK(body);
        cases.push_back({{"type", type}, {"body", *body}});
    }

    const TempDir folder;
    const auto file = folder.write("bodies.json", cases.dump());
    std::string output;
    EXPECT_EQ(run_node_script("tests/infrastructure/providers/validate_bodies.mjs", {file.string()}, output),
              0)
        << output;
    EXPECT_THAT(output, testing::EndsWith("valid\n"));
}

TEST(RequestBodies, EachProtocolCarriesTheSystemPromptImageAndLimitInItsOwnWay) {
    CapturingService service;
    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    const auto body_of = [&](std::string_view provider_id, std::string_view path) {
        auto provider = registry.get_provider(provider_id);
        const ProviderConfig config{.provider_id = std::string(provider_id),
                                    .model = "m?1",
                                    .api_key = "key",
                                    .endpoint_url = service.url(path) + "/",
                                    .system_prompt = "Be brief.",
                                    .max_tokens = 99,
                                    .custom_fields = {{"seed", "7", FieldTransport::body},
                                                      {"X-Trace", "a\r\nb", FieldTransport::header},
                                                      {"tier", "gold", FieldTransport::query},
                                                      {"__custom_api_config__", "{}", FieldTransport::body}}};
        EXPECT_TRUE(
            (*provider)->chat({{.role = "user", .content = "Hi", .image = std::string(pixel)}}, config));
        const auto [url, body] = service.bodies().back();
        return std::pair{url, parse_json(body).value_or(Json())};
    };

    const auto [openai_path, openai] = body_of("openai", "/v1");
    EXPECT_EQ(openai_path, "/v1/chat/completions");
    EXPECT_EQ(openai["messages"][0], Json({{"role", "system"}, {"content", "Be brief."}}));
    EXPECT_EQ(openai["messages"][1]["content"][1]["image_url"]["url"],
              fmt::format("data:image/png;base64,{}", pixel));
    EXPECT_EQ(openai["max_completion_tokens"], 99);
    EXPECT_FALSE(openai.contains("temperature"));
    EXPECT_EQ(openai["seed"], 7) << "a custom body field that is JSON goes as that value";
    EXPECT_FALSE(openai.contains("__custom_api_config__"));

    EXPECT_EQ(body_of("mistral", "/v1").second["max_tokens"], 99);
    EXPECT_EQ(body_of("azure-openai", "").first, "/openai/deployments/m?1/chat/completions");

    const auto anthropic = body_of("anthropic", "/v1").second;
    EXPECT_EQ(anthropic["system"], "Be brief.");
    EXPECT_EQ(anthropic["messages"][0]["content"][0]["source"]["media_type"], "image/png");
    EXPECT_FALSE(anthropic.contains("temperature"));

    const auto [gemini_path, gemini] = body_of("google", "/v1beta");
    EXPECT_EQ(gemini_path, "/v1beta/models/m?1:generateContent");
    EXPECT_EQ(gemini["systemInstruction"]["parts"][0]["text"], "Be brief.");
    EXPECT_EQ(gemini["generationConfig"]["maxOutputTokens"], 99);
}

}  // namespace
}  // namespace bw
