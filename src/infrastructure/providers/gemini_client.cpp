/*
 * Holds one chat exchange with a service that speaks Gemini's generateContent protocol. The client
 * resolves the base URL, maps the messages to JSON, merges the custom fields, sends the request
 * and reads the reply from the outside in: a blocked prompt first, then the candidate's finish
 * reason, then its text. Failures travel back as values in the ProviderResult. The client keeps
 * nothing from one call to the next, so the whole conversation has to be in the messages of each
 * call.
 */
#include "base/text.h"
#include "infrastructure/http/url.h"
#include "infrastructure/providers/chat_protocol.h"
#include "infrastructure/providers/clients.h"
#include "locale/translate.h"

#include <algorithm>
#include <array>

namespace bw {
namespace {

using nlohmann::ordered_json;

// System messages leave the conversation and gather in "systemInstruction"; the others stay in
// "contents" in their given order.
ordered_json gemini_body(const std::vector<ProviderMessage>& messages, const ProviderConfig& config) {
    ordered_json system_parts = ordered_json::array();
    ordered_json contents = ordered_json::array();
    for (const auto& message : with_system_prompt(messages, config)) {
        if (message.role == "system") {
            // Empty texts are left out, so system_parts may stay empty, and then the body gets no
            // "systemInstruction" at all.
            if (!message.content.empty()) system_parts.push_back({{"text", message.content}});
            continue;
        }
        ordered_json parts = ordered_json::array();
        if (!message.content.empty()) parts.push_back({{"text", message.content}});
        if (message.image && !message.image->empty()) {
            const auto image = image_data(*message.image);
            parts.push_back({{"inlineData", {{"mimeType", image.media_type}, {"data", image.base64}}}});
        }
        // The format completes the media type, so "wav" gives "audio/wav". The audio data goes in
        // as it stands, while an image is first split by image_data().
        if (message.audio && !message.audio->empty())
            parts.push_back(
                {{"inlineData", {{"mimeType", "audio/" + message.audio_format}, {"data", *message.audio}}}});
        // The protocol knows two speakers, "user" and "model", so a role other than "assistant" is
        // sent as "user".
        contents.push_back(
            {{"role", message.role == "assistant" ? "model" : "user"}, {"parts", std::move(parts)}});
    }
    ordered_json body;
    if (!system_parts.empty()) body["systemInstruction"] = {{"parts", std::move(system_parts)}};
    body["contents"] = std::move(contents);
    body["generationConfig"] = {{"maxOutputTokens", config.max_tokens}, {"temperature", config.temperature}};
    return body;
}

/// The finish reasons of a candidate that the service withheld.
bool is_blocked(std::string_view finish) {
    // The comparison is exact and case-sensitive. "MAX_TOKENS" is not listed because its text is
    // kept and marked as cut off, and a missing finish reason, read as "", does not count as
    // blocked.
    static constexpr std::array<std::string_view, 7> blocked{"SAFETY",
                                                             "RECITATION",
                                                             "BLOCKLIST",
                                                             "PROHIBITED_CONTENT",
                                                             "SPII",
                                                             "IMAGE_SAFETY",
                                                             "IMAGE_PROHIBITED_CONTENT"};
    return std::ranges::find(blocked, finish) != blocked.end();
}

/// "SAFETY (HARM_CATEGORY_HARASSMENT)": the reason with the categories whose ratings say blocked.
std::string with_blocked_categories(std::string_view reason, const ordered_json& rated) {
    std::vector<std::string> categories;
    if (const auto* ratings = find_member(rated, "safetyRatings"); ratings && ratings->is_array())
        for (const auto& rating : *ratings)
            if (rating.is_object() && rating.value("blocked", false))
                if (auto category = string_member(rating, "category"))
                    categories.push_back(*std::move(category));
    // Without a blocked rating the bare reason is returned, which avoids empty brackets.
    if (categories.empty()) return std::string(reason);
    return fmt::format("{} ({})", reason, join(categories, ", "));
}

class GeminiClient final : public AiProvider {
public:
    GeminiClient(ProviderIdentity identity, std::shared_ptr<HttpClient> http)
        : identity_(std::move(identity)), http_(std::move(http)) {}

    ProviderResult<ChatResponse> chat(const std::vector<ProviderMessage>& messages,
                                      const ProviderConfig& config) override {
        const auto call = service_call(config, identity_.display_name);
        auto base = request_base(call, config, identity_.requires_auth);
        if (!base) return std::unexpected(std::move(base).error());

        auto body = gemini_body(messages, config);
        // Only the model name is encoded, so that reserved characters in it cannot change the
        // path. The colon before the method name belongs to the URL and stays literal.
        HttpRequest request{
            .url = fmt::format("{}/models/{}:generateContent", *base, percent_encode(config.model)),
            .headers = {{"Content-Type", "application/json"}}};
        // The key travels in a header, which keeps it out of the URL, and an empty key sends no
        // header.
        if (!config.api_key.empty()) request.headers.emplace_back("x-goog-api-key", config.api_key);
        // This has to come before dump(), because the custom fields may change the body and later
        // changes would not be sent.
        apply_custom_fields(request, &body, config.custom_fields);
        request.body = body.dump();

        TRY_ASSIGN(const auto response, send_request(*http_, request, call));
        TRY_ASSIGN(const auto reply, reply_json(response, call));
        if (!reply.is_object()) return std::unexpected(shape_error(call, "the reply is no object"));
        // A blocked prompt usually comes back without candidates, so this check precedes theirs;
        // otherwise the caller would see a malformed reply in place of the block reason.
        if (const auto* feedback = find_member(reply, "promptFeedback"))
            if (const auto reason = string_member(*feedback, "blockReason"))
                return safety_blocked(call, with_blocked_categories(*reason, *feedback));
        const auto* candidates = find_member(reply, "candidates");
        if (!candidates || !candidates->is_array() || candidates->empty())
            return std::unexpected(shape_error(call, "the reply has no candidates"));
        // Only the first candidate is used. The check for an empty array above makes the index
        // valid.
        const auto& candidate = (*candidates)[0];
        const auto finish = string_member(candidate, "finishReason").value_or("");
        // This is decided before the parts are read, so partial text of a withheld candidate is
        // dropped.
        if (is_blocked(finish)) return safety_blocked(call, with_blocked_categories(finish, candidate));
        // Parts marked as thoughts are skipped: a thought "a" followed by the texts "b" and "c"
        // yields "bc". Missing content or parts is no error and gives an empty reply.
        std::vector<std::string> texts;
        const auto* content = find_member(candidate, "content");
        if (const auto* parts = content ? find_member(*content, "parts") : nullptr;
            parts && parts->is_array())
            for (const auto& part : *parts)
                if (part.is_object() && !part.value("thought", false) && part.contains("text") &&
                    part["text"].is_string())
                    texts.push_back(part["text"].get<std::string>());
        std::optional<TokenUsage> usage;
        if (const auto* found = find_member(reply, "usageMetadata"); found && found->is_object())
            usage = make_usage(count_member(*found, "promptTokenCount"),
                               count_member(*found, "candidatesTokenCount"),
                               count_member(*found, "totalTokenCount"));
        // The parts are pieces of one text, so they are joined without a separator. The last value
        // tells the caller that the token limit cut the reply short.
        return ChatResponse{join(texts, ""), usage, finish == "MAX_TOKENS"};
    }

private:
    ProviderIdentity identity_;
    std::shared_ptr<HttpClient> http_;
};

}  // namespace

std::unique_ptr<AiProvider> make_gemini_client(ProviderIdentity identity, std::shared_ptr<HttpClient> http) {
    return std::make_unique<GeminiClient>(std::move(identity), std::move(http));
}

}  // namespace bw
