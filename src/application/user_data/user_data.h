#pragma once

#include "base/record.h"
#include "base/result.h"

#include <cstddef>
#include <string>

namespace bw {

struct AppState;

struct DataBundleImportResult {
    std::size_t actions_imported = 0;
    std::size_t user_prompts_imported = 0;
    std::string backup_path;
    std::size_t connection_ids_cleared = 0;
    std::size_t chains_cleared = 0;
    /// Actions of the bundle left out because an earlier one had their id.
    std::size_t repeated_ids_dropped = 0;
    /// Hotkeys and mouse triggers cleared that another action or the program's own triggers already use.
    std::size_t bindings_cleared = 0;
};
Fields<DataBundleImportResult> json_fields(Tag<DataBundleImportResult>);

/// The bundle's text, built from the live state. Writes nothing.
Result<std::string> export_data_bundle(AppState& state);

/// Asks for a bundle file, copies the actions file into "backups" beside it, then replaces the actions,
/// repaired as a start repairs a loaded catalog, and merges the user prompts. A file that is unreadable or
/// not a bundle is refused before anything changes.
Result<DataBundleImportResult> import_data_bundle(AppState& state);

/// Removes the connections' secrets, the data folder's content (the log's file with it) and the program's
/// own folders. From its start on the program saves nothing. Every step is tried; fails with what is left,
/// and otherwise ends the program once the answer is out.
Result<> delete_all_user_data(AppState& state);

}  // namespace bw
