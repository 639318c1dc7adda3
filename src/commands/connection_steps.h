#pragma once

#include "base/json.h"
#include "base/result.h"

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

}  // namespace connection_steps
}  // namespace bw
