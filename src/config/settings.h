#pragma once

#include "base/file_io.h"
#include "base/record.h"
#include "domain/modes.h"
#include "domain/stt_language.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The user's preferences, kept in settings.json of the data folder.
///
/// Member initialisers are what a key missing from a stored file reads as. `default_settings` starts from
/// them and adds what the program supplies itself: the Desktop folder and the language catalogue.
namespace bw {

class Files;
class Folders;

/// Whether the main window sits in the taskbar, in the tray, or both.
enum class WindowMode { always_taskbar, always_tray, usually_tray };

constexpr auto enum_names(Tag<WindowMode>) {
    return std::array{"always_taskbar", "always_tray", "usually_tray"};
}

/// Whether transparency applies to the background only, or to the text as well.
enum class OpacityMode { background, full };

constexpr auto enum_names(Tag<OpacityMode>) {
    return std::array{"background", "full"};
}

/// How the hotkey service takes input: listening only, or swallowing the presses that it handles.
enum class HotkeyMode { passive, consume_native, consume_grab };

constexpr auto enum_names(Tag<HotkeyMode>) {
    return std::array{"passive", "consume_native", "consume_grab"};
}

struct AppConfig {
    std::string theme = "system";
    std::string language = "en";
    double ui_opacity = 1.0;
    double ui_opacity_full = 1.0;
    OpacityMode ui_opacity_mode = OpacityMode::background;
    double ui_scale = 1.4;
    bool auto_resize = true;
    std::string ui_color = "#0D1219";
    std::string ui_text_color = "#FAF9F6";
    std::string ui_box_color = "#0f172a";
    std::string ui_gradient_color_1 = "#FAF9F6";
    std::string ui_gradient_color_2 = "#3b82f6";
    WindowMode window_mode = WindowMode::always_tray;
    bool close_on_x = false;
    bool show_help_button = true;
    bool autostart = true;
    bool auto_update = true;
    bool unattended_update = false;
    std::optional<std::string> skipped_update_version;
    std::optional<std::string> last_update_check;
    /// Where results and audio are saved when an action names no folder.
    std::optional<std::string> default_save_folder;
    /// 0 leaves the clipboard alone; an action's own value wins.
    std::uint32_t clipboard_auto_clear_seconds = 0;
    std::optional<std::int32_t> window_x;
    std::optional<std::int32_t> window_y;
};

struct MainTriggerConfig {
    std::string hotkey = "<ctrl>+<alt>+<shift>+v";
    bool double_tap = false;
    /// The one double-press window of every binding.
    std::uint32_t second_v_timeout_ms = 500;
    std::optional<std::string> mouse_trigger;
};

struct ActionsConfig {
    MainTriggerConfig main_trigger;
};

/// The connection that serves each capability when an action names none. Changed by the connection
/// commands only.
struct RoutingDefaults {
    std::optional<std::string> default_stt_connection_id;
    std::optional<std::string> default_llm_connection_id;
    std::optional<std::string> default_vision_connection_id;
    std::optional<std::string> default_tts_connection_id;
    std::optional<std::string> default_sts_connection_id;
};

struct HistoryConfig {
    bool enabled = true;
    std::uint32_t max_entries = 25;
    bool clipboard_history_enabled = true;
    std::uint64_t full_text_max_chars = 50000;
};

struct PrivacyConfig {};

/// Recording and speech to text, unless an action says otherwise.
struct AudioConfig {
    std::uint32_t sample_rate = 16000;
    bool noise_suppression = false;
    bool echo_cancellation = false;
    bool auto_gain_control = true;
    std::uint32_t stt_retry_count = 3;
    bool stt_unwrap_json = true;
    std::optional<std::string> stt_fallback_model;
    std::uint32_t stt_fallback_retry_count = 1;
    bool stt_filter_cjk_hallucinations = true;
};

struct LoggingConfig {
    bool enabled = true;
    std::uint32_t max_lines = 2000;
    bool debug = false;
};

struct SafetyConfig {
    std::uint32_t daily_api_call_limit = 500;
};

/// Absent trigger texts mean "no trigger". The chat_ and promptbar_ recording options override the audio
/// section for recordings started there; absent means no override.
struct SettingsSchema {
    std::int32_t schema_version = 1;
    AppConfig app;
    ActionsConfig actions;
    RoutingDefaults routing_defaults;
    HistoryConfig history;
    PrivacyConfig privacy;
    AudioConfig audio;
    LoggingConfig logging;
    SafetyConfig safety;
    std::string default_action_prompt = std::string(default_action_prompt_text());
    bool show_qp_image = true;
    bool show_qp_text_language = true;
    bool show_qp_text_general = true;
    bool show_qp_audio = true;
    bool prompt_library_show_quick_prompts = false;
    bool prompt_library_show_action_prompts = true;
    bool prompt_library_show_user_prompts = true;
    bool prompt_library_show_connection_prompts = false;
    std::optional<std::string> prompt_library_hotkey = "<ctrl>+<alt>+<shift>+l";
    bool prompt_library_hotkey_double_tap = false;
    std::optional<std::string> prompt_library_mouse_trigger = "middle";
    bool prompt_library_overlay_show_edit_delete = true;
    double prompt_library_overlay_scale = 1.4;
    double prompt_library_overlay_opacity = 1.0;
    double prompt_library_overlay_opacity_full = 1.0;
    OpacityMode prompt_library_overlay_opacity_mode = OpacityMode::background;
    double result_overlay_scale = 1.4;
    double recording_overlay_scale = 1.4;
    double recording_overlay_opacity = 1.0;
    double recording_overlay_opacity_full = 1.0;
    OpacityMode recording_overlay_opacity_mode = OpacityMode::background;
    double result_overlay_opacity = 1.0;
    double result_overlay_opacity_full = 1.0;
    OpacityMode result_overlay_opacity_mode = OpacityMode::background;
    std::optional<std::string> prompt_library_overlay_bg_color;
    std::optional<std::string> prompt_library_overlay_text_color;
    std::optional<std::string> prompt_library_overlay_box_color;
    std::optional<std::string> result_overlay_bg_color;
    std::optional<std::string> result_overlay_text_color;
    std::optional<std::string> result_overlay_box_color;
    std::optional<std::string> recording_overlay_bg_color;
    std::optional<std::string> recording_overlay_text_color;
    std::optional<std::string> recording_overlay_box_color;
    double chat_overlay_scale = 1.4;
    double chat_overlay_opacity = 1.0;
    double chat_overlay_opacity_full = 1.0;
    OpacityMode chat_overlay_opacity_mode = OpacityMode::background;
    std::optional<std::string> chat_overlay_bg_color;
    std::optional<std::string> chat_overlay_text_color;
    std::optional<std::string> chat_overlay_box_color;
    std::optional<std::string> chat_llm_connection_id;
    std::optional<std::string> chat_stt_connection_id;
    std::optional<std::string> chat_hotkey = "<ctrl>+<alt>+<shift>+c";
    bool chat_hotkey_double_tap = false;
    std::optional<std::string> chat_mouse_trigger;
    std::optional<std::string> repaste_hotkey = "<ctrl>+<alt>+<shift>+h";
    bool repaste_hotkey_double_tap = false;
    std::optional<std::string> repaste_mouse_trigger = "x1";
    bool chat_persist_history = false;
    std::optional<std::string> chat_preferred_microphone_id;
    std::optional<std::uint32_t> chat_sample_rate;
    std::optional<bool> chat_noise_suppression;
    std::optional<bool> chat_echo_cancellation;
    std::optional<bool> chat_auto_gain_control;
    std::optional<std::uint32_t> chat_stt_retry_count;
    std::optional<bool> chat_stt_unwrap_json;
    std::optional<std::string> chat_stt_fallback_model;
    std::optional<std::uint32_t> chat_stt_fallback_retry_count;
    HotkeyMode hotkey_mode = HotkeyMode::passive;
    ClipboardMode promptbar_clipboard_mode = ClipboardMode::merge;
    /// The five prompt-bar texts below name values of other enumerations; a name that their reader does
    /// not know is kept, and read as the default there.
    std::string promptbar_execution_mode = "overlay";
    std::string promptbar_overlay_mode = "button";
    std::string promptbar_overlay_position = "cursor";
    std::uint32_t promptbar_overlay_duration_secs = 20;
    std::string promptbar_overlay_display_type = "popup";
    std::string promptbar_overlay_timer_style = "countdown";
    std::optional<std::string> promptbar_llm_connection_id;
    std::optional<std::string> promptbar_stt_connection_id;
    std::optional<std::string> promptbar_chained_action_id;
    bool promptbar_auto_enter = false;
    std::optional<std::string> promptbar_preferred_microphone_id;
    std::optional<std::uint32_t> promptbar_sample_rate;
    std::optional<bool> promptbar_noise_suppression;
    std::optional<bool> promptbar_echo_cancellation;
    std::optional<bool> promptbar_auto_gain_control;
    std::optional<std::uint32_t> promptbar_stt_retry_count;
    std::optional<bool> promptbar_stt_unwrap_json;
    std::optional<std::string> promptbar_stt_fallback_model;
    std::optional<std::uint32_t> promptbar_stt_fallback_retry_count;
    SttLanguages stt_languages = default_stt_languages();
    std::string stt_output_language;
    std::optional<std::string> preferred_microphone_id;
    /// Supplied by the program on every load; written to the pages, never stored.
    SttLanguages curated_stt_languages;
    bool setup_wizard_dismissed = false;
    bool post_wizard_tour_pending = false;
    std::optional<std::string> whisper_installed_model;
    std::optional<std::string> whisper_server_variant;
    bool whisper_auto_start = true;

    /// Set when the stored file holds keys that this version would drop: then nothing is saved, so that a
    /// newer version's file keeps them. Lives in memory only.
    bool read_only = false;

    static std::string_view default_action_prompt_text();
};

Fields<AppConfig> json_fields(Tag<AppConfig>);
Fields<MainTriggerConfig> json_fields(Tag<MainTriggerConfig>);
Fields<ActionsConfig> json_fields(Tag<ActionsConfig>);
Fields<RoutingDefaults> json_fields(Tag<RoutingDefaults>);
Fields<HistoryConfig> json_fields(Tag<HistoryConfig>);
Fields<PrivacyConfig> json_fields(Tag<PrivacyConfig>);
Fields<AudioConfig> json_fields(Tag<AudioConfig>);
Fields<LoggingConfig> json_fields(Tag<LoggingConfig>);
Fields<SafetyConfig> json_fields(Tag<SafetyConfig>);
/// Written in declared order, as the pages get it; `settings_to_value` gives the stored form.
Fields<SettingsSchema> json_fields(Tag<SettingsSchema>);

/// Asks for the Desktop folder on every call, for the default save folder.
AppConfig default_app_config(Folders& folders);
/// The settings of a new installation. Not validated: trigger texts keep their stored order.
SettingsSchema default_settings(Folders& folders);

/// The record as files and bundles hold it: every object lists its keys in ascending order.
Json settings_to_value(const SettingsSchema& settings);
/// Reads a value that the caller has parsed. Unknown keys are skipped; a value of the wrong kind fails.
Result<SettingsSchema> settings_from_value(const Json& value);

/// The connection id that serves `capability` ("llm", "stt", "vision", "tts", "sts") by default.
std::optional<std::string> get_routing_default_field(const SettingsSchema& settings,
                                                     std::string_view capability);

/// Brings every number into its range and every hotkey and mouse-trigger text into canonical form.
void validate_settings(SettingsSchema& settings);

/// Changes the fields that `patch` names, as the pages send them: a section's members one by one, any other
/// field whole. A key that names no setting, or one changed elsewhere, fails the patch and changes nothing.
Result<> apply_settings_patch(SettingsSchema& settings, const Json& patch);

/// The settings file in `data_dir`.
Path settings_path(const Path& data_dir);

/// Never fails: a file that cannot be used gives the defaults, and is left as it is.
SettingsSchema load_settings(const Path& path, Folders& folders);

/// Fails in read-only mode. A file on disk that cannot be used is first copied to settings.json.bak, and
/// when that copy fails, nothing is written.
Result<> save_settings(const SettingsSchema& settings, Files& files, const Path& path);

}  // namespace bw
