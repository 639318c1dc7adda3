#include "config/settings.h"

#include "platform/folders.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace bw {
namespace {

using RoutingField = std::optional<std::string> RoutingDefaults::*;

constexpr std::array<std::pair<std::string_view, RoutingField>, 5> routing_fields{{
    {"llm", &RoutingDefaults::default_llm_connection_id},
    {"stt", &RoutingDefaults::default_stt_connection_id},
    {"vision", &RoutingDefaults::default_vision_connection_id},
    {"tts", &RoutingDefaults::default_tts_connection_id},
    {"sts", &RoutingDefaults::default_sts_connection_id},
}};

}  // namespace

std::string_view SettingsSchema::default_action_prompt_text() {
    return "Rewrite the provided text in its original language so it is clear, concise, and precise while "
           "preserving all facts, intent, and meaning exactly. Do not remove, shorten, or alter any content. "
           "Use a friendly, diplomatic, and professional tone that encourages cooperation, motivates the "
           "recipient to take the requested actions or make the requested adjustments, and ensures the "
           "recipient feels respected, appreciated, and positively engaged.";
}

Fields<AppConfig> json_fields(Tag<AppConfig>) {
    using A = AppConfig;
    return {"AppConfig",
            field("theme", &A::theme),
            field("language", &A::language),
            field("ui_opacity", &A::ui_opacity),
            field("ui_opacity_full", &A::ui_opacity_full),
            field("ui_opacity_mode", &A::ui_opacity_mode),
            field("ui_scale", &A::ui_scale),
            field("auto_resize", &A::auto_resize),
            field("ui_color", &A::ui_color),
            field("ui_text_color", &A::ui_text_color),
            field("ui_box_color", &A::ui_box_color),
            field("ui_gradient_color_1", &A::ui_gradient_color_1),
            field("ui_gradient_color_2", &A::ui_gradient_color_2),
            field("window_mode", &A::window_mode),
            field("close_on_x", &A::close_on_x),
            field("show_help_button", &A::show_help_button),
            field("autostart", &A::autostart),
            field("auto_update", &A::auto_update),
            field("unattended_update", &A::unattended_update),
            field("skipped_update_version", &A::skipped_update_version).omit_empty(),
            field("last_update_check", &A::last_update_check).omit_empty(),
            field("default_save_folder", &A::default_save_folder).omit_empty(),
            field("clipboard_auto_clear_seconds", &A::clipboard_auto_clear_seconds),
            field("window_x", &A::window_x).omit_empty(),
            field("window_y", &A::window_y).omit_empty()};
}

Fields<MainTriggerConfig> json_fields(Tag<MainTriggerConfig>) {
    using M = MainTriggerConfig;
    return {"MainTriggerConfig", field("hotkey", &M::hotkey).alias("chord"),
            field("double_tap", &M::double_tap), field("second_v_timeout_ms", &M::second_v_timeout_ms),
            field("mouse_trigger", &M::mouse_trigger).omit_empty()};
}

Fields<ActionsConfig> json_fields(Tag<ActionsConfig>) {
    return {"ActionsConfig", field("main_trigger", &ActionsConfig::main_trigger)};
}

Fields<RoutingDefaults> json_fields(Tag<RoutingDefaults>) {
    using R = RoutingDefaults;
    return {"RoutingDefaults",
            field("default_stt_connection_id", &R::default_stt_connection_id).omit_empty(),
            field("default_llm_connection_id", &R::default_llm_connection_id).omit_empty(),
            field("default_vision_connection_id", &R::default_vision_connection_id).omit_empty(),
            field("default_tts_connection_id", &R::default_tts_connection_id).omit_empty(),
            field("default_sts_connection_id", &R::default_sts_connection_id).omit_empty()};
}

Fields<HistoryConfig> json_fields(Tag<HistoryConfig>) {
    using H = HistoryConfig;
    return {"HistoryConfig", field("enabled", &H::enabled), field("max_entries", &H::max_entries),
            field("clipboard_history_enabled", &H::clipboard_history_enabled),
            field("full_text_max_chars", &H::full_text_max_chars)};
}

Fields<PrivacyConfig> json_fields(Tag<PrivacyConfig>) {
    return {"PrivacyConfig"};
}

Fields<AudioConfig> json_fields(Tag<AudioConfig>) {
    using A = AudioConfig;
    return {"AudioConfig",
            field("sample_rate", &A::sample_rate),
            field("noise_suppression", &A::noise_suppression),
            field("echo_cancellation", &A::echo_cancellation),
            field("auto_gain_control", &A::auto_gain_control),
            field("stt_retry_count", &A::stt_retry_count),
            field("stt_unwrap_json", &A::stt_unwrap_json),
            field("stt_fallback_model", &A::stt_fallback_model).omit_empty(),
            field("stt_fallback_retry_count", &A::stt_fallback_retry_count),
            field("stt_filter_cjk_hallucinations", &A::stt_filter_cjk_hallucinations)};
}

Fields<LoggingConfig> json_fields(Tag<LoggingConfig>) {
    using L = LoggingConfig;
    return {"LoggingConfig", field("enabled", &L::enabled), field("max_lines", &L::max_lines),
            field("debug", &L::debug)};
}

Fields<SafetyConfig> json_fields(Tag<SafetyConfig>) {
    return {"SafetyConfig", field("daily_api_call_limit", &SafetyConfig::daily_api_call_limit)};
}

// A cleared trigger is written as null, so that it stays cleared; a missing key reads as the default.
Fields<SettingsSchema> json_fields(Tag<SettingsSchema>) {
    using S = SettingsSchema;
    return {"SettingsSchema",
            field("schema_version", &S::schema_version),
            field("app", &S::app),
            field("actions", &S::actions),
            field("routing_defaults", &S::routing_defaults),
            field("history", &S::history),
            field("privacy", &S::privacy),
            field("audio", &S::audio),
            field("logging", &S::logging),
            field("safety", &S::safety),
            field("default_action_prompt", &S::default_action_prompt),
            field("show_qp_image", &S::show_qp_image),
            field("show_qp_text_language", &S::show_qp_text_language),
            field("show_qp_text_general", &S::show_qp_text_general),
            field("show_qp_audio", &S::show_qp_audio),
            field("prompt_library_show_quick_prompts", &S::prompt_library_show_quick_prompts),
            field("prompt_library_show_action_prompts", &S::prompt_library_show_action_prompts),
            field("prompt_library_show_user_prompts", &S::prompt_library_show_user_prompts),
            field("prompt_library_show_connection_prompts", &S::prompt_library_show_connection_prompts),
            field("prompt_library_hotkey", &S::prompt_library_hotkey),
            field("prompt_library_hotkey_double_tap", &S::prompt_library_hotkey_double_tap),
            field("prompt_library_mouse_trigger", &S::prompt_library_mouse_trigger),
            field("prompt_library_overlay_show_edit_delete", &S::prompt_library_overlay_show_edit_delete)
                .when_missing(false),
            field("prompt_library_overlay_scale", &S::prompt_library_overlay_scale),
            field("prompt_library_overlay_opacity", &S::prompt_library_overlay_opacity),
            field("prompt_library_overlay_opacity_full", &S::prompt_library_overlay_opacity_full),
            field("prompt_library_overlay_opacity_mode", &S::prompt_library_overlay_opacity_mode),
            field("result_overlay_scale", &S::result_overlay_scale),
            field("recording_overlay_scale", &S::recording_overlay_scale),
            field("recording_overlay_opacity", &S::recording_overlay_opacity),
            field("recording_overlay_opacity_full", &S::recording_overlay_opacity_full),
            field("recording_overlay_opacity_mode", &S::recording_overlay_opacity_mode),
            field("result_overlay_opacity", &S::result_overlay_opacity),
            field("result_overlay_opacity_full", &S::result_overlay_opacity_full),
            field("result_overlay_opacity_mode", &S::result_overlay_opacity_mode),
            field("prompt_library_overlay_bg_color", &S::prompt_library_overlay_bg_color).omit_empty(),
            field("prompt_library_overlay_text_color", &S::prompt_library_overlay_text_color).omit_empty(),
            field("prompt_library_overlay_box_color", &S::prompt_library_overlay_box_color).omit_empty(),
            field("result_overlay_bg_color", &S::result_overlay_bg_color).omit_empty(),
            field("result_overlay_text_color", &S::result_overlay_text_color).omit_empty(),
            field("result_overlay_box_color", &S::result_overlay_box_color).omit_empty(),
            field("recording_overlay_bg_color", &S::recording_overlay_bg_color).omit_empty(),
            field("recording_overlay_text_color", &S::recording_overlay_text_color).omit_empty(),
            field("recording_overlay_box_color", &S::recording_overlay_box_color).omit_empty(),
            field("chat_overlay_scale", &S::chat_overlay_scale),
            field("chat_overlay_opacity", &S::chat_overlay_opacity),
            field("chat_overlay_opacity_full", &S::chat_overlay_opacity_full),
            field("chat_overlay_opacity_mode", &S::chat_overlay_opacity_mode),
            field("chat_overlay_bg_color", &S::chat_overlay_bg_color).omit_empty(),
            field("chat_overlay_text_color", &S::chat_overlay_text_color).omit_empty(),
            field("chat_overlay_box_color", &S::chat_overlay_box_color).omit_empty(),
            field("chat_llm_connection_id", &S::chat_llm_connection_id).omit_empty(),
            field("chat_stt_connection_id", &S::chat_stt_connection_id).omit_empty(),
            field("chat_hotkey", &S::chat_hotkey),
            field("chat_hotkey_double_tap", &S::chat_hotkey_double_tap),
            field("chat_mouse_trigger", &S::chat_mouse_trigger).omit_empty(),
            field("repaste_hotkey", &S::repaste_hotkey),
            field("repaste_hotkey_double_tap", &S::repaste_hotkey_double_tap),
            field("repaste_mouse_trigger", &S::repaste_mouse_trigger),
            field("chat_persist_history", &S::chat_persist_history),
            field("chat_preferred_microphone_id", &S::chat_preferred_microphone_id).omit_empty(),
            field("chat_sample_rate", &S::chat_sample_rate).omit_empty(),
            field("chat_noise_suppression", &S::chat_noise_suppression).omit_empty(),
            field("chat_echo_cancellation", &S::chat_echo_cancellation).omit_empty(),
            field("chat_auto_gain_control", &S::chat_auto_gain_control).omit_empty(),
            field("chat_stt_retry_count", &S::chat_stt_retry_count).omit_empty(),
            field("chat_stt_unwrap_json", &S::chat_stt_unwrap_json).omit_empty(),
            field("chat_stt_fallback_model", &S::chat_stt_fallback_model).omit_empty(),
            field("chat_stt_fallback_retry_count", &S::chat_stt_fallback_retry_count).omit_empty(),
            field("hotkey_mode", &S::hotkey_mode),
            field("promptbar_clipboard_mode", &S::promptbar_clipboard_mode),
            field("promptbar_execution_mode", &S::promptbar_execution_mode),
            field("promptbar_overlay_mode", &S::promptbar_overlay_mode),
            field("promptbar_overlay_position", &S::promptbar_overlay_position),
            field("promptbar_overlay_duration_secs", &S::promptbar_overlay_duration_secs),
            field("promptbar_overlay_display_type", &S::promptbar_overlay_display_type),
            field("promptbar_overlay_timer_style", &S::promptbar_overlay_timer_style),
            field("promptbar_llm_connection_id", &S::promptbar_llm_connection_id).omit_empty(),
            field("promptbar_stt_connection_id", &S::promptbar_stt_connection_id).omit_empty(),
            field("promptbar_chained_action_id", &S::promptbar_chained_action_id).omit_empty(),
            field("promptbar_auto_enter", &S::promptbar_auto_enter),
            field("promptbar_preferred_microphone_id", &S::promptbar_preferred_microphone_id).omit_empty(),
            field("promptbar_sample_rate", &S::promptbar_sample_rate).omit_empty(),
            field("promptbar_noise_suppression", &S::promptbar_noise_suppression).omit_empty(),
            field("promptbar_echo_cancellation", &S::promptbar_echo_cancellation).omit_empty(),
            field("promptbar_auto_gain_control", &S::promptbar_auto_gain_control).omit_empty(),
            field("promptbar_stt_retry_count", &S::promptbar_stt_retry_count).omit_empty(),
            field("promptbar_stt_unwrap_json", &S::promptbar_stt_unwrap_json).omit_empty(),
            field("promptbar_stt_fallback_model", &S::promptbar_stt_fallback_model).omit_empty(),
            field("promptbar_stt_fallback_retry_count", &S::promptbar_stt_fallback_retry_count).omit_empty(),
            field("stt_languages", &S::stt_languages),
            field("stt_output_language", &S::stt_output_language),
            field("preferred_microphone_id", &S::preferred_microphone_id).omit_empty(),
            field("curated_stt_languages", &S::curated_stt_languages).write_only(),
            field("setup_wizard_dismissed", &S::setup_wizard_dismissed),
            field("post_wizard_tour_pending", &S::post_wizard_tour_pending),
            field("whisper_installed_model", &S::whisper_installed_model).omit_empty(),
            field("whisper_server_variant", &S::whisper_server_variant).omit_empty(),
            field("whisper_auto_start", &S::whisper_auto_start)};
}

AppConfig default_app_config(Folders& folders) {
    AppConfig app;
    app.default_save_folder = folders.find(KnownFolder::desktop).transform(to_text);
    return app;
}

SettingsSchema default_settings(Folders& folders) {
    SettingsSchema settings;
    settings.app = default_app_config(folders);
    settings.curated_stt_languages = builtin_curated_stt_languages();
    return settings;
}

Json settings_to_value(const SettingsSchema& settings) {
    return with_sorted_keys(to_json_value(settings));
}

Result<SettingsSchema> settings_from_value(const Json& value) {
    return from_json_value<SettingsSchema>(value);
}

std::optional<std::string> get_routing_default_field(const SettingsSchema& settings,
                                                     std::string_view capability) {
    for (const auto& [name, member] : routing_fields)
        if (name == capability) return settings.routing_defaults.*member;
    return std::nullopt;
}

Path settings_path(const Path& data_dir) {
    return data_dir / "settings.json";
}

}  // namespace bw
