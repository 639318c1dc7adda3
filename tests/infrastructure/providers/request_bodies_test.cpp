/*
 * Checks what provider clients send: the body, the path and the query of each call. Most tests
 * point a client at a local server that records each request and gives a reply the client can
 * parse, then look at the last recorded entry. Two tests leave the judging to Node scripts: one
 * validates chat bodies written to a JSON file, the other records real calls and compares them in
 * a second run. Calls are made one after another, so the latest record belongs to the call that
 * just returned.
 */
#include "base/crypto.h"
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
    // Picks the reply shape by the end of the path, since a client whose reply doesn't parse would
    // fail the call before its body is examined. The last branch covers OpenAI, Mistral and Azure,
    // which share one shape.
    CapturingService() {
        server_.server().Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            // The path here has no query, while target below keeps the query, which is where
            // Azure's api-version shows up.
            bodies_.lock()->emplace_back(request.path, request.body);
            paths_.lock()->push_back(request.target);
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
    /// With their queries.
    std::vector<std::string> paths() { return paths_.copy(); }

private:
    Guarded<std::vector<std::pair<std::string, std::string>>> bodies_{"Captured bodies"};
    Guarded<std::vector<std::string>> paths_{"Captured paths"};
    // Declared last and so destroyed first, before the two records that its handler writes to.
    LoopbackServer<> server_;
};

// Runs the same conversation through five clients and collects each body beside the name of the
// request type it has to satisfy. The script gets all of them in one file, so a single run judges
// every protocol.
TEST(RequestBodies, ChatBodiesWithAnImageMatchTheOfficialSdkTypes) {
    CapturingService service;
    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    // Images come in two forms: bare base64 in the first message and a full data URL in the third.
    // Both must end up valid in each protocol. The assistant's turn between them checks that a
    // history with both roles is carried.
    const std::vector<ProviderMessage> messages{
        {.role = "user", .content = "Describe this", .image = std::string(pixel)},
        {.role = "assistant", .content = "A pixel."},
        {.role = "user", .content = "And now?", .image = fmt::format("data:image/jpeg;base64,{}", pixel)},
    };
    // Provider, base path and request type. Azure has an empty base because its client adds the
    // /openai/deployments route itself.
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
        // The call has returned by now, so the last body is the one it sent.
        const auto body = parse_json(service.bodies().back().second);
        ASSERT_OK(body);
        cases.push_back({{"type", type}, {"body", *body}});
    }

    const TempDir folder;
    const auto file = folder.write("bodies.json", cases.dump());
    std::string output;
    // Success needs both the exit code 0 and the closing line "valid". The script's output is
    // shown when the code differs, as it is the only clue to which body was refused.
    EXPECT_EQ(run_node_script("tests/infrastructure/providers/validate_bodies.mjs", {file.string()}, output),
              0)
        << output;
    EXPECT_THAT(output, testing::EndsWith("valid\n"));
}

TEST(RequestBodies, EachProtocolCarriesTheSystemPromptImageAndLimitInItsOwnWay) {
    CapturingService service;
    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    // Makes one chat call and returns the path and the parsed body that arrived. A body that isn't
    // JSON comes back as a null value, so the checks on it can't pass by accident.
    const auto body_of = [&](std::string_view provider_id, std::string_view path) {
        auto provider = registry.get_provider(provider_id);
        // The question mark in the model name would start the query if it went into a URL
        // unescaped, and the recorded path would then end at "m". The slash added to the endpoint
        // checks that joining it with a route gives no double slash. The custom fields cover all
        // three transports, and X-Trace contains a line break that must not make the call fail.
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
        // An EXPECT, because GoogleTest's fatal assertions return without a value and this lambda
        // has to return a pair.
        EXPECT_TRUE(
            (*provider)->chat({{.role = "user", .content = "Hi", .image = std::string(pixel)}}, config));
        // Copies the pair, as bodies() returns a temporary that is gone after this statement.
        const auto [url, body] = service.bodies().back();
        return std::pair{url, parse_json(body).value_or(Json())};
    };

    const auto [openai_path, openai] = body_of("openai", "/v1");
    EXPECT_EQ(openai_path, "/v1/chat/completions");
    // The system prompt is the first message here, which puts the user's message at index 1, with
    // the image as the second part of its content.
    EXPECT_EQ(openai["messages"][0], Json({{"role", "system"}, {"content", "Be brief."}}));
    // The image went in as bare base64, so the client has to add the data URL prefix with the
    // media type.
    EXPECT_EQ(openai["messages"][1]["content"][1]["image_url"]["url"],
              fmt::format("data:image/png;base64,{}", pixel));
    EXPECT_EQ(openai["max_completion_tokens"], 99);
    // The config sets no temperature, and the client must not fill one in.
    EXPECT_FALSE(openai.contains("temperature"));
    EXPECT_EQ(openai["seed"], 7) << "a custom body field that is JSON goes as that value";
    // This entry is marked as a body field like seed, yet its reserved name keeps it out of the
    // request.
    EXPECT_FALSE(openai.contains("__custom_api_config__"));

    // The same limit of 99 goes under max_tokens here, not under OpenAI's max_completion_tokens.
    EXPECT_EQ(body_of("mistral", "/v1").second["max_tokens"], 99);
    // Azure takes the model from the path, as the deployment name. The question mark survives as
    // part of that segment.
    EXPECT_EQ(body_of("azure-openai", "").first, "/openai/deployments/m?1/chat/completions");

    const auto anthropic = body_of("anthropic", "/v1").second;
    // Anthropic has a field of its own for the system prompt, so messages[0] is already the user's
    // message, and its image comes as the first part.
    EXPECT_EQ(anthropic["system"], "Be brief.");
    EXPECT_EQ(anthropic["messages"][0]["content"][0]["source"]["media_type"], "image/png");
    EXPECT_FALSE(anthropic.contains("temperature"));

    // Gemini names the model in the path and nests the limit under generationConfig.
    const auto [gemini_path, gemini] = body_of("google", "/v1beta");
    EXPECT_EQ(gemini_path, "/v1beta/models/m?1:generateContent");
    EXPECT_EQ(gemini["systemInstruction"]["parts"][0]["text"], "Be brief.");
    EXPECT_EQ(gemini["generationConfig"]["maxOutputTokens"], 99);
}

TEST(RequestBodies, AzureNamesTheTokenLimitAsItsApiVersionKnowsIt) {
    CapturingService service;
    const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
    auto azure = registry.get_provider("azure-openai");
    ASSERT_OK(azure);
    // The switch to the new name falls between 2024-08-01-preview and 2024-09-01-preview. With no
    // version the new name is used, and the v1 format uses it too, even beside the old version
    // 2024-06-01.
    for (const auto& [version, format, field] :
         std::vector<std::tuple<std::optional<std::string>, std::optional<std::string>, std::string>>{
             {std::nullopt, std::nullopt, "max_completion_tokens"},
             {"2024-08-01-preview", std::nullopt, "max_tokens"},
             {"2024-06-01", std::nullopt, "max_tokens"},
             {"2024-09-01-preview", std::nullopt, "max_completion_tokens"},
             {"2025-04-01-preview", std::nullopt, "max_completion_tokens"},
             {"2024-06-01", "v1", "max_completion_tokens"},
         }) {
        const auto reply =
            (*azure)->chat({{.role = "user", .content = "Hi"}}, {.provider_id = "azure-openai",
                                                                 .model = "dep",
                                                                 .api_key = "key",
                                                                 .endpoint_url = service.url(""),
                                                                 .max_tokens = 99,
                                                                 .api_version = version,
                                                                 .api_format = format});
        ASSERT_TRUE(reply) << reply.error().message;
        const auto [path, sent] = service.bodies().back();
        const auto body = parse_json(sent).value_or(Json());
        EXPECT_EQ(body[field], 99) << version.value_or("default") << " " << format.value_or("legacy");
        // The limit and two other members make three. Sending both names for the limit would make
        // four.
        EXPECT_EQ(body.size(), 3U) << "one name for the limit only: " << sent;
    }
    // The first case gave no version, so the first recorded path shows the default one.
    EXPECT_EQ(service.paths().front(), "/openai/deployments/dep/chat/completions?api-version=2024-10-21")
        << "the default version is one that Azure still serves";
}

/// A WAV header and a few samples, the same bytes that the SDK side uploads.
const std::string wav = std::string("RIFF$\0\0\0WAVEfmt ", 16) + std::string(28, '\x01');

// Works in two steps: the script first runs as a server that records our calls, then runs again to
// compare the recording. The inner block ends the recorder before the comparison reads its file.
TEST(RequestBodies, EachCallIsSentAsTheServicesOfficialSdkSendsIt) {
    const TempDir folder;
    const auto recorded = folder.path() / "ours.json";
    const std::string script = "tests/infrastructure/providers/sdk_requests.mjs";
    {
        const NodeService recorder(script, {"capture", recorded.string()});
        // The recorder prints a line of JSON with its address, so waiting for that line also
        // ensures that it is up before the first call.
        const auto url = string_member(parse_json(recorder.ready_line()).value_or(Json()), "url");
        ASSERT_TRUE(url) << "the recorder did not start";
        const auto registry = build_provider_registry({.http = std::make_shared<HttpClient>()}, {});
        // The call's name becomes the first segment of the path, for example
        // /openai_chat_image/v1, and appears nowhere else in the request. The recorder can tell
        // calls apart only by it.
        const auto config = [&](std::string_view name, std::string_view provider_id, std::string_view base,
                                std::string model) {
            return ProviderConfig{.provider_id = std::string(provider_id),
                                  .model = std::move(model),
                                  .api_key = "key-1",
                                  .endpoint_url = fmt::format("{}/{}{}", *url, name, base),
                                  .max_tokens = 99};
        };
        const auto chat = [&](std::string_view name, std::string_view provider_id, std::string_view base,
                              std::string model, std::vector<ProviderMessage> messages) {
            auto provider = registry.get_provider(provider_id);
            ASSERT_OK(provider);
            const auto reply = (*provider)->chat(messages, config(name, provider_id, base, std::move(model)));
            EXPECT_TRUE(reply) << name << ": " << reply.error().message;
        };
        // The language is "de" in every transcription, while a prompt is sent only by the call
        // that passes one.
        const auto transcribe = [&](std::string_view name, std::string_view provider_id,
                                    std::string_view base, std::string model,
                                    std::optional<std::string> prompt = std::nullopt) {
            auto provider = registry.get_provider(provider_id);
            ASSERT_OK(provider);
            const auto reply = (*provider)->transcribe(
                {.audio = wav, .format = "wav", .language = "de", .prompt = std::move(prompt)},
                config(name, provider_id, base, std::move(model)));
            EXPECT_TRUE(reply) << name << ": " << reply.error().message;
        };
        const auto synthesize = [&](std::string_view name, AudioGenRequest request) {
            auto provider = registry.get_provider("elevenlabs");
            ASSERT_OK(provider);
            // The config's model stays empty because the speech request carries its own.
            const auto made = (*provider)->synthesize(request, config(name, "elevenlabs", "", ""));
            EXPECT_TRUE(made) << name << ": " << made.error().message;
        };

        const std::vector<ProviderMessage> image{
            {.role = "system", .content = "Be brief."},
            {.role = "user", .content = "Describe this", .image = std::string(pixel)}};
        // A message with audio and no text. The samples are base64 here, whereas transcribe()
        // takes the raw bytes.
        const std::vector<ProviderMessage> audio{{.role = "system", .content = "Transcribe."},
                                                 {.role = "user", .audio = to_base64(wav)}};
        chat("openai_chat_image", "openai", "/v1", "gpt-5.2", image);
        chat("openai_chat_audio", "openai", "/v1", "gpt-audio-1.5", audio);
        transcribe("openai_transcribe_list", "openai", "/v1", "gpt-transcribe");
        // The prompt contains a letter outside ASCII, so its encoding in the form is compared as
        // well.
        transcribe("openai_transcribe_one", "openai", "/v1", "whisper-1", "Names: Anaïs");
        // For Azure the model is the name of a deployment, so any name will do.
        chat("azure_chat_image", "azure-openai", "", "my-deployment", image);
        transcribe("azure_transcribe", "azure-openai", "", "my-whisper");
        chat("anthropic_chat_image", "anthropic", "/v1", "claude-sonnet-4-6", image);
        chat("gemini_chat_image", "google", "/v1beta", "gemini-flash-latest", image);
        chat("gemini_chat_audio", "google", "/v1beta", "gemini-flash-lite-latest", audio);
        chat("mistral_chat_image", "mistral", "/v1", "mistral-medium-latest", image);
        transcribe("mistral_transcribe", "mistral", "/v1", "voxtral-mini-transcribe-latest");
        // The voice settings are handed over as JSON text, and two of the calls below use the same
        // ones.
        const std::string settings = R"({"stability":0.5,"similarity_boost":0.75})";
        // The space in the voice id has to be escaped, since the id is a segment of the URL's
        // path.
        synthesize("eleven_speech", {.type = AudioGenType::text_to_speech,
                                     .text = "Read this aloud",
                                     .model = "eleven_multilingual_v2",
                                     .voice_id = "voice 1",
                                     .voice_settings = settings,
                                     .language_code = "de",
                                     .seed = 7,
                                     .output_format = "mp3_44100_128"});
        synthesize("eleven_sound", {.type = AudioGenType::sound_effect,
                                    .text = "Rain on a tin roof",
                                    .model = "eleven_text_to_sound_v2",
                                    .output_format = "mp3_44100_128",
                                    .sfx_duration_seconds = 2.5,
                                    .sfx_prompt_influence = 0.3,
                                    .sfx_loop = true});
        // Takes audio in place of text, and its voice settings come from the same JSON as for
        // speech.
        synthesize("eleven_voice_change", {.type = AudioGenType::voice_changer,
                                           .audio = wav,
                                           .model = "eleven_english_sts_v2",
                                           .voice_id = "voice 1",
                                           .voice_settings = settings,
                                           .seed = 7,
                                           .output_format = "mp3_44100_128",
                                           .vc_remove_background_noise = true});
        // Isolation is given nothing but the audio, so neither a model nor a voice is set.
        synthesize("eleven_isolation", {.type = AudioGenType::audio_isolation, .audio = wav});
        transcribe("eleven_transcribe", "elevenlabs", "", "scribe_v2");
    }
    std::string output;
    // The second run reads the file alone. It has to exit with 0 and also say that the calls
    // match.
    EXPECT_EQ(run_node_script(script, {"compare", recorded.string()}, output), 0) << output;
    EXPECT_THAT(output, testing::HasSubstr("calls match")) << output;
}

}  // namespace
}  // namespace bw
