#include "application/chat/result_chat.h"

#include "application/orchestration/run_overlays.h"
#include "application/overlays/overlays.h"
#include "config/settings.h"
#include "infrastructure/chat/chat_history.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/connections/routing.h"
#include "state/app_state.h"

#include <algorithm>
#include <utility>

namespace bw {
namespace {

std::optional<std::string> chat_prompt_of(AppState& state, const std::string& connection_id) {
    std::optional<std::string> prompt;
    state.connection_catalog->if_sound([&](ConnectionCatalogService& catalog) {
        if (const auto* const connection = find_connection(catalog.connections(), connection_id))
            prompt =
                connection->system_prompt_chat ? connection->system_prompt_chat : connection->system_prompt;
    });
    return prompt;
}

}  // namespace

Result<> open_result_chat(AppState& state, const std::string& connection_id, std::string input_text,
                          std::string result_text, ChatOverlayRequest show) {
    auto system_prompt = chat_prompt_of(state, connection_id);
    TRY_ASSIGN(auto id, create_result_chat(*state.chat_history, connection_id, std::move(system_prompt),
                                           std::move(input_text), result_text));
    if (!state.overlays) return {};
    show.conversation_id = std::move(id);
    show.sizing_text = std::move(result_text);
    show.result_chat_mode = true;
    return state.overlays->show_chat(show);
}

std::string result_chat_connection(AppState& state, const std::string& connection_id) {
    if (!connection_id.empty()) {
        bool can_chat = false;
        state.connection_catalog->if_sound([&](ConnectionCatalogService& catalog) {
            const auto* const connection = find_connection(catalog.connections(), connection_id);
            can_chat = connection && std::ranges::find(connection->capabilities, Capability::llm) !=
                                         connection->capabilities.end();
        });
        if (can_chat) return connection_id;
    }
    const auto fallback =
        state.settings->read_or(std::optional<std::string>(), [](const SettingsSchema& settings) {
            return chosen_or_default(settings, Capability::llm, settings.chat_llm_connection_id);
        });
    return fallback.value_or(connection_id);
}

}  // namespace bw
