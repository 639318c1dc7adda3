/*
 * Tests the ElevenLabs client against a local server with a scripted route for each call. The
 * handlers check the request themselves and answer with a recognisable wrong result when a field
 * is missing, so a bad request shows up in the test's comparison of the reply. One test follows
 * calls that succeed, the other those that are refused, either by the client before sending or by
 * the server.
 */
#include "infrastructure/http/http_client.h"
#include "infrastructure/providers/clients.h"
#include "support/checks.h"
#include "support/loopback_server.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

// GoogleTest builds a new fixture for each test, so every test has its own server and client.
class VoiceClient : public testing::Test {
protected:
    VoiceClient() {
        auto& server = service_.server();
        server.Post("/v1/speech-to-text", [](const httplib::Request& request, httplib::Response& response) {
            // An incomplete form still gets status 200, but its reply has no "text", so the
            // transcript can't match.
            const bool complete = request.has_file("file") &&
                                  request.get_file_value("model_id").content == "scribe_v2" &&
                                  request.get_file_value("language_code").content == "de" &&
                                  request.get_file_value("tag_audio_events").content == "false";
            response.set_content(complete ? R"({"text":"gesprochen"})" : R"({"detail":"incomplete"})",
                                 "application/json");
        });
        // The newer list always fails, which forces the voice listing to fall back to /v1/voices.
        server.Get("/v2/voices",
                   [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
        server.Get("/v1/voices", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(
                R"({"voices":[{"voice_id":"a","name":"Ann","category":"premade"},{"voice_id":"b","name":"Bo"}]})",
                "application/json");
        });
        // Reached only with the voice id "locked", as the id is the last segment of the path.
        server.Post("/v1/text-to-speech/locked", [](const httplib::Request&, httplib::Response& response) {
            response.status = 401;
            response.set_content(R"({"detail":{"status":"missing_permissions"}})", "application/json");
        });
        server.Post("/v1/sound-generation", [](const httplib::Request& request, httplib::Response& response) {
            // A body that isn't JSON counts as an empty value rather than ending the handler. A
            // sound effect must carry its duration of 2.5 and no voice settings.
            const auto body = parse_json(request.body).value_or(Json());
            response.set_content(
                body.value("duration_seconds", 0.0) == 2.5 && !body.contains("voice_settings") ? "sound-bytes"
                                                                                               : "wrong",
                "audio/mpeg");
        });
        service_.start();
    }

    // The model is needed only for transcription, since a speech request names its own.
    ProviderConfig config(std::string model = "") {
        return {.provider_id = "elevenlabs",
                .model = std::move(model),
                .api_key = "xi-key",
                .endpoint_url = service_.url()};
    }

    LoopbackServer<> service_;
    std::shared_ptr<HttpClient> http_ = std::make_shared<HttpClient>();
    // Must stay below http_, which its initialiser uses: members are initialised in the order of
    // their declaration.
    std::unique_ptr<AiProvider> client_ = make_voice_client({"elevenlabs", "ElevenLabs", true}, http_);
};

TEST_F(VoiceClient, TranscribesGeneratesAndListsVoices) {
    const auto text =
        client_->transcribe({.audio = "RIFF", .format = "wav", .language = "de"}, config("scribe_v2"));
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(text->text, "gesprochen");

    const auto sound = client_->synthesize({.type = AudioGenType::sound_effect,
                                            .text = "rain",
                                            .model = "eleven_text_to_sound_v2",
                                            .sfx_duration_seconds = 2.5},
                                           config());
    ASSERT_TRUE(sound) << sound.error().message;
    EXPECT_EQ(sound->audio, "sound-bytes");

    const auto voices = fetch_elevenlabs_voices(*http_, config());
    ASSERT_OK(voices);
    ASSERT_EQ(voices->size(), 2U) << "the older list serves when the newer fails";
    EXPECT_EQ((*voices)[0].category, "premade");
    // The second voice came without a category, which stays empty instead of becoming an empty
    // string.
    EXPECT_EQ((*voices)[1].category, std::nullopt);
}

TEST_F(VoiceClient, RefusesBadRequestsBeforeSendingAndNamesMissingPermissions) {
    // Returns the error's message, or "<sent>" when the call succeeds, so a request that slips
    // through fails the comparison visibly.
    const auto refused = [&](AudioGenRequest request) {
        const auto result = client_->synthesize(request, config());
        return result ? std::string("<sent>") : result.error().message;
    };
    EXPECT_EQ(refused({.text = "hi"}), "No voice configured for this action");
    // A voice is given so that the length of 40,001 characters is the reason for the refusal.
    EXPECT_EQ(refused({.text = std::string(40'001, 'a'), .voice_id = "v"}), "Text exceeds maximum length");
    // A prompt of blanks counts as none.
    EXPECT_EQ(refused({.type = AudioGenType::sound_effect, .text = " "}), "No prompt for sound effect");
    EXPECT_EQ(refused({.type = AudioGenType::audio_isolation}), "No audio input");
    // This request does go out, and the 401 with missing_permissions becomes a message that names
    // the permission.
    EXPECT_THAT(refused({.text = "hi", .voice_id = "locked"}),
                testing::StartsWith("API key missing permission: Text to Speech."));
}

}  // namespace
}  // namespace bw
