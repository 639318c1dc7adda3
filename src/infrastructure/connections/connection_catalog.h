#pragma once

#include "domain/connection.h"
#include "infrastructure/catalogs/catalog.h"

#include <string>
#include <string_view>
#include <vector>

namespace bw {

/// connections.json, loaded and repaired. Reached only under its lock in `AppState`.
class ConnectionCatalogService : public Catalog<ConnectionCatalog> {
public:
    /// Loads the file from `data_dir` and repairs what it holds. A file that was missing, or could not be
    /// used and is now backed up, is written afresh.
    ConnectionCatalogService(Files& files, const Path& data_dir);

    std::vector<ConnectionDefinition>& connections() { return content.connections; }
};

/// Drops records whose id came earlier, fills missing prompt-bar and chat prompts, and clears token addresses
/// that a request must never go to. A refused endpoint is kept and logged: its calls fail.
void repair_loaded_connections(ConnectionCatalog& catalog);

/// Trims the blanks around the endpoint and token addresses; one that is left empty is none.
void tidy_connection_addresses(ConnectionDefinition& connection);

/// For a stored endpoint: http or https; never cloud metadata or a private network; this machine for any
/// provider (a proxy may run here); plain http to another host only for a provider that runs here.
bool is_allowed_endpoint(std::string_view url, bool local_provider);
/// For an OAuth2 token endpoint: https to a public host.
bool is_allowed_token_url(std::string_view url);

/// The provider runs on the user's machine.
bool is_local_provider(std::string_view provider_id);

/// The text of the first rule that the record breaks.
Result<> validate_connection(const ConnectionDefinition& connection);

/// Gives a new connection the built-in prompts it lacks. A prompt that is set, even to "", stays.
void fill_default_system_prompts(ConnectionDefinition& connection);

/// The built-in system prompts, from resources/connections.
const std::string& transformation_prompt();
const std::string& versatile_prompt();
const std::string& chat_prompt();

/// Removes the records, keeps them removed in memory, and saves.
Result<> remove_connections(ConnectionCatalogService& service, const std::vector<std::string>& ids);

}  // namespace bw
