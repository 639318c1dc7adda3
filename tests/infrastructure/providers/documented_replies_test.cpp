/*
 * Feeds the providers canned replies through a loopback server and checks how they read them:
 * which replies count as refusals, which as cut short, and which error category and text a failure
 * gets. A test builds the real provider registry on a real HTTP client, sets the next answer on
 * the service, and then calls the provider with the service's address as its endpoint. Thus a
 * request and its reply pass through the same code as in the program. The answer is shared between
 * the test and the server's threads behind a lock, and must be set before the call that should
 * receive it.
 */
#include "base/guarded.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/model_catalog/model_catalog.h"
#include "infrastructure/providers/provider_registry.h"
#include "support/checks.h"
#include "support/loopback_server.h"

// The bodies below are the services' documented answers: the stops of a reply that came back with 200, and
// the failure bodies of each service.
namespace bw {
namespace {

// An empty retry_after sends no such header. The fields are filled by position in the tables
// below, so their order matters.
struct Answer {
    int status = 200;
    std::string body;
    std::string retry_after;
};

/// Answers every call with the status, body and retry-after header that the test set.
class AnsweringService {
public:
    // The pattern takes a POST to any path, so the providers may build their own URLs. The handler
    // holds a pointer to this object, which must therefore stay in place while the server runs.
    AnsweringService() {
        server_.server().Post(".*", [this](const httplib::Request&, httplib::Response& response) {
            // A copy is taken so that the lock is not held while the response is filled in.
            const auto answer = answer_.copy();
            response.status = answer.status;
            if (!answer.retry_after.empty()) response.set_header("retry-after", answer.retry_after);
            response.set_content(answer.body, "application/json");
        });
        server_.start();
    }
    // Replaces the whole answer, so a status or retry-after of an earlier case cannot carry over
    // into the next.
    void answer(Answer answer) { *answer_.lock() = std::move(answer); }
    [[nodiscard]] std::string url(std::string_view path) const { return server_.url(path); }

private:
    // Declared before the server, so it is destroyed after it: the handler reads this member.
    Guarded<Answer> answer_{"Answer"};
    LoopbackServer<> server_;
};

// What the endpoint of each provider carries after the host. chat_with() looks its provider up
// with at(), which throws for an id that is not listed, so a new provider in the chat tables needs
// an entry here.
const std::map<std::string, std::string, std::less<>> paths{
    {"openai", "/v1"},  {"azure-openai", ""}, {"anthropic", "/v1"}, {"google", "/v1beta"},
    {"mistral", "/v1"}, {"deepseek", ""},     {"elevenlabs", ""},
};

// Sends one short message through the named provider. The key is a recognisable text, which the
// test of the error bodies searches for in the messages.
ProviderResult<ChatResponse> chat_with(const ProviderRegistry& registry, const AnsweringService& service,
                                       const std::string& provider_id) {
    auto provider = registry.get_provider(provider_id);
    EXPECT_TRUE(provider) << provider_id;
    return (*provider)->chat({{.role = "user", .content = "Hi"}},
                             {.provider_id = provider_id,
                              .model = "m",
                              .api_key = "key-1234",
                              .endpoint_url = service.url(paths.at(provider_id)),
                              .max_tokens = 64});
}

TEST(DocumentedReplies, RefusalsBlocksAndFiltersGiveTheirOwnTextAndNoReply) {
    AnsweringService service;
    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    // All of these come back with status 200, so the body alone shows that there is no proper
    // reply. Anthropic's stop "refusal" gives two texts: with empty content the request was
    // blocked, while with some content it was declined and the words are quoted. Where a service
    // lists its ratings, the message names those that were triggered: "violence" has filtered set
    // to true and is named, "hate" has false and is left out. Text written before the block, such
    // as "Half" or "Partly", is not passed on.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"openai",
         R"({"choices":[{"finish_reason":"stop","message":{"role":"assistant","content":null,"refusal":"I can't help with that."}}]})",
         "OpenAI declined this request.\n\nIts answer: I can't help with that."},
        {"anthropic",
         R"({"type":"message","role":"assistant","content":[],"stop_reason":"refusal","usage":{"input_tokens":3,"output_tokens":0}})",
         "Anthropic blocked this request or its reply for safety reasons (refusal)."},
        {"anthropic",
         R"({"type":"message","role":"assistant","content":[{"type":"text","text":"I won't write that."}],"stop_reason":"refusal"})",
         "Anthropic declined this request.\n\nIts answer: I won't write that."},
        {"google", R"({"promptFeedback":{"blockReason":"PROHIBITED_CONTENT"}})",
         "Google Gemini blocked this request or its reply for safety reasons (PROHIBITED_CONTENT)."},
        {"google",
         R"({"candidates":[{"content":{"parts":[{"text":"Half"}]},"finishReason":"SAFETY","safetyRatings":[{"category":"HARM_CATEGORY_HARASSMENT","probability":"HIGH","blocked":true},{"category":"HARM_CATEGORY_HATE_SPEECH","probability":"NEGLIGIBLE"}]}]})",
         "Google Gemini blocked this request or its reply for safety reasons (SAFETY "
         "(HARM_CATEGORY_HARASSMENT))."},
        {"azure-openai",
         R"({"choices":[{"finish_reason":"content_filter","message":{"role":"assistant","content":"Partly"},"content_filter_results":{"hate":{"filtered":false,"severity":"safe"},"violence":{"filtered":true,"severity":"medium"}}}]})",
         "Azure OpenAI’s content filter blocked this request or its reply (violence)."},
    };
    for (const auto& [provider_id, body, text] : cases) {
        service.answer({.body = body});
        const auto reply = chat_with(registry, service, provider_id);
        ASSERT_FALSE(reply) << provider_id << " gave " << reply->text;
        // The full text is compared, since it reaches the user without additions.
        EXPECT_EQ(reply.error().message, text);
        EXPECT_TRUE(reply.error().shown_as_is) << "callers must not add a guess at the cause";
    }
}

TEST(DocumentedReplies, AReplyCutOffByTheTokenLimitSaysSo) {
    AnsweringService service;
    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    // The last entry tells whether the stop reason means the token limit. The services name it
    // differently: "length", "model_length", "max_tokens" and "MAX_TOKENS". Unlike a block, such a
    // stop is still a success, and the partial text is returned with the flag set.
    const std::vector<std::tuple<std::string, std::string, bool>> cases{
        {"openai", R"({"choices":[{"finish_reason":"length","message":{"content":"The begin"}}]})", true},
        {"mistral", R"({"choices":[{"finish_reason":"model_length","message":{"content":"The begin"}}]})",
         true},
        {"openai", R"({"choices":[{"finish_reason":"stop","message":{"content":"The begin"}}]})", false},
        {"anthropic", R"({"content":[{"type":"text","text":"The begin"}],"stop_reason":"max_tokens"})", true},
        {"anthropic", R"({"content":[{"type":"text","text":"The begin"}],"stop_reason":"end_turn"})", false},
        {"google",
         R"({"candidates":[{"content":{"parts":[{"text":"The begin"}]},"finishReason":"MAX_TOKENS"}]})",
         true},
        {"google", R"({"candidates":[{"content":{"parts":[{"text":"The begin"}]},"finishReason":"STOP"}]})",
         false},
    };
    for (const auto& [provider_id, body, cut_off] : cases) {
        service.answer({.body = body});
        const auto reply = chat_with(registry, service, provider_id);
        ASSERT_TRUE(reply) << provider_id << ": " << reply.error().message;
        EXPECT_EQ(reply->text, "The begin");
        EXPECT_EQ(reply->cut_off, cut_off) << provider_id << ": " << body;
    }
}

TEST(DocumentedReplies, EachServicesErrorBodiesAreClassifiedAsTheyAre) {
    AnsweringService service;
    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    // The start of the text is enough, because some messages go on with details from the service.
    struct Case {
        std::string provider_id;
        Answer answer;
        ErrorCategory category;
        std::string text_start;
    };
    // Status and wording alone do not settle the category. Google and OpenAI send the same quota
    // sentence with 429, but Google adds a retryDelay, so it is a rate limit, while OpenAI's code
    // "insufficient_quota" means spent credits. The wait can come from three places: the
    // retryDelay, where 36.5 seconds is rounded up to 37, the sentence "try again in 20s", or the
    // retry-after header with 12. Mistral gives none, so its text names no time.
    const std::vector<Case> cases{
        // Gemini's rate limit says "quota" but gives a wait: it is no spent balance.
        {"google",
         {429,
          R"({"error":{"code":429,"message":"You exceeded your current quota, please check your plan and billing details.","status":"RESOURCE_EXHAUSTED","details":[{"@type":"type.googleapis.com/google.rpc.QuotaFailure","violations":[{"quotaMetric":"generativelanguage.googleapis.com/generate_content_free_tier_requests"}]},{"@type":"type.googleapis.com/google.rpc.RetryInfo","retryDelay":"36.5s"}]}})"},
         ErrorCategory::api_limit_error,
         "Rate limited — try again in 37s."},
        {"openai",
         {429,
          R"({"error":{"message":"You exceeded your current quota, please check your plan and billing details.","type":"insufficient_quota","param":null,"code":"insufficient_quota"}})"},
         ErrorCategory::api_limit_error,
         "API credits exhausted."},
        {"openai",
         {429,
          R"({"error":{"message":"Rate limit reached for gpt-5.2 on requests per min (RPM): Limit 3, Used 3. Please try again in 20s.","type":"requests","param":null,"code":"rate_limit_exceeded"}})"},
         ErrorCategory::api_limit_error,
         "Rate limited — try again in 20s."},
        {"anthropic",
         {429,
          R"({"type":"error","error":{"type":"rate_limit_error","message":"Number of request tokens has exceeded your per-minute rate limit"}})",
          "12"},
         ErrorCategory::api_limit_error,
         "Rate limited — try again in 12s."},
        {"anthropic",
         {400,
          R"({"type":"error","error":{"type":"invalid_request_error","message":"Your credit balance is too low to access the Anthropic API. Please go to Plans & Billing to upgrade or purchase credits."}})"},
         ErrorCategory::api_limit_error,
         "API credits exhausted."},
        {"anthropic",
         {529, R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})"},
         ErrorCategory::provider_error,
         "Anthropic API Error (529): "},
        {"mistral",
         {429,
          R"({"object":"error","message":"Requests rate limit exceeded","type":"rate_limited","code":"1300"})"},
         ErrorCategory::api_limit_error,
         "API rate limit hit."},
        {"deepseek",
         {402,
          R"({"error":{"message":"Insufficient Balance","type":"unknown_error","param":null,"code":"invalid_request_error"}})"},
         ErrorCategory::api_limit_error,
         "API credits exhausted."},
        {"azure-openai",
         {400,
          R"({"error":{"message":"The response was filtered due to the prompt triggering Azure OpenAI's content management policy.","type":null,"param":"prompt","code":"content_filter","status":400,"innererror":{"code":"ResponsibleAIPolicyViolation","content_filter_result":{"hate":{"filtered":false,"severity":"safe"},"jailbreak":{"filtered":true,"detected":true}}}}})"},
         ErrorCategory::provider_error,
         "Azure OpenAI’s content filter blocked this request or its reply (jailbreak)."},
        {"google",
         {400,
          R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT","details":[{"@type":"type.googleapis.com/google.rpc.ErrorInfo","reason":"API_KEY_INVALID","domain":"googleapis.com"}]}})"},
         ErrorCategory::auth_missing,
         "Authentication failed: Google Gemini API Error (400): "},
        {"openai",
         {401,
          R"({"error":{"message":"Incorrect API key provided: key-1234.","type":"invalid_request_error","code":"invalid_api_key"}})"},
         ErrorCategory::auth_missing,
         "Authentication failed: OpenAI API Error (401): "},
    };
    // A status of 400 covers three outcomes in this table: Anthropic's low balance is a limit,
    // Azure's filter is a provider error, and Google's invalid key is a matter of authentication.
    // The body has to be read before the status is judged.
    for (const auto& [provider_id, answer, category, text_start] : cases) {
        service.answer(answer);
        const auto reply = chat_with(registry, service, provider_id);
        ASSERT_FALSE(reply) << provider_id;
        EXPECT_EQ(reply.error().category, category) << provider_id << ": " << reply.error().message;
        EXPECT_THAT(reply.error().message, testing::StartsWith(text_start)) << provider_id;
        // OpenAI's 401 body repeats the key, so it must be taken out of the message before that is
        // shown or logged.
        EXPECT_FALSE(reply.error().message.contains("key-1234")) << reply.error().message;
    }
}

// ElevenLabs answers 401 both for spent credits and for a key without the needed permission, so
// the status inside "detail" has to decide. Taking 401 as a key problem at once would send the
// user to the settings when the balance is what ran out.
TEST(DocumentedReplies, AnElevenLabsBalanceThatRanOutIsNoMissingKey) {
    AnsweringService service;
    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    auto voice = registry.get_provider("elevenlabs");
    ASSERT_OK(voice);
    const ProviderConfig config{
        .provider_id = "elevenlabs", .api_key = "key-1234", .endpoint_url = service.url("")};
    const AudioGenRequest speech{.text = "Hello", .model = "eleven_multilingual_v2", .voice_id = "v1"};

    // The code "quota_exceeded" outweighs the 401 around it.
    service.answer(
        {401,
         R"({"detail":{"status":"quota_exceeded","message":"This request exceeds your quota of 10000. You have 3 credits remaining, while 5 credits are required for this request."}})"});
    auto made = (*voice)->synthesize(speech, config);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().category, ErrorCategory::api_limit_error);
    EXPECT_THAT(made.error().message, testing::StartsWith("API credits exhausted."));

    // A limit on parallel requests passes by itself, so it shares the category of the spent
    // balance but must not claim that credits are gone.
    service.answer(
        {429,
         R"({"detail":{"status":"too_many_concurrent_requests","message":"Too many concurrent requests."}})"});
    made = (*voice)->synthesize(speech, config);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().category, ErrorCategory::api_limit_error);
    EXPECT_THAT(made.error().message, testing::StartsWith("API rate limit hit."));

    // The counterpart to the first case: the same 401, but with a status that does concern the
    // key, so it stays an authentication error.
    service.answer(
        {401,
         R"({"detail":{"status":"missing_permissions","message":"The API key is missing text_to_speech."}})"});
    made = (*voice)->synthesize(speech, config);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().category, ErrorCategory::auth_missing);
}

}  // namespace
}  // namespace bw
