/*
 * Builds and reads the chat completions and transcription forms, and sends them for services that
 * take a bearer key. The free functions do the protocol work and are shared with the Azure client;
 * `ChatClient` adds the URL, the header and the differences between providers. A call runs from
 * the key and endpoint checks through the request, the custom fields and the sending to a reader
 * that turns the reply into a `ChatResponse` or an error. No state is kept between calls beyond
 * the identity and the HTTP client.
 */
#include "base/log.h"
#include "base/text.h"
#include "infrastructure/http/url.h"
#include "infrastructure/providers/chat_protocol.h"
#include "infrastructure/providers/clients.h"
#include "locale/translate.h"

namespace bw {

using nlohmann::ordered_json;

ServiceCall service_call(const ProviderConfig& config, std::string_view display_name) {
    return {config.provider_id, std::string(display_name), known_secrets(config)};
}

// A key of only spaces counts as missing. The header check runs even where no key is required,
// because `ChatClient::add_auth` sends an optional key whenever one is filled in.
ProviderResult<> require_key(const ServiceCall& call, const ProviderConfig& config, bool requires_auth) {
    if (requires_auth && config.auth_method != "none" && trim(config.api_key).empty())
        return call.failure(ErrorCategory::auth_missing, translate("error.provider.auth_error"));
    return check_header_value(call, config.api_key);
}

ProviderResult<std::string> request_base(const ServiceCall& call, const ProviderConfig& config,
                                         bool requires_auth) {
    TRY(require_key(call, config, requires_auth));
    auto base = endpoint_base(config.endpoint_url);
    if (!base) return call.failure(ErrorCategory::missing_config, base.error());
    return *std::move(base);
}

// A message of text alone has a plain string as its content; one with an image or audio has a list
// of parts. The limit's name and the temperature follow `style`, since services differ in what
// they accept.
ordered_json chat_completions_body(const std::vector<ProviderMessage>& messages, const ProviderConfig& config,
                                   ChatBodyStyle style) {
    // Made an array at once, so that a call without messages sends `[]` and not null.
    ordered_json list = ordered_json::array();
    for (const auto& message : with_system_prompt(messages, config)) {
        const bool has_image = message.image && !message.image->empty();
        const bool has_audio = message.audio && !message.audio->empty();
        if (!has_image && !has_audio) {
            list.push_back({{"role", message.role}, {"content", message.content}});
            continue;
        }
        ordered_json parts = ordered_json::array();
        // An image or a recording may come without words, and then no empty text part is sent. The
        // parts keep the order text, image, audio.
        if (!message.content.empty()) parts.push_back({{"type", "text"}, {"text", message.content}});
        if (has_image)
            parts.push_back(
                {{"type", "image_url"}, {"image_url", {{"url", image_data(*message.image).data_url()}}}});
        if (has_audio)
            parts.push_back({{"type", "input_audio"},
                             {"input_audio", {{"data", *message.audio}, {"format", message.audio_format}}}});
        list.push_back({{"role", message.role}, {"content", std::move(parts)}});
    }
    ordered_json body{{"model", config.model}, {"messages", std::move(list)}};
    body[style.completion_tokens_name ? "max_completion_tokens" : "max_tokens"] = config.max_tokens;
    if (style.send_temperature) body["temperature"] = config.temperature;
    return body;
}

namespace {

// Services name the counts in two ways. Either `input_tokens` or `output_tokens` is enough to
// choose the first pair; a usage of 12 `prompt_tokens` and 5 `completion_tokens` is read by the
// second.
TokenUsage usage_of(const ordered_json& usage) {
    if (usage.contains("input_tokens") || usage.contains("output_tokens"))
        return make_usage(count_member(usage, "input_tokens"), count_member(usage, "output_tokens"),
                          count_member(usage, "total_tokens"));
    return make_usage(count_member(usage, "prompt_tokens"), count_member(usage, "completion_tokens"),
                      count_member(usage, "total_tokens"));
}

std::optional<TokenUsage> optional_usage(const ordered_json& reply) {
    const auto found = reply.find("usage");
    // Some replies carry `usage` as null, which counts as no usage and not as zero tokens.
    if (found == reply.end() || !found->is_object()) return std::nullopt;
    return usage_of(*found);
}

}  // namespace

ProviderResult<ChatResponse> read_chat_completion(const HttpResponse& response, const ServiceCall& call) {
    TRY_ASSIGN(const auto reply, reply_json(response, call));
    // The checks run from the outside in, because indexing a const JSON object by a key it lacks
    // is undefined. The first choice is the one that is read.
    if (!reply.is_object() || !reply.contains("choices") || !reply["choices"].is_array() ||
        reply["choices"].empty())
        return std::unexpected(shape_error(call, "the reply has no choices"));
    const auto& choice = reply["choices"][0];
    const auto& message = choice.value("message", ordered_json::object());
    // A refusal and a filtered reply are looked for before the content. Such a reply may have null
    // content, which would otherwise pass below for a successful empty answer.
    if (const auto refusal = string_member(message, "refusal"); refusal && !trim(*refusal).empty())
        return refused(call, *refusal);
    const auto finish = string_member(choice, "finish_reason").value_or("");
    if (finish == "content_filter")
        return content_filtered(call, find_member(choice, "content_filter_results"));
    const auto content = message.is_object() ? message.value("content", ordered_json()) : ordered_json();
    std::string text;
    if (content.is_string()) {
        // Content may be a string or a list of parts. From a list the text parts are joined with
        // nothing between them, so "Hel" and "lo" give "Hello"; other parts are skipped. Null
        // content leaves the text empty without an error.
        text = content.get<std::string>();
    } else if (content.is_array()) {
        std::vector<std::string> texts;
        for (const auto& part : content)
            if (part.is_object() && part.value("type", "") == "text" && part.contains("text") &&
                part["text"].is_string())
                texts.push_back(part["text"].get<std::string>());
        text = join(texts, "");
    } else if (!content.is_null()) {
        return std::unexpected(shape_error(call, "the reply's content is neither text nor a list"));
    }
    // "model_length" is Mistral's word for a reply that reached the model's context.
    return ChatResponse{std::move(text), optional_usage(reply),
                        finish == "length" || finish == "model_length"};
}

namespace {

/// The newest transcription models take a list of the languages that may be spoken in place of one hint, and
/// refuse the single field.
bool takes_language_list(std::string_view model) {
    return model.starts_with("gpt-transcribe");
}

}  // namespace

// `language_auto` matters only when the request names no language: then it sends "auto", and
// otherwise the field is left out. An empty prompt is left out as well.
HttpRequest transcription_request(std::string url, const TranscriptionRequest& request,
                                  const ProviderConfig& config, bool language_auto) {
    HttpRequest http{.url = std::move(url)};
    // The format gives both the file name and the media type: "mp3" becomes `audio.mp3` and
    // `audio/mp3`, and an empty format is sent as wav.
    const std::string format = request.format.empty() ? "wav" : request.format;
    http.form.push_back({"file", request.audio, "audio." + format, "audio/" + format});
    http.form.push_back({"model", config.model, std::nullopt, std::nullopt});
    if (request.language && !request.language->empty())
        http.form.push_back({takes_language_list(config.model) ? "languages[]" : "language",
                             *request.language, std::nullopt, std::nullopt});
    else if (language_auto)
        http.form.push_back({"language", "auto", std::nullopt, std::nullopt});
    if (request.prompt && !request.prompt->empty())
        http.form.push_back({"prompt", *request.prompt, std::nullopt, std::nullopt});
    return http;
}

ProviderResult<ChatResponse> read_transcription(const HttpResponse& response, const ServiceCall& call) {
    TRY_ASSIGN(const auto reply, reply_json(response, call));
    // An empty string passes, so a silent recording can give an empty transcription; a missing or
    // non-string `text` is an error.
    if (!reply.is_object() || !reply.contains("text") || !reply["text"].is_string())
        return std::unexpected(shape_error(call, "the reply has no text"));
    return ChatResponse{reply["text"].get<std::string>(), optional_usage(reply)};
}

namespace {

class ChatClient final : public AiProvider {
public:
    ChatClient(ProviderIdentity identity, std::shared_ptr<HttpClient> http)
        : identity_(std::move(identity)), http_(std::move(http)) {}

    ProviderResult<ChatResponse> chat(const std::vector<ProviderMessage>& messages,
                                      const ProviderConfig& config) override {
        const auto call = service_call(config, identity_.display_name);
        auto base = request_base(call, config, identity_.requires_auth);
        if (!base) return std::unexpected(std::move(base).error());

        // OpenAI itself gets `max_completion_tokens` and no temperature. The other providers on
        // this client get `max_tokens` and the configured temperature.
        const bool openai = config.provider_id == "openai";
        auto body = chat_completions_body(messages, config,
                                          {.completion_tokens_name = openai, .send_temperature = !openai});
        HttpRequest request{.url = *base + "/chat/completions"};
        add_auth(request, config);
        request.headers.emplace_back("Content-Type", "application/json");
        // The body is still JSON here; custom fields applied after `dump` would not reach the
        // request.
        apply_custom_fields(request, &body, config.custom_fields);
        request.body = body.dump();

        TRY_ASSIGN(const auto response, send_request(*http_, request, call));
        TRY_ASSIGN(auto reply, read_chat_completion(response, call));
        // Runs after the reply has been read, so a failed chat never gets this far. The request is
        // waited for, which can hold back a finished reply for as long as its timeout.
        if (config.provider_id == "ollama" && config.keep_alive_minutes) keep_model_loaded(*base, config);
        return reply;
    }

    ProviderResult<ChatResponse> transcribe(const TranscriptionRequest& transcription,
                                            const ProviderConfig& config) override {
        const auto call = service_call(config, identity_.display_name);
        auto base = request_base(call, config, identity_.requires_auth);
        if (!base) return std::unexpected(std::move(base).error());

        // A local speech server's own route is used as it stands.
        const bool inference = base->ends_with("/inference");
        auto request = transcription_request(inference ? *base : *base + "/audio/transcriptions",
                                             transcription, config, inference);
        add_auth(request, config);
        apply_custom_fields(request, nullptr, config.custom_fields);
        TRY_ASSIGN(const auto response, send_request(*http_, request, call));
        return read_transcription(response, call);
    }

private:
    // The key has already passed the header check in `request_base`, which both callers run first.
    // An optional key is sent too, unless the method is "none".
    static void add_auth(HttpRequest& request, const ProviderConfig& config) {
        if (!config.api_key.empty() && config.auth_method != "none")
            request.headers.emplace_back("Authorization", "Bearer " + config.api_key);
    }

    /// The runner ignores keep-alive on the compatible route, so ask it on its own.
    void keep_model_loaded(std::string base, const ProviderConfig& config) {
        // Takes `base` by value because it is cut down here: the native route lies beside `/v1`,
        // not below it, so a base ending in `/ollama/v1` becomes one ending in `/ollama`.
        if (!config.keep_alive_minutes) return;
        while (base.ends_with("/v1")) base.resize(base.size() - 3);
        while (base.ends_with('/')) base.pop_back();
        const auto minutes = *config.keep_alive_minutes;
        // Zero minutes stands for no time limit. Ollama reads a negative number as "keep loaded"
        // and a plain 0 as "unload now", so 0 is sent as -1, while 5 is sent as "5m".
        const ordered_json keep_alive =
            minutes == 0 ? ordered_json(-1) : ordered_json(fmt::format("{}m", minutes));
        // Without a prompt, Ollama's generate route sets the keep-alive and writes no text.
        const HttpRequest request{
            .url = base + "/api/generate",
            .headers = {{"Content-Type", "application/json"}},
            .body = ordered_json{{"model", config.model}, {"keep_alive", keep_alive}}.dump(),
            .timeout = 30s};
        const auto response = http_->send(request);
        // A failure is only logged, since the chat's answer is already in hand.
        if (!response || !response->ok())
            log::warn("[provider] Could not ask the model runner to keep {} loaded", config.model);
    }

    ProviderIdentity identity_;
    std::shared_ptr<HttpClient> http_;
};

}  // namespace

// `http` must not be null; the client uses it without a check.
std::unique_ptr<AiProvider> make_chat_client(ProviderIdentity identity, std::shared_ptr<HttpClient> http) {
    return std::make_unique<ChatClient>(std::move(identity), std::move(http));
}

}  // namespace bw
