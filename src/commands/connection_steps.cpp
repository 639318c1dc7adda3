#include "commands/connection_steps.h"

#include "application/events.h"
#include "config/settings.h"
#include "infrastructure/connections/connection_catalog.h"
#include "state/app_state.h"

namespace bw::connection_steps {

Result<ConnectionDefinition> read_connection_argument(std::string_view command, const Json& sent) {
    auto record = from_json_value<ConnectionDefinition>(sent);
    if (!record) return fail("invalid argument `connection` for command `{}`: {}", command, record.error());
    // What is checked is what is stored, and what the next start checks again.
    tidy_connection_addresses(*record);
    return record;
}

void save_connections(AppState& state, ConnectionCatalogService& catalog) {
    if (const auto saved = catalog.save(); !saved) warn_catalog_save_failed(state, saved.error());
}

Result<> save_settings(AppState& state, const SettingsSchema& settings) {
    return bw::save_settings(settings, *state.platform.files, settings_path(state.data_dir));
}

}  // namespace bw::connection_steps
