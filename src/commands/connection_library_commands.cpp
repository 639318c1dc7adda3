#include "application/events.h"
#include "commands/connection_steps.h"
#include "commands/dispatcher.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/connections/connection_catalog.h"
#include "locale/translate.h"
#include "state/app_state.h"

#include <map>

namespace bw {
namespace {

/// Every built-in action returns as shipped: deleted ones at the end, changed ones in their place.
std::string restore_default_actions(AppState& state) {
    const auto service = state.action_catalog->lock();
    auto& catalog = service->content;
    catalog.deleted_default_ids.clear();
    std::map<std::string, std::size_t, std::less<>> last_position;
    for (std::size_t i = 0; i < catalog.actions.size(); ++i) last_position[catalog.actions[i].id] = i;

    std::size_t count = 0;
    for (auto& builtin : service->builtins()) {
        if (const auto found = last_position.find(builtin.id); found != last_position.end())
            catalog.actions[found->second] = std::move(builtin);
        else
            catalog.actions.push_back(std::move(builtin));
        ++count;
    }
    if (count > 0) {
        if (const auto saved = service->save(); saved) {
            emit_refresh(state);
        } else {
            warn_catalog_save_failed(state, saved.error());
            count = 0;
        }
    }
    // As if each connection were created anew.
    const auto connections = state.connection_catalog->lock()->connections();
    for (const auto& connection : connections)
        service->auto_enable_actions_for_connection(connection.capabilities);
    return translate("status.restored_actions", {{"count", std::to_string(count)}});
}

}  // namespace

void add_connection_library_commands(Dispatcher& commands) {
    commands.sync("restore_default_actions", restore_default_actions);
}

}  // namespace bw
