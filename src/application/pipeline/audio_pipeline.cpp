/*
 * Turns a recording into text through a configured AI connection. open_run resolves and checks the
 * connection, plan_for decides for each model whether it hears the audio in a chat or through the
 * transcription route, and AudioAttempts sends the recording until a reply is usable.
 * execute_audio_pipeline runs the primary model, then perhaps a fallback, then perhaps a separate
 * translation. One usage total is shared by all these calls. A provider error ends the whole run,
 * whereas running out of attempts gives a successful result with empty text.
 */
#include "application/pipeline/audio_pipeline.h"

#include "application/pipeline/provider_config.h"
#include "application/pipeline/transcript.h"
#include "base/crypto.h"
#include "base/log.h"
#include "base/text.h"
#include "infrastructure/audio/wav.h"
#include "infrastructure/history/usage_record.h"
#include "locale/translate.h"

#include <algorithm>
#include <utility>

namespace bw {
namespace {

using AudioResult = ProviderResult<AudioPipelineOutput>;

/// Models of these providers hear audio in a chat, whatever their capabilities say.
constexpr std::array<std::string_view, 3> chat_route_providers{"google", "openrouter", "custom_api"};

// Empty and "all" both mean that no particular language was chosen. They become nullopt, so later
// code has one test for it and sends no language hint.
std::optional<std::string> named_language(const std::optional<std::string>& code) {
    if (!code || code->empty() || *code == "all") return std::nullopt;
    return code;
}

// The caller's list wins over the built-in catalogue, and a code found in neither is used as its
// own name, so a prompt never gets an empty name for a non-empty code unless a list holds one.
std::string language_name(std::string_view code, const std::optional<std::vector<SttLanguage>>& passed) {
    if (passed)
        if (const auto found = std::ranges::find(*passed, code, &SttLanguage::code); found != passed->end())
            return found->name;
    static const SttLanguages catalogue = builtin_curated_stt_languages();
    if (const auto found = std::ranges::find(catalogue, code, &SttLanguage::code); found != catalogue.end())
        return found->name;
    return std::string(code);
}

// The sum stays empty until some call reports usage, which keeps "not reported" apart from zero.
// Example: no report, then totals of 120 and 80, gives 200.
void add_usage(std::optional<TokenUsage>& sum, const std::optional<TokenUsage>& more) {
    if (!more) return;
    if (!sum) sum = TokenUsage{};
    sum->prompt_tokens += more->prompt_tokens;
    sum->completion_tokens += more->completion_tokens;
    sum->total_tokens += more->total_tokens;
}

/// Whether this model hears the recording in a chat, rather than through the transcription route.
bool uses_chat_route(const ProviderPreset* preset, std::string_view provider_id, const std::string& model) {
    // Checked before the preset, so these providers take the chat route even when they have no
    // preset. For others, a model that the preset does not list goes to the transcription route.
    if (std::ranges::find(chat_route_providers, provider_id) != chat_route_providers.end()) return true;
    if (!preset) return false;
    const auto caps = preset->model_caps.find(model);
    return caps != preset->model_caps.end() && std::ranges::find(caps->second, "audio") != caps->second.end();
}

bool filled(const std::optional<std::string>& text) {
    return text && !is_blank(*text);
}

/// One run's fixed parts: the connection, its client, and what every attempt sends.
struct AudioRun {
    ConnectionDefinition connection;
    std::optional<ProviderPreset> preset;
    std::unique_ptr<AiProvider> provider;
    // A template: each call copies it and fills in the model, and on the chat route the prompt.
    ProviderConfig config;
    std::optional<std::string> language;
    // Empty when no translation is wanted, which includes an output language equal to the spoken
    // one.
    std::optional<std::string> output_language;
    std::string format;
    // Decides whether retries may alter the audio; other formats are resent unchanged.
    bool plain_wav = false;
};

/// What one model is sent, and how its replies are judged.
struct ModelPlan {
    std::string model;
    bool chat_route = false;
    AudioMode mode = AudioMode::transcribe;
    /// The chat route's system message, or the prompt that goes with a transcription.
    std::string prompt;
};

// Builds the text in a fixed order: language hint, one main instruction, then the user's
// transcription hint. In instruct mode the output language is a suffix to the instruction; when
// transcribing, it replaces the main instruction.
std::string chat_prompt(const AudioRun& run, AudioMode mode,
                        const std::optional<std::vector<SttLanguage>>& languages) {
    const auto& connection = run.connection;
    std::string prompt;
    if (run.language)
        prompt = translate("prompt.language_hint_prefix",
                           {{"language_name", language_name(*run.language, languages)}});
    const auto output_name = run.output_language ? language_name(*run.output_language, languages) : "";
    if (mode == AudioMode::instruct) {
        prompt +=
            filled(connection.system_prompt) ? *connection.system_prompt : translate("prompt.audio_instruct");
        if (run.output_language)
            prompt += translate("prompt.output_language_suffix", {{"output_language_name", output_name}});
    } else if (run.output_language) {
        // Comes before the user's own prompts, so a chosen output language overrides them when
        // transcribing.
        prompt += translate("prompt.audio_transcription_translate", {{"output_language_name", output_name}});
    } else if (filled(connection.system_prompt_transcribe)) {
        prompt += *connection.system_prompt_transcribe;
    } else if (!connection.system_prompt_transcribe && filled(connection.system_prompt)) {
        // The general prompt steps in only if the transcription prompt was never set. One that is
        // set but blank skips this branch and gets the built-in text, so unset and blank must stay
        // distinct in the connection.
        prompt += *connection.system_prompt;
    } else {
        prompt += translate("prompt.audio_transcription");
    }
    if (filled(connection.transcription_hint)) prompt += "\n\n" + *connection.transcription_hint;
    return prompt;
}

/// Services that take a prompt with a transcription often echo the built-in one, so only the user's own
/// goes, with the hint.
std::string transcription_prompt(const AudioRun& run) {
    // Without a preset, prompts are taken to be supported. An empty result is later sent as no
    // prompt at all.
    if (run.preset && !run.preset->stt_supports_prompts) return {};
    const auto& connection = run.connection;
    std::vector<std::string> parts;
    if (filled(connection.system_prompt_transcribe) &&
        *connection.system_prompt_transcribe != translate("prompt.audio_transcription"))
        parts.push_back(*connection.system_prompt_transcribe);
    if (filled(connection.transcription_hint)) parts.push_back(*connection.transcription_hint);
    return join(parts, "\n\n");
}

// On the chat route the mode comes from the request, else from the connection, else it is
// transcribe. The route must be settled first, since both the mode and the prompt depend on it.
ModelPlan plan_for(const AudioRun& run, std::string model, std::optional<AudioMode> asked,
                   const std::optional<std::vector<SttLanguage>>& languages) {
    ModelPlan plan{.model = std::move(model)};
    plan.chat_route =
        uses_chat_route(run.preset ? &*run.preset : nullptr, run.connection.provider_id, plan.model);
    // A transcription service can only transcribe.
    plan.mode = plan.chat_route ? asked.value_or(run.connection.audio_mode.value_or(AudioMode::transcribe))
                                : AudioMode::transcribe;
    plan.prompt = plan.chat_route ? chat_prompt(run, plan.mode, languages) : transcription_prompt(run);
    return plan;
}

// An empty text means that the attempts ran out or the user stopped the run; errors travel
// separately, as a failed ProviderResult.
struct Attempts {
    std::optional<std::string> text;
    std::uint32_t made = 0;
};

// Holds references to the run, ports, request and usage total, so all of them must outlive it. The
// same object serves the primary and the fallback model, which is why the plan is passed to each
// run.
class AudioAttempts {
public:
    AudioAttempts(AudioRun& run, PipelinePorts& ports, const AudioPipelineRequest& request,
                  std::optional<TokenUsage>& usage)
        : run_(run), ports_(ports), request_(request), usage_(usage) {}

    /// Up to `count` attempts with the plan's model, each on another form of the recording; the first
    /// usable text ends them. Fails on the first error, or when the user stops the run between attempts.
    ProviderResult<Attempts> run(const ModelPlan& plan, std::uint32_t count) {
        Attempts attempts;
        UsabilityRules rules;
        if (ports_.retry_phrases) {
            auto retry = ports_.retry_phrases();
            rules.retry_phrases = std::move(retry.phrases);
            rules.retry_phrase_max_length = retry.max_length;
        }
        rules.sent_prompt = plan.prompt;
        const bool transcribing = plan.mode == AudioMode::transcribe;
        for (std::uint32_t attempt = 0; attempt < count; ++attempt) {
            // The first attempt skips this check. A stop here returns normally without text, so
            // the caller has to ask about cancellation again before it goes on to another model.
            if (attempt > 0 && ports_.cancelled && ports_.cancelled()) break;
            // The first attempt sends the recording untouched. Retries of a plain WAV pass 1, 2,
            // 3, 0, 1 and so on to the transform, each starting from the original, so changes do
            // not pile up.
            const auto audio =
                attempt == 0 || !run_.plain_wav
                    ? request_.recording
                    : apply_audio_transform(request_.recording, static_cast<std::uint8_t>(attempt % 4));
            ++attempts.made;
            TRY_ASSIGN(auto reply, call(plan, audio));
            // Added before the reply is judged, so rejected attempts count towards the total as
            // well.
            add_usage(usage_, reply.usage);
            // Half a transcript pasted would pass for all that was said.
            if (reply.cut_off)
                return provider_failure(ErrorCategory::provider_error, cut_off_text(run_.config.max_tokens),
                                        run_.config.provider_id);
            // Cleaned before it is judged, so the rules see the very text that would be returned.
            auto text = clean(std::move(reply.text), plan.mode);
            if (!is_unusable_transcript(text, transcribing, rules)) {
                attempts.text = std::move(text);
                break;
            }
            log::info("[audio] attempt {} of {} with {} gave no usable text", attempt + 1, count, plan.model);
        }
        return attempts;
    }

private:
    // Works on a copy of the config, so one model's name and prompt do not leak into the next
    // plan's calls. The daily limit is read anew for each call; its port is called without a check
    // and must be set, unlike the optional phrase and cancel ports.
    ProviderResult<ChatResponse> call(const ModelPlan& plan, const std::string& audio) {
        auto config = run_.config;
        config.model = plan.model;
        const auto limit = ports_.daily_api_call_limit();
        if (plan.chat_route) {
            config.system_prompt = plan.prompt;
            const std::vector<ProviderMessage> messages{
                {.role = "system", .content = plan.prompt},
                {.role = "user", .content = {}, .audio = to_base64(audio), .audio_format = run_.format}};
            return provider_chat(messages, *run_.provider, config, *ports_.usage, limit);
        }
        // This route takes the audio as raw bytes and the language as its own field, while the
        // chat route sends base64 and names the language inside the prompt.
        return provider_transcribe(
            {.audio = audio,
             .format = run_.format,
             .language = run_.language,
             .prompt = plan.prompt.empty() ? std::nullopt : std::optional(plan.prompt)},
            *run_.provider, config, {*ports_.usage, limit});
    }

    // The JSON wrapper has to come off first, so that normalising and the character filter work on
    // the transcript itself.
    std::string clean(std::string text, AudioMode mode) const {
        if (request_.unwrap_json) text = unwrap_json_transcript(text);
        text =
            normalize_reply(text, ports_.strip_phrases ? ports_.strip_phrases() : std::vector<std::string>{});
        // CJK characters are removed only from a transcription whose spoken language is known and
        // where neither language is CJK. Example: spoken "en" with no output language is filtered;
        // spoken "en" with output "ja" is not, and neither is an unknown spoken language.
        const bool cjk_spoken = (run_.language && is_cjk_language(*run_.language)) ||
                                (run_.output_language && is_cjk_language(*run_.output_language));
        if (request_.filter_cjk && mode == AudioMode::transcribe && run_.language && !cjk_spoken)
            text = remove_cjk(text);
        return text;
    }

    AudioRun& run_;
    PipelinePorts& ports_;
    const AudioPipelineRequest& request_;
    std::optional<TokenUsage>& usage_;
};

// Makes its checks before any audio is sent, so a bad setup fails without using up an attempt.
// Each failure carries its own category and message.
ProviderResult<AudioRun> open_run(const AudioPipelineRequest& request, PipelinePorts& ports) {
    auto& resolver = *ports.connections;
    const auto missing = [](std::string message) {
        return provider_failure(ErrorCategory::missing_config, std::move(message));
    };
    // An empty id counts as none and falls back to the default speech connection. A named
    // connection that does not exist is an error below and is not replaced by the default.
    auto connection_id = request.connection_id && !request.connection_id->empty()
                             ? request.connection_id
                             : resolver.default_connection(Capability::stt);
    if (!connection_id || connection_id->empty()) return missing(translate("error.no_stt_connection"));
    auto connection = resolver.find_connection(*connection_id);
    if (!connection) return missing(translate("error.stt_connection_not_found"));
    auto provider = resolver.provider(connection->provider_id);
    if (!provider) return missing(provider.error());
    if (!connection->has(Capability::stt))
        return provider_failure(
            ErrorCategory::capability_mismatch,
            translate("error.capability_mismatch_detail",
                      {{"connection_id", connection->connection_id}, {"capability", "stt"}}),
            connection->provider_id);
    auto preset = resolver.find_preset(connection->provider_id);
    // A missing or blank key is an error only if the preset demands authentication and the
    // connection has not turned it off. Without a preset the run goes on, and the key is passed
    // along as it is.
    const auto api_key = resolver.api_key(*connection);
    if (preset && preset->requires_auth && connection->auth_method != AuthMethod::none &&
        (!api_key || is_blank(*api_key)))
        return provider_failure(ErrorCategory::auth_missing, translate("error.api_key_missing"),
                                connection->provider_id);

    // Must come before the run is assembled, because the connection and preset are moved away
    // there. No system prompt is given, since it depends on the model and call adds it.
    auto config =
        build_provider_config(*connection, api_key, preset ? preset->default_endpoint_url : std::nullopt,
                              resolver.custom_fields(*connection), std::nullopt);
    AudioRun run{.connection = *std::move(connection),
                 .preset = std::move(preset),
                 .provider = *std::move(provider),
                 .config = std::move(config),
                 .language = named_language(request.language),
                 .output_language = named_language(request.output_language),
                 .format = std::string(audio_format_of(request.recording)),
                 .plain_wav = is_plain_wav(request.recording)};
    // Compares the codes, so "de" to "de" asks for no translation.
    if (run.output_language == run.language) run.output_language.reset();
    return run;
}

/// The finished transcript in the output language, through the default text connection.
ProviderResult<std::string> translate_transcript(const std::string& text, const std::string& language,
                                                 const std::optional<std::vector<SttLanguage>>& languages,
                                                 PipelinePorts& ports, std::optional<TokenUsage>& usage) {
    // Uses the default text connection rather than the one that heard the recording, so its
    // provider, key and token limit can differ. If none is set up, the run fails instead of
    // returning the untranslated text.
    auto& resolver = *ports.connections;
    const auto none = [] {
        return provider_failure(ErrorCategory::missing_config, translate("error.no_llm_for_translation"));
    };
    const auto id = resolver.default_connection(Capability::llm);
    if (!id || id->empty()) return none();
    const auto connection = resolver.find_connection(*id);
    if (!connection) return none();
    auto provider = resolver.provider(connection->provider_id);
    if (!provider) return provider_failure(ErrorCategory::missing_config, provider.error());
    const auto preset = resolver.find_preset(connection->provider_id);
    const auto system_prompt =
        translate("prompt.translation_system", {{"target_lang_name", language_name(language, languages)}});
    const auto config = build_provider_config(*connection, resolver.api_key(*connection),
                                              preset ? preset->default_endpoint_url : std::nullopt,
                                              resolver.custom_fields(*connection), system_prompt);
    TRY_ASSIGN(auto reply, provider_chat({{.role = "system", .content = system_prompt},
                                          {.role = "user", .content = text}},
                                         **provider, config, *ports.usage, ports.daily_api_call_limit()));
    add_usage(usage, reply.usage);
    // A shortened translation is refused for the same reason as a shortened transcript; its tokens
    // have already been added by then.
    if (reply.cut_off)
        return provider_failure(ErrorCategory::provider_error, cut_off_text(config.max_tokens),
                                config.provider_id);
    return normalize_reply(reply.text,
                           ports.strip_phrases ? ports.strip_phrases() : std::vector<std::string>{});
}

}  // namespace

// Takes the request by value and keeps it alive for the whole run, because AudioAttempts refers to
// it.
AudioResult execute_audio_pipeline(AudioPipelineRequest request, PipelinePorts& ports) {
    TRY_ASSIGN(auto run, open_run(request, ports));
    std::optional<TokenUsage> usage;
    AudioAttempts attempts(run, ports, request, usage);

    const auto primary = plan_for(run, run.connection.model_id, request.audio_mode, request.languages);
    // The setting counts retries, not attempts: a retry_count of 2 allows 3 calls. An error in any
    // of them returns from here, so the fallback model is not a remedy for failed calls.
    TRY_ASSIGN(const auto first, attempts.run(primary, request.retry_count + 1));
    std::optional<std::string> text = first.text;
    std::uint32_t fallback_made = 0;

    if (!text) {
        // The request's fallback model comes before the preset's, and an empty name counts as not
        // given. A fallback equal to the primary model is skipped below, as it has just been
        // tried.
        auto fallback_model = request.fallback_model && !request.fallback_model->empty()
                                  ? request.fallback_model
                                  : (run.preset ? run.preset->stt_fallback_model : std::nullopt);
        if (fallback_model && *fallback_model != primary.model) {
            const auto fallback = plan_for(run, *fallback_model, request.audio_mode, request.languages);
            // An instruction needs a model that answers; a transcription service would only write it down.
            const bool refused = primary.mode == AudioMode::instruct && !fallback.chat_route;
            if (!refused && !(ports.cancelled && ports.cancelled())) {
                log::info("[audio] trying the fallback model {}", fallback.model);
                TRY_ASSIGN(const auto second, attempts.run(fallback, request.fallback_retry_count + 1));
                text = second.text;
                fallback_made = second.made;
            }
        }
    }

    // Having no usable text is not an error here: the output then holds an empty string, which the
    // caller has to expect.
    std::string source = text.value_or("");
    std::string final_text = source;
    // A chat-route primary had the output language in its prompt, and blank text has nothing to
    // translate; in both cases the final text equals the source text.
    if (!primary.chat_route && run.output_language && !is_blank(source)) {
        TRY_ASSIGN(final_text,
                   translate_transcript(source, *run.output_language, request.languages, ports, usage));
    }
    // The audio returned is the original recording, even if an altered form gave the text. The
    // counts differ in kind: 3 primary calls give a retry_count of 2, while 2 fallback calls give
    // fallback_attempts of 2. The mode is the primary plan's, even when the fallback supplied the
    // text.
    return AudioPipelineOutput{.text = std::move(final_text),
                               .source_text = std::move(source),
                               .audio_base64 = to_base64(request.recording),
                               .usage = usage,
                               .retry_count = first.made > 0 ? first.made - 1 : 0,
                               .fallback_attempts = fallback_made,
                               .audio_mode = primary.mode,
                               .connection_id = run.connection.connection_id};
}

}  // namespace bw
