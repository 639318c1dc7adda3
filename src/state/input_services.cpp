/*
 * Creates, starts, updates and stops the two services that listen to the user: the hotkey service
 * and the clipboard monitor. Creation only wires them to the platform and to the shared cells;
 * starting them is a separate call, made once the state is complete. Trigger bindings flow one
 * way, from the settings and the action catalog into the hotkey service, either all at start or
 * just the changed ones after a settings patch. Copies go the other way, from the monitor through
 * its ports into the history. The functions mostly copy what they need out of one cell before
 * locking the next.
 */
#include "state/input_services.h"

#include "base/clock.h"
#include "base/crypto.h"
#include "base/log.h"
#include "config/settings.h"
#include "domain/hotkey.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/clipboard/clipboard_monitor.h"
#include "infrastructure/clipboard/pending_paste.h"
#include "infrastructure/documents/bounded_text.h"
#include "infrastructure/documents/office_text.h"
#include "infrastructure/history/history_store.h"
#include "infrastructure/hotkeys/hotkey_service.h"
#include "platform/images.h"
#include "platform/pdf_text.h"
#include "platform/shell.h"
#include "state/app_state.h"

#include <utility>

namespace bw {
namespace {

// Locks the catalog itself, so callers run it before they lock the hotkey service. Disabled
// actions are included with their flag, and a catalog that cannot be read gives an empty list.
std::vector<ActionTrigger> action_triggers(AppState& state) {
    std::vector<ActionTrigger> triggers;
    state.action_catalog->if_sound([&](ActionCatalogService& catalog) {
        for (const ActionDefinition& action : catalog.actions())
            triggers.push_back({.id = action.id,
                                .enabled = action.enabled,
                                .hotkey = action.direct_hotkey,
                                .hotkey_double_tap = action.direct_hotkey_double_tap,
                                .mouse_trigger = action.mouse_trigger});
    });
    return triggers;
}

// The one mapping from the stored main trigger to the service's form, shared by creation, start
// and patching so that they agree. The stored `second_v_timeout_ms` becomes the double-tap
// timeout.
MainTrigger main_trigger(const SettingsSchema& settings) {
    const auto& main = settings.actions.main_trigger;
    return {.hotkey = main.hotkey,
            .double_tap = main.double_tap,
            .double_tap_timeout_ms = main.second_v_timeout_ms,
            .mouse_trigger = main.mouse_trigger};
}

RgbaImage rgba_of(const ClipboardImage& image) {
    return {.width = image.width, .height = image.height, .pixels = image.rgba};
}

// Readers whose platform part is absent stay unset. The lambdas hold their own copies of the
// handles, so they do not depend on the `platform` reference after the return.
SnapshotReaders snapshot_readers(const Platform& platform) {
    SnapshotReaders readers;
    if (const auto images = platform.images) {
        readers.thumbnail_png = [images](const ClipboardImage& image, std::uint32_t width,
                                         std::uint32_t height) -> std::optional<std::string> {
            // The image is scaled down to the bounds before it is encoded, so the PNG holds the
            // thumbnail and not the full picture. A failed encoding gives no thumbnail.
            auto png = images->encode_png(images->fit_within(rgba_of(image), width, height));
            if (!png) return std::nullopt;
            return *std::move(png);
        };
        readers.decode_image = [images](std::string_view bytes) -> std::optional<ClipboardImage> {
            auto image = images->decode(bytes);
            if (!image) return std::nullopt;
            return ClipboardImage{
                .width = image->width, .height = image->height, .rgba = std::move(image->pixels)};
        };
    }
    if (const auto pdf = platform.pdf_text)
        readers.pdf_text = [pdf](std::string_view bytes) -> std::optional<std::string> {
            // The limit goes to the extractor itself, so a huge document need not be held whole
            // and cut afterwards.
            auto text = pdf->extract_text(bytes, max_document_text);
            if (!text) return std::nullopt;
            return *std::move(text);
        };
    // Needs no platform part, so this reader is set everywhere.
    readers.office_text = [](const Path& document) -> std::optional<std::string> {
        auto text = extract_office_text(document);
        if (!text) {
            // The copy then counts as the files' names, as for any other file.
            log::warn("[clipboard] Copied Office file not read: {}", text.error());
            return std::nullopt;
        }
        return *std::move(text);
    };
    return readers;
}

/// A user's copy as the history keeps it.
HistoryEntry clipboard_entry(Clock& clock, const ClipboardCapture& capture) {
    HistoryEntry entry;
    entry.id = new_uuid();
    // No action or model produced this entry, so both names are fixed labels.
    entry.action_name = "Clipboard";
    entry.model_id = "clipboard";
    entry.timestamp = now_epoch_seconds(clock);
    entry.entry_type = HistoryEntryType::clipboard;
    entry.output_preview = capture.preview;
    entry.output_full = capture.full_text;
    entry.image_base64 = capture.image_base64;
    entry.audio_base64 = capture.audio_base64;
    return entry;
}

// The ports copy the shared handles rather than keep the state, so the shell, the settings, the
// history and the clock must already be in place when this is called.
ClipboardMonitorPorts monitor_ports(AppState& state) {
    return {.emit =
                [shell = state.platform.shell](std::string_view event) {
                    // The payload is JSON, so an event without data carries the two quote
                    // characters of an empty string. Without a shell the event is dropped.
                    if (shell) shell->emit_json(event, "\"\"");
                },
            .history_settings = [settings = state.settings]() -> std::optional<ClipboardHistorySettings> {
                // Stays empty when the settings cannot be read, which the monitor can tell apart
                // from a history that is switched off. Both switches must be on: history on with
                // clipboard history off gives `enabled` false.
                std::optional<ClipboardHistorySettings> read;
                settings->if_sound([&](const SettingsSchema& schema) {
                    read = ClipboardHistorySettings{
                        .enabled = schema.history.enabled && schema.history.clipboard_history_enabled,
                        .full_text_max_chars = schema.history.full_text_max_chars};
                });
                return read;
            },
            .record =
                [history = state.history, clock = state.platform.clock](ClipboardCapture capture) {
                    // The result of `if_sound` is passed back, so the monitor learns whether the
                    // history could take the entry.
                    return history->if_sound(
                        [&](HistoryStore& store) { store.push(clipboard_entry(*clock, capture)); });
                }};
}

}  // namespace

// Needs the settings and history cells to exist. The clipboard handle is made first because the
// monitor takes it below.
void create_input_services(AppState& state,
                           std::function<void(std::optional<std::string> trigger_id)> route) {
    state.clipboard = std::make_shared<ClipboardHandle>(state.platform.clipboard);
    state.pending_paste = std::make_shared<PendingPasteStore>();
    // If the settings cannot be read, this hotkey stands in, and the other fields keep the
    // defaults of `MainTrigger`.
    const auto main = state.settings->read_or(MainTrigger{.hotkey = "<ctrl>+<alt>+<shift>+v"}, main_trigger);
    // The hotkey service binds Ctrl+V in place of a main hotkey that it cannot read.
    if (!read_hotkey(main.hotkey, trigger_id::main)) state.unreadable_main_hotkey = main.hotkey;
    state.hotkey_service =
        make_guarded<HotkeyService>("Hotkey service", std::move(route), main, state.platform.input_hooks,
                                    *state.platform.clock, state.tasks);
    state.clipboard_monitor =
        make_guarded<ClipboardMonitor>("Clipboard monitor", state.clipboard, snapshot_readers(state.platform),
                                       monitor_ports(state), state.platform.clock);
}

// Sends all bindings without comparing, as the service has just the main trigger from its
// creation. The caller holds the service's lock. A hotkey and its double-tap flag travel in one
// call, so they cannot get out of step.
void apply_trigger_settings(HotkeyService& hotkeys, const SettingsSchema& settings) {
    hotkeys.update_main_trigger(main_trigger(settings));
    hotkeys.update_prompt_library_hotkey(settings.prompt_library_hotkey,
                                         settings.prompt_library_hotkey_double_tap);
    hotkeys.update_prompt_library_mouse_trigger(settings.prompt_library_mouse_trigger);
    hotkeys.update_chat_hotkey(settings.chat_hotkey, settings.chat_hotkey_double_tap);
    hotkeys.update_chat_mouse_trigger(settings.chat_mouse_trigger);
    hotkeys.update_repaste_hotkey(settings.repaste_hotkey, settings.repaste_hotkey_double_tap);
    hotkeys.update_repaste_mouse_trigger(settings.repaste_mouse_trigger);
}

// Works from the two copies it is given and locks just the hotkey service. Bindings that did not
// change are not sent again.
void on_settings_patched(AppState& state, const SettingsSchema& before, const SettingsSchema& after) {
    // Takes a pointer to a direct member of the settings. The main trigger lies deeper, under
    // `actions`, so its fields are compared by hand below.
    const auto changed = [&](auto field) { return before.*field != after.*field; };
    const auto& old_main = before.actions.main_trigger;
    const auto& new_main = after.actions.main_trigger;
    state.hotkey_service->if_sound([&](HotkeyService& hotkeys) {
        if (old_main.hotkey != new_main.hotkey || old_main.double_tap != new_main.double_tap ||
            old_main.second_v_timeout_ms != new_main.second_v_timeout_ms ||
            old_main.mouse_trigger != new_main.mouse_trigger)
            hotkeys.update_main_trigger(main_trigger(after));
        // Either change resends the pair: if the hotkey stays the same and only its double-tap
        // flag flips, the update still goes out with both values.
        if (changed(&SettingsSchema::chat_hotkey) || changed(&SettingsSchema::chat_hotkey_double_tap))
            hotkeys.update_chat_hotkey(after.chat_hotkey, after.chat_hotkey_double_tap);
        if (changed(&SettingsSchema::chat_mouse_trigger))
            hotkeys.update_chat_mouse_trigger(after.chat_mouse_trigger);
        if (changed(&SettingsSchema::repaste_hotkey) || changed(&SettingsSchema::repaste_hotkey_double_tap))
            hotkeys.update_repaste_hotkey(after.repaste_hotkey, after.repaste_hotkey_double_tap);
        if (changed(&SettingsSchema::repaste_mouse_trigger))
            hotkeys.update_repaste_mouse_trigger(after.repaste_mouse_trigger);
        if (changed(&SettingsSchema::prompt_library_hotkey) ||
            changed(&SettingsSchema::prompt_library_hotkey_double_tap))
            hotkeys.update_prompt_library_hotkey(after.prompt_library_hotkey,
                                                 after.prompt_library_hotkey_double_tap);
        if (changed(&SettingsSchema::prompt_library_mouse_trigger))
            hotkeys.update_prompt_library_mouse_trigger(after.prompt_library_mouse_trigger);
        // A new mode takes effect through a restart, after the bindings above are updated. A
        // service that is not running is left alone, since starting it passes the current mode
        // anyway.
        if (changed(&SettingsSchema::hotkey_mode) && hotkeys.running()) {
            hotkeys.stop();
            hotkeys.start(after.hotkey_mode);
        }
    });
}

void start_input_services(AppState& state) {
    log::info("[setup] Starting hotkey service...");
    // Settings and actions are both copied out first, so the hotkey service is locked while no
    // other cell is held.
    const auto settings = state.settings->copy();
    const auto actions = action_triggers(state);
    {
        auto hotkeys = state.hotkey_service->lock();
        hotkeys->start(settings.hotkey_mode);
        hotkeys->update_actions(actions);
        apply_trigger_settings(*hotkeys, settings);
    }
    log::info("[setup] Hotkey service started");
    // The block above has released the hotkey service by now, so the two services are not locked
    // together.
    state.clipboard_monitor->lock()->start(state.tasks);
}

// The two cells are handled separately, so a hotkey service in an unusable state does not keep the
// monitor from being stopped.
void stop_input_services(AppState& state) {
    state.hotkey_service->if_sound([](HotkeyService& hotkeys) { hotkeys.stop(); });
    state.clipboard_monitor->if_sound([](ClipboardMonitor& monitor) { monitor.stop(); });
}

// Sends the bindings again from what the state holds now, for changes that did not come as a
// settings patch, such as edited actions.
void push_hotkeys_from_state(AppState& state) {
    const auto actions = action_triggers(state);
    std::optional<SettingsSchema> settings;
    // Copied out so that the settings lock ends before the hotkey service is locked. If they
    // cannot be read, nothing is sent, not even the actions, and the service keeps its bindings.
    state.settings->if_sound([&](const SettingsSchema& schema) { settings = schema; });
    if (!settings) return;
    state.hotkey_service->if_sound([&](HotkeyService& hotkeys) {
        hotkeys.update_actions(actions);
        hotkeys.update_prompt_library_hotkey(settings->prompt_library_hotkey,
                                             settings->prompt_library_hotkey_double_tap);
        hotkeys.update_prompt_library_mouse_trigger(settings->prompt_library_mouse_trigger);
        hotkeys.update_chat_hotkey(settings->chat_hotkey, settings->chat_hotkey_double_tap);
        hotkeys.update_chat_mouse_trigger(settings->chat_mouse_trigger);
    });
}

}  // namespace bw
