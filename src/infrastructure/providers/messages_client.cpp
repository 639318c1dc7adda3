/*
 * Holds one chat exchange with a service that speaks Anthropic's messages protocol. The messages
 * become content blocks with the system text set apart, custom fields are merged before the body
 * is serialised, and the reply's text blocks are joined into one answer. The stop reason then
 * decides whether that answer is complete, cut short or a refusal. No state is kept between calls,
 * so each one carries the full conversation.
 */
#include "base/text.h"
#include "infrastructure/http/url.h"
#include "infrastructure/providers/chat_protocol.h"
#include "infrastructure/providers/clients.h"

namespace bw {
namespace {

using nlohmann::ordered_json;

// The service picks its request and reply format by this header value, so a change here must agree
// with messages_body() and with the parsing in chat().
constexpr auto api_version = "2026-10-21";

ordered_json messages_body(const std::vector<ProviderMessage>& messages, const ProviderConfig& config) {
    // The protocol takes system text as a top-level field. Several system messages become one
    // string with a blank line between them: "A" and "B" give "A\n\nB".
    std::vector<std::string> system;
    ordered_json list = ordered_json::array();
    for (const auto& message : with_system_prompt(messages, config)) {
        if (message.role == "system") {
            if (!message.content.empty()) system.push_back(message.content);
            continue;
        }
        // The blocks keep this order in the request, so the image precedes the text that speaks
        // about it.
        ordered_json content = ordered_json::array();
        if (message.image && !message.image->empty()) {
            const auto image = image_data(*message.image);
            content.push_back(
                {{"type", "image"},
                 {"source", {{"type", "base64"}, {"media_type", image.media_type}, {"data", image.base64}}}});
        }
        if (!message.content.empty()) content.push_back({{"type", "text"}, {"text", message.content}});
        list.push_back({{"role", message.role}, {"content", std::move(content)}});
    }
    // The protocol requires "max_tokens", so it is set in each body.
    ordered_json body{{"model", config.model}, {"max_tokens", config.max_tokens}};
    if (!system.empty()) body["system"] = join(system, "\n\n");
    body["messages"] = std::move(list);
    return body;
}

class MessagesClient final : public AiProvider {
public:
    MessagesClient(ProviderIdentity identity, std::shared_ptr<HttpClient> http)
        : identity_(std::move(identity)), http_(std::move(http)) {}

    ProviderResult<ChatResponse> chat(const std::vector<ProviderMessage>& messages,
                                      const ProviderConfig& config) override {
        const auto call = service_call(config, identity_.display_name);
        auto base = request_base(call, config, identity_.requires_auth);
        if (!base) return std::unexpected(std::move(base).error());

        auto body = messages_body(messages, config);
        // As the service's own SDK sends them: the key as a bearer token, and the version it was made for.
        HttpRequest request{
            .url = *base + "/messages",
            .headers = {{"Content-Type", "application/json"}, {"anthropic-version", api_version}}};
        if (!config.api_key.empty())
            request.headers.emplace_back("Authorization", "Bearer " + config.api_key);
        // The body must be complete before dump(), since the custom fields may alter it.
        apply_custom_fields(request, &body, config.custom_fields);
        request.body = body.dump();

        TRY_ASSIGN(const auto response, send_request(*http_, request, call));
        TRY_ASSIGN(const auto reply, reply_json(response, call));
        // contains() has to come before the index, because operator[] on a constant JSON object
        // must not be given a missing key.
        if (!reply.is_object() || !reply.contains("content") || !reply["content"].is_array())
            return std::unexpected(shape_error(call, "the reply has no content"));
        // Blocks of other types, such as "thinking", are passed over.
        std::vector<std::string> texts;
        for (const auto& block : reply["content"])
            if (block.is_object() && block.value("type", "") == "text" && block.contains("text") &&
                block["text"].is_string())
                texts.push_back(block["text"].get<std::string>());
        // A missing stop reason becomes "", which matches none of the cases below, so the reply
        // counts as complete. After a refusal, text that did arrive goes along with the error.
        const auto stop = string_member(reply, "stop_reason").value_or("");
        // The service's safety classifiers stop a reply with "refusal", often before it says a word.
        if (stop == "refusal")
            return texts.empty() ? safety_blocked(call, stop) : refused(call, join(texts, ""));
        // The reply's usage has no total, so make_usage() receives none.
        std::optional<TokenUsage> usage;
        if (const auto* found = find_member(reply, "usage"); found && found->is_object())
            usage = make_usage(count_member(*found, "input_tokens"), count_member(*found, "output_tokens"),
                               std::nullopt);
        // Either the requested token limit or the model's context window ended the text early, and
        // both count as cut off.
        return ChatResponse{join(texts, ""), usage,
                            stop == "max_tokens" || stop == "model_context_window_exceeded"};
    }

private:
    ProviderIdentity identity_;
    std::shared_ptr<HttpClient> http_;
};

}  // namespace

std::unique_ptr<AiProvider> make_messages_client(ProviderIdentity identity,
                                                 std::shared_ptr<HttpClient> http) {
    return std::make_unique<MessagesClient>(std::move(identity), std::move(http));
}

}  // namespace bw
