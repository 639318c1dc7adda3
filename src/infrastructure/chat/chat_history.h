#pragma once

#include "base/enum_names.h"
#include "base/guarded.h"
#include "base/record.h"
#include "domain/provider.h"
#include "platform/stored_file.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class Clock;

enum class ChatRole { user, assistant, system };
constexpr auto enum_names(Tag<ChatRole>) {
    return std::array{"user", "assistant", "system"};
}

struct ChatMessage {
    ChatRole role = ChatRole::user;
    std::string content;
    double timestamp = 0;  ///< seconds since 1970
    std::optional<TokenUsage> token_usage;
};

Fields<ChatMessage> json_fields(Tag<ChatMessage>);

struct ChatConversation {
    std::string id;
    std::string title;
    std::string connection_id;
    std::optional<std::string> system_prompt;
    std::vector<ChatMessage> messages;  ///< oldest first
    std::string created_at;
    std::string updated_at;  ///< compared as text, never parsed
};

Fields<ChatConversation> json_fields(Tag<ChatConversation>);

struct ChatConversationSummary {
    std::string id;
    std::string title;
    std::string connection_id;
    std::uint64_t message_count = 0;
    std::string created_at;
    std::string updated_at;
};

Fields<ChatConversationSummary> json_fields(Tag<ChatConversationSummary>);

/// The content of chat_history.json.
struct ChatHistoryStore {
    std::uint32_t catalog_version = 1;
    std::vector<ChatConversation> conversations;  ///< in creation order
};

Fields<ChatHistoryStore> json_fields(Tag<ChatHistoryStore>);

/// What the title of a conversation becomes: white space collapsed, at most 100 bytes and "...".
std::string chat_title_from_text(std::string_view text);

/// "2026-03-01T09:30:00.250+00:00": 3, 6 or 9 digits of fraction, as many as the time needs.
std::string chat_time_text(std::chrono::system_clock::time_point time);

/// What to do with a conversation's system prompt.
struct SystemPromptChange {
    std::optional<std::string> value;
};

/// Every conversation held with a connection. Mirrored to chat_history.json while persistence is on,
/// rewritten whole after each change; a file that could not be used is copied aside before that.
class ChatHistoryService {
public:
    static constexpr std::size_t max_conversations = 50;
    /// Room for as many long conversations, attached texts included.
    static constexpr std::uintmax_t history_size_limit = 64 << 20;

    /// Reads the file only when `persist` is on.
    ChatHistoryService(Files& files, Path path, bool persist, std::shared_ptr<Clock> clock);

    [[nodiscard]] const std::vector<ChatConversation>& conversations() const { return store_.conversations; }
    [[nodiscard]] bool persist() const { return persist_; }
    [[nodiscard]] LoadOutcome load_outcome() const { return load_outcome_; }

    [[nodiscard]] std::optional<ChatConversation> find(std::string_view id) const;
    [[nodiscard]] bool contains(std::string_view id) const;
    /// Newest `updated_at` first; equal times keep their order.
    [[nodiscard]] std::vector<ChatConversationSummary> summaries() const;

    /// Makes room first by removing the least recently updated. A failed save still keeps the conversation.
    Result<ChatConversation> create(std::string connection_id, std::optional<std::string> system_prompt);
    /// The first user message with any text titles an untitled conversation.
    Result<> append(std::string_view id, ChatMessage message);
    /// A message and its reply, side by side, saved once: a failed save keeps both in memory.
    Result<> append_exchange(std::string_view id, ChatMessage message, ChatMessage reply);
    Result<> remove(std::string_view id);
    Result<> update(std::string_view id, const std::optional<std::string>& title,
                    const std::optional<SystemPromptChange>& system_prompt,
                    const std::optional<std::string>& connection_id);
    /// The conversations held with a connection that took a new id go on with it under that id.
    Result<> rename_connection(std::string_view from, const std::string& to);
    /// On: writes what memory holds. Off: deletes the file and keeps the conversations.
    void set_persist(bool enabled);

    /// A send to the conversation waits for its reply; until it ends, the conversation counts as in use
    /// even with no messages. Calls pair up.
    void begin_send(std::string_view id);
    void end_send(std::string_view id);
    [[nodiscard]] bool awaiting_reply(std::string_view id) const;

    /// The times that the service stamps, as seconds since 1970 at whole milliseconds.
    [[nodiscard]] double now_millis_seconds() const;

private:
    Result<> save_if_persisting();
    Result<> save();
    ChatConversation* find_mutable(std::string_view id);
    void add_message(ChatConversation& conversation, ChatMessage message) const;
    void touch(ChatConversation& conversation) const;

    StoredFile file_;
    bool persist_;
    std::shared_ptr<Clock> clock_;
    ChatHistoryStore store_;
    LoadOutcome load_outcome_ = LoadOutcome::absent;
    std::multiset<std::string, std::less<>> sending_;
};

/// Turns an action's input and result into a new conversation, after removing every conversation without
/// messages that is not waiting for its first reply. Answers the new conversation's id.
Result<std::string> create_result_chat(Guarded<ChatHistoryService>& chat_history, std::string connection_id,
                                       std::optional<std::string> system_prompt, std::string input_text,
                                       std::string result_text);

}  // namespace bw
