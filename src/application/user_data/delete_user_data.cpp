#include "application/shutdown.h"
#include "application/user_data/user_data.h"
#include "base/file_io.h"
#include "base/log.h"
#include "base/product.h"
#include "base/tasks.h"
#include "base/text.h"
#include "config/settings.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/secrets/secret_store.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "state/app_state.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

namespace bw {
namespace {

namespace fs = std::filesystem;

/// Long enough for the answer to reach the page before its window goes.
constexpr auto answer_time = std::chrono::milliseconds(500);
constexpr std::array secret_categories{api_key_secret, custom_fields_secret};

/// Whatever is left is listed in `left`.
struct Leftovers {
    std::vector<std::string> left;
    void add(std::string what) { left.push_back(std::move(what)); }
};

/// Removes one entry. A link goes itself, never what it points to: `remove_all` does not follow links.
void remove_entry(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
    if (error) log::warn("Failed to delete {}: {}", to_text(path), error.message());
}

/// Removes everything inside `folder`; the folder itself stays.
void remove_contents(const fs::path& folder) {
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    for (const auto& entry : entries) remove_entry(entry);
}

void remove_folder(const fs::path& folder) {
    std::error_code error;
    if (fs::symlink_status(folder, error).type() != fs::file_type::not_found) remove_entry(folder);
}

bool exists_at_all(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

/// The connection ids whose secrets go, before anything else goes.
std::vector<std::string> connection_ids(AppState& state) {
    return state.connection_catalog->read_or({}, [](const ConnectionCatalogService& catalog) {
        std::vector<std::string> ids;
        for (const auto& connection : catalog.content.connections) ids.push_back(connection.connection_id);
        return ids;
    });
}

void delete_secrets(AppState& state, const std::vector<std::string>& ids, Leftovers& leftovers) {
    const bool reached = state.secret_store->if_sound([&](SecretStore& store) {
        for (const auto& id : ids)
            for (const auto category : secret_categories) {
                if (!store.remove_secret(id, category))
                    leftovers.add(fmt::format("the {} secret of connection {}", category, id));
            }
    });
    if (!reached && !ids.empty()) leftovers.add("the connections' secrets");
}

std::vector<fs::path> program_folders(AppState& state) {
    std::vector<fs::path> folders;
    auto& known = *state.platform.folders;
    if (const auto roaming = known.find(KnownFolder::roaming_app_data))
        folders.push_back(*roaming / std::string(product_name));
    if (const auto local = known.find(KnownFolder::local_app_data))
        folders.push_back(*local / std::string(product_identifier));
    return folders;
}

void delete_registry_key([[maybe_unused]] AppState& state) {
#ifdef _WIN32
    (void)state.platform.processes->run_hidden("reg", {"delete", "HKCU\\Software\\Brindlewharf", "/f"});
    log::info("Registry tree HKCU\\Software\\Brindlewharf deleted (or did not exist)");
#endif
}

/// From here on the program writes nothing: what it holds in memory must not come back over what goes now,
/// whether or not every step succeeds. The log's file closes, so that it can go too.
void stop_writing(AppState& state) {
    state.settings->if_sound([](SettingsSchema& settings) { settings.read_only = true; });
    if (state.data_writes) state.data_writes->close();
    state.secret_store->if_sound([](SecretStore& store) { store.stop_storing(); });
    if (state.http) state.http->abort_all();
    state.whisper_cancel_flag = true;
    if (state.close_log_file) state.close_log_file();
}

}  // namespace

Result<> delete_all_user_data(AppState& state) {
    const auto ids = connection_ids(state);
    stop_writing(state);
    Leftovers leftovers;
    delete_secrets(state, ids, leftovers);

    remove_contents(state.data_dir);
    std::error_code error;
    for (fs::directory_iterator it(state.data_dir, error), end; !error && it != end; it.increment(error))
        leftovers.add(to_text(it->path()));

    for (const auto& folder : program_folders(state)) {
        remove_folder(folder);
        if (exists_at_all(folder)) leftovers.add(to_text(folder));
    }
    delete_registry_key(state);

    if (!leftovers.left.empty()) {
        log::warn("Deleting all user data left {} items behind", leftovers.left.size());
        return fail("Some of your data could not be deleted: {}", join(leftovers.left, ", "));
    }
    log::info("All user data deleted");
    // The page hears the answer before the program ends.
    state.tasks.after(answer_time, "end-after-deletion", [&state] { stop_services_and_exit(state); });
    return {};
}

}  // namespace bw
