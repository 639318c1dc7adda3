#pragma once

#include "base/result.h"
#include "infrastructure/chat/chat_history.h"

#include <optional>
#include <string>

namespace bw {

struct AppState;

struct ChatSendRequest {
    std::string conversation_id;
    std::string content;
    /// For this message only; the conversation keeps text.
    std::optional<std::string> image_base64;
    std::optional<std::string> attached_text;
};

inline constexpr std::size_t max_chat_message_bytes = 100'000;

/// The typed text, then a blank line and the attached text when there is any.
std::string chat_message_text(const std::string& content, const std::optional<std::string>& attached_text);

/// Sends the whole conversation with the new message and appends both the message and the reply. Blocks
/// until the reply; run it on a task. Nothing is stored unless the service answered.
Result<ChatMessage> send_chat_message(AppState& state, const ChatSendRequest& request);

}  // namespace bw
