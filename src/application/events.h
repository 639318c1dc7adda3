#pragma once

#include "base/record.h"

#include <string>

/// The events that several flows send to the pages.
namespace bw {

struct AppState;

enum class Severity { error, warning };

constexpr auto enum_names(Tag<Severity>) {
    return std::array{"error", "warning"};
}

struct ActionError {
    std::string message;
    std::string action_id;
    std::string category;
    Severity level = Severity::error;
    bool bring_to_front = false;
};

Fields<ActionError> json_fields(Tag<ActionError>);

void emit_action_error(AppState& state, const ActionError& error);

/// Makes every window reload its data.
void emit_refresh(AppState& state);

/// For a change that holds in memory although its save failed: the command succeeds, and the user is told.
void warn_catalog_save_failed(AppState& state, const std::string& message);

/// Tells the user, once per run, what start-up repaired that they must learn of: which catalogs it found
/// unusable and whether a copy of each was kept, and a main hotkey that it could not read. Call it once
/// the main page listens: an event sent earlier reaches no one.
void send_startup_warning(AppState& state);

}  // namespace bw
