#include "application/events.h"

#include "base/log.h"
#include "platform/shell.h"
#include "state/app_state.h"
#include "state/create_app_state.h"

namespace bw {

Fields<ActionError> json_fields(Tag<ActionError>) {
    return {"ActionError",
            field("message", &ActionError::message),
            field("action_id", &ActionError::action_id),
            field("category", &ActionError::category).omit_empty(),
            field("level", &ActionError::level),
            field("bring_to_front", &ActionError::bring_to_front)};
}

void emit_action_error(AppState& state, const ActionError& error) {
    state.platform.shell->emit_event("action-error", error);
}

void emit_refresh(AppState& state) {
    state.platform.shell->emit_event("refresh");
}

void warn_catalog_save_failed(AppState& state, const std::string& message) {
    log::warn("Failed to persist catalog: {}", message);
    emit_action_error(state, {.message = message, .category = "save", .level = Severity::warning});
}

void send_startup_warning(AppState& state) {
    const auto message = startup_warning_message(state);
    if (message.empty() || state.startup_warning_sent.exchange(true)) return;
    emit_action_error(state, {.message = message, .level = Severity::warning, .bring_to_front = true});
}

}  // namespace bw
