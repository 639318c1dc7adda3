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
};
Fields<DataBundleImportResult> json_fields(Tag<DataBundleImportResult>);

/// The bundle's text, built from the live state. Writes nothing.
Result<std::string> export_data_bundle(AppState& state);

/// Asks for a bundle file, copies the actions file into "backups" beside it, then replaces the actions and
/// merges the user prompts. A file that is unreadable or not a bundle is refused before anything changes.
Result<DataBundleImportResult> import_data_bundle(AppState& state);

/// Removes the connections' secrets, the data folder's content and the program's own folders. Every step
/// is tried; fails with what is left, apart from the log file that is open.
Result<> delete_all_user_data(AppState& state);

}  // namespace bw
