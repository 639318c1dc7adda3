#include "application/chat/chat_inputs.h"
#include "application/chat/chat_send.h"
#include "base/embedded.h"
#include "base/text.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "domain/connection.h"
#include "infrastructure/chat/chat_history.h"
#include "infrastructure/connections/connection_catalog.h"
#include "locale/translate.h"
#include "platform/dialogs.h"
#include "state/app_state.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bw {
namespace {

constexpr std::string_view regex_wizard_context = "regex_wizard";

std::vector<ChatConversationSummary> get_chat_conversations(AppState& state) {
    return state.chat_history->lock()->summaries();
}

Result<ChatConversation> get_chat_conversation(AppState& state, const std::string& id) {
    auto conversation = state.chat_history->lock()->find(id);
    if (!conversation) return fail(translate("error.chat_conversation_not_found"));
    return *std::move(conversation);
}

/// The regex assistant's own prompt, else the one given, else the connection's.
std::optional<std::string> new_conversation_prompt(AppState& state, const std::string& connection_id,
                                                   std::optional<std::string> system_prompt,
                                                   const std::optional<std::string>& context) {
    if (context == regex_wizard_context) return read_resource("chat/regex_assistant.md");
    if (system_prompt) return system_prompt;
    const auto catalog = state.connection_catalog->lock();
    const auto* const connection = find_connection(catalog->connections(), connection_id);
    if (!connection) return std::nullopt;
    return connection->system_prompt_chat ? connection->system_prompt_chat : connection->system_prompt;
}

Result<ChatConversation> create_chat_conversation(AppState& state, std::string connection_id,
                                                  std::optional<std::string> system_prompt,
                                                  const std::optional<std::string>& context) {
    auto prompt = new_conversation_prompt(state, connection_id, std::move(system_prompt), context);
    return state.chat_history->lock()->create(std::move(connection_id), std::move(prompt));
}

Result<std::string> delete_chat_conversation(AppState& state, const std::string& id) {
    TRY(state.chat_history->lock()->remove(id));
    return std::string("deleted");
}

Result<std::string> update_chat_conversation_meta(AppState& state, const std::string& id,
                                                  const std::optional<std::string>& title,
                                                  const std::optional<std::string>& system_prompt,
                                                  const std::optional<std::string>& connection_id) {
    // A prompt can be set or emptied here, never taken away.
    const auto change = system_prompt ? std::optional(SystemPromptChange{system_prompt}) : std::nullopt;
    TRY(state.chat_history->lock()->update(id, title, change, connection_id));
    return std::string("updated");
}

Result<ChatMessage> send_chat_message_command(AppState& state, std::string conversation_id,
                                              std::string content, std::optional<std::string> image_base64,
                                              std::optional<std::string> attached_text) {
    return send_chat_message(state, {.conversation_id = std::move(conversation_id),
                                     .content = std::move(content),
                                     .image_base64 = std::move(image_base64),
                                     .attached_text = std::move(attached_text)});
}

Result<std::vector<std::string>> pick_chat_attachment_files(const Platform& platform) {
    std::vector<std::string> chosen;
    if (!platform.dialogs) return chosen;
    TRY_ASSIGN(const auto paths,
               platform.dialogs->choose_open_files("Supported files", chat_attachment_extensions()));
    for (const auto& path : paths) chosen.push_back(to_valid_utf8(to_text(path)));
    return chosen;
}

Result<ChatAttachment> prepare_chat_attachment_command(AppState& state, const std::string& file_path) {
    return prepare_chat_attachment(to_path(file_path), state.platform.pdf_text.get());
}

ChatClipboardContent get_clipboard_for_chat(AppState& state) {
    return chat_clipboard_content(state.clipboard.get(), state.platform.images.get());
}

}  // namespace

void add_chat_commands(Dispatcher& commands) {
    commands.task("get_chat_conversations", get_chat_conversations);
    commands.task("get_chat_conversation", get_chat_conversation, "id");
    commands.task("create_chat_conversation", create_chat_conversation, "connectionId", "systemPrompt",
                  "context");
    commands.task("delete_chat_conversation", delete_chat_conversation, "id");
    commands.task("update_chat_conversation_meta", update_chat_conversation_meta, "id", "title",
                  "systemPrompt", "connectionId");
    commands.task("send_chat_message", send_chat_message_command, "conversationId", "content", "imageBase64",
                  "attachedText");
    commands.task("pick_chat_attachment_files", pick_chat_attachment_files);
    commands.task("prepare_chat_attachment", prepare_chat_attachment_command, "filePath");
    commands.task("get_clipboard_for_chat", get_clipboard_for_chat);
}

}  // namespace bw
