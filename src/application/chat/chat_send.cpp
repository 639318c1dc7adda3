#include "application/chat/chat_send.h"

#include "application/pipeline/pipeline.h"
#include "application/pipeline/provider_config.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "infrastructure/history/token_usage.h"
#include "infrastructure/history/usage_record.h"
#include "locale/translate.h"
#include "state/app_state.h"

#include <utility>
#include <vector>

namespace bw {
namespace {

/// The conversation's own prompt, even an empty one, else the connection's chat prompt, else its general one.
std::optional<std::string> effective_system_prompt(const ChatConversation& conversation,
                                                   const ConnectionDefinition& connection) {
    if (conversation.system_prompt) return conversation.system_prompt;
    if (connection.system_prompt_chat) return connection.system_prompt_chat;
    return connection.system_prompt;
}

std::vector<ProviderMessage> provider_messages(const ChatConversation& conversation,
                                               const std::optional<std::string>& system_prompt,
                                               std::string text, const std::optional<std::string>& image) {
    std::vector<ProviderMessage> messages;
    messages.reserve(conversation.messages.size() + 2);
    if (system_prompt && !system_prompt->empty())
        messages.push_back({.role = "system", .content = *system_prompt});
    for (const auto& message : conversation.messages)
        messages.push_back({.role = std::string(name_of(message.role)), .content = message.content});
    messages.push_back({.role = "user", .content = std::move(text), .image = image});
    return messages;
}

}  // namespace

std::string chat_message_text(const std::string& content, const std::optional<std::string>& attached_text) {
    if (!attached_text || attached_text->empty()) return content;
    if (content.empty()) return *attached_text;
    return content + "\n\n" + *attached_text;
}

Result<ChatMessage> send_chat_message(AppState& state, const ChatSendRequest& request) {
    auto text = chat_message_text(request.content, request.attached_text);
    if (text.size() > max_chat_message_bytes) return fail(translate("error.chat_message_too_long"));

    const auto& id = request.conversation_id;
    const auto conversation = state.chat_history->lock()->find(id);
    if (!conversation) return fail(translate("error.chat_conversation_not_found"));

    const auto ports = pipeline_ports_from_state(state);
    auto& connections = *ports.connections;
    const auto connection = connections.find_connection(conversation->connection_id);
    if (!connection) return fail(translate("error.conn_not_found"));
    const auto api_key = connections.api_key(*connection);
    auto custom_fields = connections.custom_fields(*connection);
    const auto preset = connections.find_preset(connection->provider_id);
    TRY_ASSIGN(const auto provider, connections.provider(connection->provider_id));

    const auto system_prompt = effective_system_prompt(*conversation, *connection);
    const auto config =
        build_provider_config(*connection, api_key, preset ? preset->default_endpoint_url : std::nullopt,
                              std::move(custom_fields), system_prompt);
    const auto messages = provider_messages(*conversation, system_prompt, text, request.image_base64);

    // Until the reply is in, the conversation may still have no messages and must not pass for unused.
    state.chat_history->lock()->begin_send(id);
    const ScopeExit ended(
        [&] { state.chat_history->if_sound([&](auto& history) { history.end_send(id); }); });

    const auto called =
        provider_chat(messages, *provider, config, *ports.usage, ports.daily_api_call_limit());
    if (!called) return fail(called.error().message);
    const auto& reply = *called;
    // An empty bubble would pass for an answer; the conversation stays as it was.
    if (!reply.cut_off && is_blank(reply.text)) return fail(translate("error.provider.empty_reply"));

    ChatMessage answer;
    Result<> stored;
    {
        const auto history = state.chat_history->lock();
        // Deleted while the reply was on its way: nothing is kept and nothing is counted.
        if (!history->contains(id)) return fail("Conversation not found: {}", id);
        const double t = history->now_millis_seconds();
        // A conversation keeps the beginning of a cut-off reply, marked as such.
        auto said = reply.cut_off ? fmt::format("{}\n\n*{}*", reply.text, cut_off_text(config.max_tokens))
                                  : reply.text;
        answer = ChatMessage{ChatRole::assistant, std::move(said), t + 0.001, reply.usage};
        stored = history->append_exchange(id, {ChatRole::user, std::move(text), t, std::nullopt}, answer);
    }
    // Counted even when the save failed, as the reply is kept in memory.
    if (reply.usage)
        state.token_tracker->if_sound([&](TokenUsageTracker& tracker) {
            tracker.record_token_usage(conversation->connection_id, *reply.usage);
        });
    TRY(stored);
    return answer;
}

}  // namespace bw
