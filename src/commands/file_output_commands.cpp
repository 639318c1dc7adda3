/*
 * Lets the user choose a folder, and writes one history entry to a file. Saving looks the entry up
 * by id, turns its image, audio or text into bytes with a matching extension, builds a name from
 * the action and the local time, and leaves the writing to save_file_as.
 */
#include "base/clock.h"
#include "base/dates.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "config/settings.h"
#include "infrastructure/file_output/save_to_file.h"
#include "infrastructure/history/history_store.h"
#include "locale/translate.h"
#include "platform/dialogs.h"
#include "state/app_state.h"

#include <algorithm>
#include <string>

namespace bw {
namespace {

Result<std::string> pick_folder(const Platform& platform) {
    // A platform without dialogs and a user who chooses nothing both give an empty string; only a
    // failing dialog gives an error.
    if (!platform.dialogs) return std::string();
    TRY_ASSIGN(const auto folder, platform.dialogs->choose_folder());
    return folder ? to_text(*folder) : std::string();
}

struct HistoryMedia {
    std::string bytes;
    std::string extension;
};

// An image wins over audio, and audio over text. Among the texts the first that is not empty is
// taken, full before preview and output before input. Media that cannot be decoded ends the save
// instead of falling back to text.
Result<HistoryMedia> history_media(const HistoryEntry& entry) {
    if (entry.image_base64) {
        TRY_ASSIGN(auto bytes, decode_history_media(*entry.image_base64));
        return HistoryMedia{std::move(bytes), "png"};
    }
    if (entry.audio_base64) {
        TRY_ASSIGN(auto bytes, decode_history_media(*entry.audio_base64));
        return HistoryMedia{std::move(bytes), "wav"};
    }
    for (const auto* text :
         {&entry.output_full, &entry.input_full, &entry.output_preview, &entry.input_preview})
        if (!text->empty()) return HistoryMedia{*text, "txt"};
    return fail(translate_key(LocaleKey::error_save_to_file_no_content));
}

Result<std::string> save_history_entry_to_file(AppState& state, const std::string& entry_id,
                                               bool use_dialog) {
    const auto entry = [&]() -> std::optional<HistoryEntry> {
        // The history is locked for this statement only; the search runs on the list it returned.
        // An entry outside the 9999 asked for counts as not found.
        const auto entries = state.history->lock()->recent(9999);
        const auto found = std::ranges::find(entries, entry_id, &HistoryEntry::id);
        return found == entries.end() ? std::nullopt : std::optional(*found);
    }();
    if (!entry) return fail(translate_key(LocaleKey::error_save_to_file_entry_not_found));
    TRY_ASSIGN(const auto media, history_media(*entry));
    // The time has no colons, which Windows forbids in file names: 14:07:09 becomes 140709.
    const auto stem = fmt::format(
        "{}_{}", entry->action_name.empty() ? "clipboard" : sanitize_file_name(entry->action_name),
        format_local(state.platform.clock->wall_time(), "%Y-%m-%d_%H%M%S"));
    const auto folder = use_dialog ? std::nullopt : state.settings->lock()->app.default_save_folder;
    return save_file_as(state.platform.dialogs.get(), use_dialog, folder, stem, media.extension, media.bytes);
}

}  // namespace

void add_file_output_commands(Dispatcher& commands) {
    commands.task("pick_folder", pick_folder);
    commands.task("save_history_entry_to_file", save_history_entry_to_file, "entryId", "useDialog");
}

}  // namespace bw
