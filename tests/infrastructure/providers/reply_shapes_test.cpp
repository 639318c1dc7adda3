/*
 * Checks how provider clients turn a service's JSON reply into text and token usage, with a local
 * HTTP server in place of the real services. A test sets the reply body first, then calls a client
 * whose endpoint_url points at that server, and then compares the parsed answer or the requests
 * that arrived. The reply and the request list are shared between the test and the server's
 * handler, so both sit in Guarded and are read as copies.
 */
#include "base/guarded.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/model_catalog/model_catalog.h"
#include "infrastructure/providers/provider_registry.h"
#include "support/checks.h"
#include "support/loopback_server.h"

namespace bw {
namespace {

/// Answers every call with the body that the test set, and keeps what arrived at each path: the body, or
/// the language field of a form.
class ScriptedService {
public:
    ScriptedService() {
        // The pattern matches every path, so one handler serves all protocols and the test can see
        // which route a client chose.
        server_.server().Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            requests_.lock()->emplace_back(request.path, request.is_multipart_form_data()
                                                             ? request.get_file_value("language").content
                                                             : request.body);
            response.set_content(reply_.copy(), "application/json");
        });
        // Starts only after the route is registered, so no request can meet a server without it.
        server_.start();
    }
    void reply(std::string body) { *reply_.lock() = std::move(body); }
    std::vector<std::pair<std::string, std::string>> requests() { return requests_.copy(); }
    [[nodiscard]] std::string url(std::string_view path) const { return server_.url(path); }

private:
    Guarded<std::string> reply_{"Scripted reply"};
    Guarded<std::vector<std::pair<std::string, std::string>>> requests_{"Requests"};
    // Declared last and so destroyed first, while reply_ and requests_, which its handler uses,
    // still exist.
    LoopbackServer<> server_;
};

TEST(ReplyShapes, EachProtocolsReplyBecomesTextAndUsage) {
    ScriptedService service;
    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    struct Case {
        std::string provider;
        std::string path;
        std::string reply;
        std::string text;
        // Empty when the reply carries no usage, which must not be reported as zero tokens.
        std::optional<std::uint32_t> total;
    };
    // Text parts are joined ("a" and "b" give "ab"), while parts of another type, thinking blocks
    // and parts marked as thought are left out. A null content is an empty text, not an error.
    // OpenAI's and Anthropic's totals are sums, 2 + 3 = 5 and 1 + 1 = 2. Google's total is taken
    // as sent: 9, although 4 + 1 is 5.
    for (
        const auto& [provider_id, path, reply, text, total] : std::vector<Case>{
            {"openai", "/v1",
             R"({"choices":[{"message":{"content":"plain"}}],"usage":{"prompt_tokens":2,"completion_tokens":3}})",
             "plain", 5},
            {"openai", "/v1",
             R"({"choices":[{"message":{"content":[{"type":"text","text":"a"},{"type":"x"},{"type":"text","text":"b"}]}}]})",
             "ab", std::nullopt},
            {"deepseek", "", R"({"choices":[{"message":{"content":null}}]})", "", std::nullopt},
            {"anthropic", "/v1",
             R"({"content":[{"type":"thinking"},{"type":"text","text":"hi"}],"usage":{"input_tokens":1,"output_tokens":1}})",
             "hi", 2},
            {"google", "/v1beta",
             R"({"candidates":[{"content":{"parts":[{"text":"hmm","thought":true},{"text":"yes"}]}}],"usageMetadata":{"promptTokenCount":4,"candidatesTokenCount":1,"totalTokenCount":9}})",
             "yes", 9},
        }) {
        service.reply(reply);
        auto provider = registry.get_provider(provider_id);
        ASSERT_OK(provider);
        const auto answer = (*provider)->chat(
            {{.role = "user", .content = "Hi"}},
            {.provider_id = provider_id, .model = "m", .api_key = "k", .endpoint_url = service.url(path)});
        ASSERT_TRUE(answer) << provider_id << ": " << answer.error().message;
        EXPECT_EQ(answer->text, text) << provider_id;
        EXPECT_EQ(answer->usage ? std::optional(answer->usage->total_tokens) : std::nullopt, total)
            << provider_id;
    }
}

TEST(ReplyShapes, LocalRunnersKeepTheirModelAndSpeechServersTheirRoute) {
    ScriptedService service;
    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    // One body holds both a chat answer and a transcript, so it serves both halves of the test.
    service.reply(R"({"choices":[{"message":{"content":"ok"}}],"text":"heard"})");
    auto ollama = registry.get_provider("ollama");
    ASSERT_OK(ollama);
    for (const auto minutes : {0U, 15U})
        EXPECT_TRUE((*ollama)->chat({{.role = "user", .content = "Hi"}}, {.provider_id = "ollama",
                                                                          .model = "llama3",
                                                                          .endpoint_url = service.url("/v1/"),
                                                                          .keep_alive_minutes = minutes}));
    auto requests = service.requests();
    // Two chats make four requests, because each also posts to /api/generate. That route lies
    // outside the /v1/ of the endpoint. Entries 1 and 3 are the keep-alive requests: 0 minutes
    // becomes -1, and 15 becomes "15m".
    ASSERT_EQ(requests.size(), 4U);
    EXPECT_EQ(requests[1], (std::pair<std::string, std::string>{"/api/generate",
                                                                R"({"model":"llama3","keep_alive":-1})"}));
    EXPECT_EQ(requests[3].second, R"({"model":"llama3","keep_alive":"15m"})");

    auto localai = registry.get_provider("localai");
    const auto heard = (*localai)->transcribe(
        {.audio = "RIFF", .format = "wav"},
        {.provider_id = "localai", .model = "whisper-1", .endpoint_url = service.url("/inference")});
    ASSERT_TRUE(heard) << heard.error().message;
    EXPECT_EQ(heard->text, "heard");
    requests = service.requests();
    // The endpoint's path is used as given, with no transcription route added to it.
    EXPECT_EQ(requests.back().first, "/inference");
    EXPECT_EQ(requests.back().second, "auto") << "the language when none is given";
}

}  // namespace
}  // namespace bw
