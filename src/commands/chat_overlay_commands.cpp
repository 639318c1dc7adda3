#include "application/chat/result_chat.h"
#include "application/overlays/overlays.h"
#include "base/enum_names.h"
#include "commands/dispatcher.h"
#include "commands/overlay_commands.h"

#include <optional>
#include <string>

namespace bw {

void add_chat_overlay_commands(Dispatcher& commands, Overlays& overlays) {
    commands.task(
        "show_chat_overlay",
        [&overlays](std::optional<std::string> conversation_id, std::optional<std::string> auto_message,
                    std::optional<std::uint32_t> duration_secs, std::optional<bool> result_chat_mode,
                    std::optional<std::string> sizing_text, std::optional<std::string> action_label,
                    const std::optional<std::string>& position, std::optional<bool> show_sidebar,
                    std::optional<std::string> timer_style) -> Result<> {
            const auto where = parse_enum<OverlayPosition>(position.value_or("cursor"));
            if (!where) return fail("unknown overlay position '{}'", *position);
            return overlays.show_chat({.conversation_id = std::move(conversation_id),
                                       .auto_message = std::move(auto_message),
                                       .duration_secs = duration_secs,
                                       .result_chat_mode = result_chat_mode.value_or(false),
                                       .sizing_text = std::move(sizing_text),
                                       .action_label = std::move(action_label),
                                       .position = *where,
                                       .show_sidebar = show_sidebar.value_or(false),
                                       .timer_style = timer_style.value_or("countdown")});
        },
        "conversationId", "autoMessage", "durationSecs", "resultChatMode", "sizingText", "actionLabel",
        "position", "showSidebar", "timerStyle");
    commands.sync("hide_chat_overlay", [&overlays] { overlays.hide_chat(); });
    commands.sync("restore_chat_foreground", [&overlays] { overlays.restore_foreground(OverlayKind::chat); });
    commands.sync("cancel_chat_overlay_timer", [&overlays] { overlays.cancel_chat_timer(); });
    commands.task(
        "convert_popup_to_chat",
        [&overlays](AppState& state, std::string result_text, std::string input_text,
                    const std::string& connection_id) -> Result<> {
            overlays.dismiss_result();
            return open_result_chat(state, result_chat_connection(state, connection_id),
                                    std::move(input_text), std::move(result_text), {.duration_secs = 0});
        },
        "resultText", "inputText", "connectionId");
}

}  // namespace bw
