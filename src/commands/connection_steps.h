#pragma once

#include "base/json.h"
#include "base/result.h"

#include <string>
#include <string_view>

namespace bw {

struct AppState;
class ConnectionCatalogService;
class Dispatcher;
struct ConnectionDefinition;
struct SettingsSchema;

void add_connection_create_commands(Dispatcher& commands);
void add_connection_library_commands(Dispatcher& commands);

/// The steps that every command changing connections ends with.
namespace connection_steps {

/// Reads the `connection` argument, failing as any argument of the wrong form does.
Result<ConnectionDefinition> read_connection_argument(std::string_view command, const Json& sent);

/// A failed save holds in memory, and the user is warned.
void save_connections(AppState& state, ConnectionCatalogService& catalog);

/// Fails with the save's own text.
Result<> save_settings(AppState& state, const SettingsSchema& settings);

/// Removes a connection as the user's delete does: with its children, their keys and usage, and every
/// default, choice and action that named them. Fails on an unknown id, and with the settings' save
/// once all that is done. Sends no refresh.
Result<> remove_connection(AppState& state, const std::string& connection_id);

/// Once a connection has its key: the enabled speech actions that run through it and have no voice get
/// one of its account's voices, fetched on a task of its own.
void give_waiting_actions_a_voice(AppState& state, const std::string& connection_id);

}  // namespace connection_steps
}  // namespace bw
