#pragma once

#include "base/guarded.h"
#include "platform/platform.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bw {

// Only declared, so that a change to one service recompiles its users and not the whole program.
class ActionCatalogService;
class ChatHistoryService;
class ClosableFiles;
class ClipboardHandle;
class ClipboardMonitor;
class ConnectionCatalogService;
class HistoryStore;
class HotkeyService;
class HttpClient;
class ModelCatalogService;
class OAuth2Tokens;
class PendingPasteStore;
class ProviderRegistry;
class RunOverlays;
enum class WindowMode;
class QuickPromptCatalogService;
class SecretStore;
class Tasks;
class TokenUsageTracker;
class UsageRecord;
class UserPromptCatalogService;
class UserRetryPhrasesService;
class UserStripPhrasesService;
class WhisperManager;
struct AudioPreviewSession;
struct SettingsSchema;

/// Display names, in the order in which the warning lists them.
struct CorruptCatalogs {
    std::vector<std::string> backed_up;
    /// No copy could be made, so the file was left as it was and this session runs without its data.
    std::vector<std::string> preserved;
};

/// Every catalog and service, shared by all commands and tasks. The handles never change once
/// `create_app_state` has returned, and the record outlives every task.
///
/// Hold one lock at a time where you can. Otherwise take the settings first, and the connection
/// catalog before the secret store.
struct AppState {
    AppState(Platform platform, Tasks& tasks) : platform(std::move(platform)), tasks(tasks) {}

    Platform platform;
    Tasks& tasks;
    std::filesystem::path data_dir;
    /// Every save goes through `platform.files`, which is this; closed once the user's data is deleted.
    std::shared_ptr<ClosableFiles> data_writes;
    /// Ends the log's file, so that it can go with the rest of the data; later messages go elsewhere.
    std::function<void()> close_log_file;

    Shared<SettingsSchema> settings;
    Shared<SecretStore> secret_store;
    Shared<ConnectionCatalogService> connection_catalog;

    Shared<ActionCatalogService> action_catalog;
    Shared<QuickPromptCatalogService> quick_prompt_catalog;
    Shared<UserPromptCatalogService> user_prompt_catalog;
    Shared<UserRetryPhrasesService> user_retry_phrases;
    Shared<UserStripPhrasesService> user_strip_phrases;

    std::shared_ptr<HttpClient> http;
    std::shared_ptr<OAuth2Tokens> oauth2_tokens;
    Shared<ProviderRegistry> provider_registry;
    Shared<ModelCatalogService> model_catalog;
    Shared<UsageRecord> usage_record;

    /// Receives every fired hotkey trigger, on a task of its own. Set once, before the hotkeys start.
    std::function<void(std::optional<std::string> trigger_id)> route_trigger;
    std::shared_ptr<ClipboardHandle> clipboard;
    Shared<ClipboardMonitor> clipboard_monitor;
    Shared<HotkeyService> hotkey_service;
    std::shared_ptr<PendingPasteStore> pending_paste;
    /// The overlays of a run; absent where none can be shown.
    std::shared_ptr<RunOverlays> overlays;
    /// How the main window leaves the screen when the main trigger puts it away; absent reads as the tray.
    std::function<WindowMode()> main_window_mode;

    Shared<HistoryStore> history;
    Shared<TokenUsageTracker> token_tracker;
    Shared<ChatHistoryService> chat_history;

    Shared<std::optional<AudioPreviewSession>> audio_preview;
    Shared<WhisperManager> whisper_manager;
    /// Outside the manager's lock, which a running download holds.
    std::atomic<bool> whisper_cancel_flag = false;

    /// What start-up repaired that the user must learn of, for the warning that waits until the main page
    /// listens: the catalogs that it found unusable, and a main hotkey of the settings that cannot be read.
    CorruptCatalogs corrupt_catalogs;
    std::optional<std::string> unreadable_main_hotkey;
    std::atomic<bool> startup_warning_sent = false;

    std::atomic<bool> processing_cancelled = false;
    /// Admits one hotkey run at a time.
    std::atomic<bool> action_running = false;
};

}  // namespace bw
