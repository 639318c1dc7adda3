/*
 * Loads one JSON document at construction, answers queries on it by category, and can write a
 * reduced copy back. A read or parse failure is logged and leaves no document; the queries then
 * yield nothing and stripping answers false. Callers therefore need both the existence flag and
 * the document to tell a missing file from an unreadable one. Stripping edits a copy, so the
 * object goes on answering from what it first read, even after the file has changed.
 */
#include "infrastructure/catalogs/prompt_library_file.h"

#include "base/log.h"
#include "platform/files.h"
#include "platform/stored_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace bw {
namespace {

// When string_member gives nothing, the entry matches no category, not even an empty one, because
// an empty optional equals no string.
bool has_category(const Json& entry, std::string_view category) {
    return string_member(entry, "category") == category;
}

/// An array member of the document, or null.
Json* array_member(Json& document, std::string_view key) {
    if (!document.is_object()) return nullptr;
    const auto found = document.find(key);
    // Points into the document itself, so the caller can erase from the array in place.
    return found != document.end() && found->is_array() ? &*found : nullptr;
}

}  // namespace

PromptLibraryFile::PromptLibraryFile(const Path& data_dir, std::string_view purpose)
    : path_(data_dir / "prompt_library.json"), exists_(path_exists(path_)) {
    // From here on exists_ stays true, also when reading or parsing fails.
    if (!exists_) return;
    auto text = read_text_file(path_, catalog_size_limit);
    if (!text) {
        log::warn("Failed to read prompt_library.json for {}: {}", purpose, text.error());
        return;
    }
    auto document = JsonBox::parse(*text, DuplicateKeys::last_wins);
    if (!document) {
        log::warn("Failed to parse prompt_library.json for {}: {}", purpose, document.error());
        return;
    }
    document_ = *std::move(document);
}

// The pointers refer into document_, so they must not outlive this object. Without a document, or
// without an "entries" array, the result is empty.
std::vector<const Json*> PromptLibraryFile::entries_of(std::string_view category) const {
    std::vector<const Json*> found;
    const Json* const entries = document() ? find_member(*document(), "entries") : nullptr;
    if (!entries || !entries->is_array()) return found;
    for (const auto& entry : *entries)
        if (has_category(entry, category)) found.push_back(&entry);
    return found;
}

std::vector<std::string> PromptLibraryFile::deleted_ids(
    const std::function<bool(std::string_view)>& take) const {
    std::vector<std::string> found;
    const Json* const ids = document() ? find_member(*document(), "deleted_default_ids") : nullptr;
    if (!ids || !ids->is_array()) return found;
    // The type check has to come before get_ref, which throws for a value that is not a string.
    for (const auto& id : *ids)
        if (id.is_string() && take(id.get_ref<const std::string&>())) found.push_back(id.get<std::string>());
    return found;
}

Result<bool> PromptLibraryFile::strip(Files& files, std::string_view category,
                                      const std::function<bool(std::string_view)>& drop_id) const {
    if (!document_) return false;
    Json document = **document_;

    std::size_t removed = 0;
    if (Json* entries = array_member(document, "entries"))
        removed += std::erase_if(entries->get_ref<Json::array_t&>(),
                                 [&](const Json& entry) { return has_category(entry, category); });
    if (Json* ids = array_member(document, "deleted_default_ids"))
        removed += std::erase_if(ids->get_ref<Json::array_t&>(), [&](const Json& id) {
            return id.is_string() && drop_id(id.get_ref<const std::string&>());
        });
    // Returning here avoids rewriting a file that would lose nothing.
    if (removed == 0) return false;
    TRY(write_file_atomic(files, path_, dump_json(with_sorted_keys(document), JsonStyle::pretty)));
    return true;
}

}  // namespace bw
