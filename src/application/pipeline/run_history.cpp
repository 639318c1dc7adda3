/*
 * Turns finished runs into history entries and stores them. The resolve functions look up what to
 * show of a connection, and apply_connection_info copies that into an action's record. Action runs
 * and transcriptions then build their entries separately: the first replace a clipboard capture in
 * the store, the second go through the plain push. The settings decide whether anything is stored,
 * and the change event follows only when the store could be reached.
 */
#include "application/pipeline/run_history.h"

#include "config/settings.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/connections/routing.h"
#include "infrastructure/providers/provider_registry.h"
#include "platform/shell.h"
#include "state/app_state.h"

#include <utility>

namespace bw {
namespace {

struct HistoryOptions {
    bool enabled = false;
    std::size_t full_text_max_chars = 0;
};

/// Nothing when the settings cannot be read: then nothing is recorded.
std::optional<HistoryOptions> history_options(AppState& state) {
    // Both values come from one read of the settings, so they belong together.
    return state.settings->read_or(std::nullopt, [](const SettingsSchema& settings) {
        return std::optional(HistoryOptions{settings.history.enabled, settings.history.full_text_max_chars});
    });
}

void announce_change(AppState& state) {
    state.platform.shell->emit_json("history-changed", R"("")");
}

}  // namespace

ConnectionDisplayInfo resolve_connection_info(AppState& state,
                                              const std::optional<std::string>& connection_id) {
    ConnectionDisplayInfo info;
    // An absent id and an empty one alike give an info with its three fields absent.
    if (!connection_id || connection_id->empty()) return info;
    // `connection` is a pointer found through the catalog, so it is used only inside this
    // callback, and the registry is asked from within it.
    state.connection_catalog->if_sound([&](ConnectionCatalogService& catalog) {
        const ConnectionDefinition* const connection = find_connection(catalog.connections(), *connection_id);
        if (!connection) return;
        info.connection_name = connection->display_name;
        info.model_id = connection->model_id;
        // Without a registry or a matching preset, the name and model are still shown, and
        // is_local stays absent, which means unknown rather than remote.
        if (!state.provider_registry) return;
        state.provider_registry->if_sound([&](const ProviderRegistry& registry) {
            if (const auto* preset = registry.find_preset(connection->provider_id))
                info.is_local = preset->is_local();
        });
    });
    return info;
}

ConnectionDisplayInfo resolve_default_connection_info(AppState& state,
                                                      const std::optional<std::string>& connection_id) {
    // The settings are read completely before the lookup begins, since arguments are evaluated
    // first. Unreadable settings give no id, and so an empty info.
    return resolve_connection_info(
        state, state.settings->read_or(std::optional<std::string>(), [&](const SettingsSchema& settings) {
            return chosen_or_default(settings, Capability::llm, connection_id);
        }));
}

ActionHistoryRecord apply_connection_info(ActionHistoryRecord record, const ConnectionDisplayInfo& info) {
    record.connection_name = info.connection_name;
    record.model_id = info.model_id;
    record.is_local = info.is_local;
    return record;
}

void record_action_history(AppState& state, ActionHistoryRecord record) {
    // Asked first, so that no entry is built while the history is off.
    const auto options = history_options(state);
    if (!options || !options->enabled) return;

    auto entry =
        new_history_entry(*state.platform.clock, record.input, record.output, options->full_text_max_chars);
    entry.action_id = record.action.id;
    entry.action_name = record.action.name;
    entry.duration = record.duration;
    entry.status = record.status;
    // The model falls back to the action's connection id and then to "local": with no model and
    // the connection id "c1", the entry shows "c1".
    entry.model_id = record.model_id ? *record.model_id : record.action.llm_connection_id.value_or("local");
    entry.connection_name = std::move(record.connection_name);
    entry.is_local = record.is_local;
    entry.audio_mode = record.audio_mode;
    entry.image_base64 = std::move(record.image_base64);
    entry.audio_base64 = std::move(record.audio_base64);
    entry.chain_id = std::move(record.chain_id);
    entry.chain_step_index = record.chain_step_index;
    set_token_counts(entry, record.usage);

    // Taken out before the entry is moved into the store. `record.input` is likewise left unmoved
    // above, because the store still needs it to find the capture that the entry replaces.
    const double now = entry.timestamp;
    const bool recorded = state.history->if_sound(
        [&](HistoryStore& history) { history.push_replacing_capture(std::move(entry), record.input, now); });
    if (recorded) announce_change(state);
}

void record_history_if_enabled(AppState& state, HistoryEntry entry) {
    const auto options = history_options(state);
    if (!options || !options->enabled) return;
    if (state.history->if_sound([&](HistoryStore& history) { history.push(std::move(entry)); }))
        announce_change(state);
}

void record_transcription_history(AppState& state, const std::string& action_id,
                                  const std::string& action_name, const std::string& transcript,
                                  double duration, HistoryStatus status,
                                  const std::optional<TokenUsage>& usage, TranscriptionRerunInfo info) {
    // Only the length limit is needed here, with 50,000 when the settings cannot be read. Whether
    // the entry is kept is decided at the end by record_history_if_enabled, so it is built even
    // while the history is off.
    const auto full_text_max_chars = state.settings->read_or(
        50'000, [](const SettingsSchema& settings) { return settings.history.full_text_max_chars; });
    // A transcript is the user's own speech: it is kept as said, not redacted.
    auto entry = new_history_entry(*state.platform.clock, "", transcript, full_text_max_chars);
    entry.action_id = action_id;
    entry.action_name = action_name;
    entry.duration = duration;
    entry.status = status;
    // An unknown model stays empty here; it is not shown as "local", as it can be for an action
    // run.
    entry.model_id = info.model_id.value_or("");
    entry.connection_name = std::move(info.connection_name);
    entry.is_local = info.is_local;
    entry.audio_mode = info.audio_mode;
    entry.audio_base64 = std::move(info.audio_base64);
    entry.stt_note = std::move(info.stt_note);
    // The rerun options are copied with their absence kept, so a retry count that was never set
    // stays distinct from a count of 0.
    entry.rerun_stt_connection_id = std::move(info.rerun_stt_connection_id);
    entry.rerun_stt_languages = std::move(info.rerun_stt_languages);
    entry.rerun_stt_retry_count = info.rerun_stt_retry_count;
    entry.rerun_stt_unwrap_json = info.rerun_stt_unwrap_json;
    entry.rerun_stt_fallback_model = std::move(info.rerun_stt_fallback_model);
    entry.rerun_stt_fallback_retry_count = info.rerun_stt_fallback_retry_count;
    set_token_counts(entry, usage);
    record_history_if_enabled(state, std::move(entry));
}

}  // namespace bw
