/*
 * Generates audio, transcribes recordings and lists voices over one speech service's HTTP
 * interface, with the key in the xi-api-key header. synthesize refuses incomplete input first,
 * then picks the path and a JSON or multipart body by generation type and returns the reply's
 * bytes as audio. transcribe posts a form and rewords most failures as transcription errors.
 * fetch_elevenlabs_voices needs no client object and tries a second path if the first fails.
 * Requests go out through send_request, and synthesize and the voice list give it rules that turn
 * permission refusals into their own messages.
 */
#include "base/text.h"
#include "infrastructure/http/url.h"
#include "infrastructure/providers/chat_protocol.h"
#include "infrastructure/providers/clients.h"
#include "locale/translate.h"

namespace bw {

Fields<Voice> json_fields(Tag<Voice>) {
    return {"Voice", field("voice_id", &Voice::voice_id), field("name", &Voice::name),
            field("category", &Voice::category)};
}

namespace {

using nlohmann::ordered_json;

// Both text limits are compared with char_count, not with the byte length, and a text exactly at
// the limit passes.
constexpr std::size_t max_speech_chars = 40'000;
constexpr std::size_t max_prompt_chars = 1'000;
// Set on synthesize requests only; transcribe and the voice list keep the request's default reply
// limit.
constexpr std::size_t max_audio_bytes = 100 * mebibyte;

// Isolation leaves the switch and shares the final return, so every path returns a key.
std::string_view permission_key(AudioGenType type) {
    switch (type) {
        case AudioGenType::text_to_speech: return "permission.tts";
        case AudioGenType::sound_effect: return "permission.sfx";
        case AudioGenType::voice_changer: return "permission.vc";
        case AudioGenType::audio_isolation: break;
    }
    return "permission.iso";
}

// The status alone is not enough: a 401 without this marker goes on to status_error, which reports
// it as a general authentication error.
bool lacks_permission(const HttpResponse& response) {
    return (response.status == 401 || response.status == 403) &&
           response.body.find("missing_permissions") != std::string::npos;
}

// Leaves file name and media type unset, unlike the audio parts, which carry both.
FormPart text_part(std::string name, std::string value) {
    return {std::move(name), std::move(value), {}, {}};
}

class VoiceClient final : public AiProvider {
public:
    VoiceClient(ProviderIdentity identity, std::shared_ptr<HttpClient> http)
        : identity_(std::move(identity)), http_(std::move(http)) {}

    ProviderResult<AudioGenResult> synthesize(const AudioGenRequest& generation,
                                              const ProviderConfig& config) override {
        const auto call = service_call(config, identity_.display_name);
        // Runs before the base URL is worked out, so a missing voice or text is reported ahead of
        // connection problems.
        TRY(refuse_early(generation, call));
        auto base = request_base(call, config, identity_.requires_auth);
        if (!base) return std::unexpected(std::move(base).error());

        HttpRequest request{.url = *base + path_of(generation), .max_reply_bytes = max_audio_bytes};
        request.headers.emplace_back("xi-api-key", config.api_key);
        // Built for every type but sent only for speech and sound effects; the other two use
        // form_body.
        ordered_json body = json_body(generation);
        // These two types upload a recording, which goes as a file part instead of JSON.
        const bool multipart = generation.type == AudioGenType::voice_changer ||
                               generation.type == AudioGenType::audio_isolation;
        if (multipart) {
            // The form must be filled first, since apply_custom_fields adds body fields only to a
            // form that already has parts.
            request.form = form_body(generation);
            apply_custom_fields(request, nullptr, config.custom_fields);
        } else {
            request.headers.emplace_back("Content-Type", "application/json");
            // Must come before dump(), or custom body fields would miss the serialized text.
            apply_custom_fields(request, &body, config.custom_fields);
            request.body = body.dump();
        }
        // The format travels in the URL for JSON and multipart requests alike.
        if (!generation.output_format.empty())
            request.url = with_query(request.url, "output_format", generation.output_format);

        // The rules capture `call` and `generation` by reference, which holds because send_request
        // uses them before this method returns.
        FailureRules rules;
        rules.transport = [&](const HttpFailure& failure) -> std::optional<ProviderCallError> {
            // Only the general transport kind is reworded as an audio read failure. A timeout, a
            // lost connection or an oversized reply keeps its shared message.
            if (failure.kind != HttpFailureKind::transport) return std::nullopt;
            return call
                .failure(ErrorCategory::provider_error,
                         translate("error.provider.audio_read_failed", {{"error", failure.detail}}))
                .error();
        };
        rules.status = [&](const HttpResponse& response) -> std::optional<ProviderCallError> {
            if (!lacks_permission(response)) return std::nullopt;
            const auto permission = translate(permission_key(generation.type));
            return call
                .failure(ErrorCategory::auth_missing,
                         translate("error.audio_gen.permission", {{"permission", permission}}))
                .error();
        };
        TRY_ASSIGN(auto response, send_request(*http_, request, call, rules));
        // A successful reply is the audio itself, not JSON, so the body is moved out unparsed.
        AudioGenResult result{std::move(response.body), std::nullopt};
        // Raw PCM has no header that tells a player its rate, so it is taken from the format name:
        // "pcm_16000" gives 16000. Other formats leave sample_rate empty.
        if (generation.output_format.starts_with("pcm_"))
            result.sample_rate =
                parse_number<std::uint32_t>(std::string_view(generation.output_format).substr(4));
        return result;
    }

    ProviderResult<ChatResponse> transcribe(const TranscriptionRequest& transcription,
                                            const ProviderConfig& config) override {
        const auto call = service_call(config, identity_.display_name);
        // Changes the text but keeps the category, so callers can still tell a missing key from a
        // provider error.
        const auto wrapped = [&](const ProviderCallError& error) {
            return call.failure(error.category,
                                translate("error.provider_transcription", {{"error", error.message}}));
        };
        if (auto ready = require_key(call, config, identity_.requires_auth); !ready)
            return wrapped(ready.error());
        auto base = endpoint_base(config.endpoint_url);
        // A bad endpoint is reported in its own words, without the transcription wrapping.
        if (!base) return call.failure(ErrorCategory::missing_config, base.error());

        // Names both the file and its media type: "mp3" gives audio.mp3 and audio/mp3, and an
        // empty format gives audio.wav and audio/wav.
        const std::string format = transcription.format.empty() ? "wav" : transcription.format;
        HttpRequest request{.url = *base + "/v1/speech-to-text"};
        request.headers.emplace_back("xi-api-key", config.api_key);
        request.form.push_back({"file", transcription.audio, "audio." + format, "audio/" + format});
        request.form.push_back(text_part("model_id", config.model));
        if (transcription.language && !transcription.language->empty())
            request.form.push_back(text_part("language_code", *transcription.language));
        // Keeps tags for sounds such as laughter out of the transcript.
        request.form.push_back(text_part("tag_audio_events", "false"));
        // There is no JSON body here, so custom body fields become text parts of the form.
        apply_custom_fields(request, nullptr, config.custom_fields);
        // Not wrapped in TRY, because the error has to pass through `wrapped` first.
        auto response = send_request(*http_, request, call);
        if (!response) return wrapped(response.error());
        auto text = read_transcription(*response, call);
        if (!text) return wrapped(text.error());
        return text;
    }

private:
    // Catches input that cannot work before a request is spent on it. The short key completes a
    // translation key: "no_voice" looks up "error.audio_gen.no_voice". Text and voice ids made up
    // of white space count as empty.
    static ProviderResult<> refuse_early(const AudioGenRequest& generation, const ServiceCall& call) {
        const auto refuse = [&](std::string_view key) {
            return call.failure(ErrorCategory::missing_config,
                                translate(fmt::format("error.audio_gen.{}", key)));
        };
        switch (generation.type) {
            case AudioGenType::text_to_speech:
                if (trim(generation.voice_id).empty()) return refuse("no_voice");
                if (trim(generation.text).empty()) return refuse("no_text");
                if (char_count(generation.text) > max_speech_chars) return refuse("text_too_long");
                break;
            case AudioGenType::sound_effect:
                if (trim(generation.text).empty()) return refuse("no_prompt");
                if (char_count(generation.text) > max_prompt_chars) return refuse("prompt_too_long");
                break;
            case AudioGenType::voice_changer:
                // The voice id is part of the path for this type, so an empty one would address a
                // different path.
                if (trim(generation.voice_id).empty()) return refuse("no_voice");
                if (generation.audio.empty()) return refuse("no_audio");
                break;
            case AudioGenType::audio_isolation:
                if (generation.audio.empty()) return refuse("no_audio");
                break;
        }
        return {};
    }

    static std::string path_of(const AudioGenRequest& generation) {
        switch (generation.type) {
            case AudioGenType::text_to_speech:
                // Encoded so that a character such as a space or a question mark in the id stays
                // within its path segment.
                return "/v1/text-to-speech/" + percent_encode(generation.voice_id);
            case AudioGenType::sound_effect: return "/v1/sound-generation";
            case AudioGenType::voice_changer:
                return "/v1/voice-changer/" + percent_encode(generation.voice_id);
            case AudioGenType::audio_isolation: break;
        }
        return "/v1/audio-isolation";
    }

    static ordered_json json_body(const AudioGenRequest& generation) {
        ordered_json body{{"text", generation.text}};
        if (!generation.model.empty()) body["model_id"] = generation.model;
        if (generation.type == AudioGenType::text_to_speech) {
            // The settings arrive as JSON text and are parsed so that they nest as a value instead
            // of a quoted string. Text that does not parse is left out.
            if (generation.voice_settings)
                if (auto settings = parse_json(*generation.voice_settings))
                    body["voice_settings"] = *settings;
            if (generation.language_code && !generation.language_code->empty())
                body["language_code"] = *generation.language_code;
            // Tests whether a seed is present, not its value, so a seed of 0 is sent.
            if (generation.seed) body["seed"] = *generation.seed;
        } else {
            // Absent options are omitted, which leaves the choice to the service.
            if (generation.sfx_duration_seconds) body["duration_seconds"] = *generation.sfx_duration_seconds;
            if (generation.sfx_prompt_influence) body["prompt_influence"] = *generation.sfx_prompt_influence;
            if (generation.sfx_loop) body["loop"] = *generation.sfx_loop;
        }
        return body;
    }

    static std::vector<FormPart> form_body(const AudioGenRequest& generation) {
        std::vector<FormPart> form{{"audio", generation.audio, "audio.wav", "audio/wav"}};
        // Isolation sends the recording alone; the model, settings and seed below apply to the
        // voice changer.
        if (generation.type == AudioGenType::audio_isolation) return form;
        if (!generation.model.empty()) form.push_back(text_part("model_id", generation.model));
        // Passed on as the original text, since a form part holds text; json_body parses the same
        // setting.
        if (generation.voice_settings)
            form.push_back(text_part("voice_settings", *generation.voice_settings));
        if (generation.seed) form.push_back(text_part("seed", std::to_string(*generation.seed)));
        // Three cases: an absent option sends no part, while true and false are each sent as
        // words.
        if (generation.vc_remove_background_noise)
            form.push_back(text_part("remove_background_noise",
                                     *generation.vc_remove_background_noise ? "true" : "false"));
        return form;
    }

    ProviderIdentity identity_;
    std::shared_ptr<HttpClient> http_;
};

}  // namespace

std::unique_ptr<AiProvider> make_voice_client(ProviderIdentity identity, std::shared_ptr<HttpClient> http) {
    return std::make_unique<VoiceClient>(std::move(identity), std::move(http));
}

// Errors leave here as message text only; the category is used inside, to decide on the second
// attempt.
Result<std::vector<Voice>> fetch_elevenlabs_voices(HttpClient& http, const ProviderConfig& config) {
    const auto call = service_call(config, "ElevenLabs");
    TRY_ASSIGN(const auto base, endpoint_base(config.endpoint_url));
    if (auto ready = check_header_value(call, config.api_key); !ready) return fail(ready.error().message);
    FailureRules rules;
    rules.status = [&](const HttpResponse& response) -> std::optional<ProviderCallError> {
        // Any 401 or 403 counts here, without the body marker that lacks_permission looks for. The
        // auth_missing category also stops the second attempt below.
        if (response.status != 401 && response.status != 403) return std::nullopt;
        return call
            .failure(ErrorCategory::auth_missing,
                     "API key missing Voices: Read permission. Enable it in your ElevenLabs dashboard.")
            .error();
    };
    const auto list = [&](const std::string& path) -> ProviderResult<std::vector<Voice>> {
        const HttpRequest request{
            .method = "GET", .url = base + path, .headers = {{"xi-api-key", config.api_key}}, .timeout = 30s};
        TRY_ASSIGN(const auto response, send_request(http, request, call, rules));
        TRY_ASSIGN(const auto reply, reply_json(response, call));
        const auto* voices = find_member(reply, "voices");
        // Reported as a provider_error, so an unexpected reply from the first path still leads to
        // the second.
        if (!voices || !voices->is_array())
            return std::unexpected(shape_error(call, "the reply has no voices"));
        std::vector<Voice> found;
        for (const auto& voice : *voices) {
            auto id = string_member(voice, "voice_id");
            // An entry without an id is skipped, not treated as a failure, because synthesize
            // could not address it. A missing name becomes an empty string.
            if (!id) continue;
            found.push_back({*std::move(id), string_member(voice, "name").value_or(""),
                             string_member(voice, "category")});
        }
        return found;
    };
    auto voices = list("/v2/voices?page_size=100");
    // Failures such as a 404 or an unreadable reply try the other path. A permission refusal does
    // not, since the second request would carry the same key. If both fail, the second error is
    // the one returned.
    if (!voices && voices.error().category != ErrorCategory::auth_missing) voices = list("/v1/voices");
    if (!voices) return fail(voices.error().message);
    return *std::move(voices);
}

}  // namespace bw
