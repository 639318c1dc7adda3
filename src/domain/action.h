#pragma once

#include "base/dates.h"
#include "base/record.h"
#include "domain/action_audio.h"
#include "domain/action_save_file.h"
#include "domain/action_transform.h"
#include "domain/modes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bw {

/// `custom` marks a built-in action: deleting one is remembered, so that it does not come back.
enum class ActionKind { custom, user };

constexpr auto enum_names(Tag<ActionKind>) {
    return std::array{"custom", "user"};
}

/// What an action does with its input.
enum class ActionMode { ai_transform, local_transform, static_text_paste, save_to_file, audio_generation };

constexpr auto enum_names(Tag<ActionMode>) {
    return std::array{"ai_transform", "local_transform", "static_text_paste", "save_to_file",
                      "audio_generation"};
}

/// When a result is pasted.
enum class PasteTriggerMode { immediate, wait_for_enter, wait_for_click, wait_for_hotkey };

constexpr auto enum_names(Tag<PasteTriggerMode>) {
    return std::array{"immediate", "wait_for_enter", "wait_for_click", "wait_for_hotkey"};
}

/// When the result pop-up is shown. Any stored text but "always" and "hotkey_only" reads as `button`.
enum class ResultOverlayMode { button, always, hotkey_only };

constexpr auto enum_names(Tag<ResultOverlayMode>) {
    return std::array{"button", "always", "hotkey_only"};
}

enum class OverlayPosition { cursor, upper_left, upper_right, lower_left, lower_right };

constexpr auto enum_names(Tag<OverlayPosition>) {
    return std::array{"cursor", "upper_left", "upper_right", "lower_left", "lower_right"};
}

enum class OverlayDisplayType { popup, chat, sidebar_chat };

constexpr auto enum_names(Tag<OverlayDisplayType>) {
    return std::array{"popup", "chat", "sidebar_chat"};
}

/// How the pop-up's remaining time is shown.
enum class OverlayTimerStyle { bar, countdown };

constexpr auto enum_names(Tag<OverlayTimerStyle>) {
    return std::array{"bar", "countdown"};
}

/// One action: what it does with the selection, which connections serve it, where the result goes and
/// how the result pop-up behaves. Plain data; a copy is a deep copy.
struct ActionDefinition {
    std::string id;
    ActionKind kind = ActionKind::user;
    ActionMode mode = ActionMode::ai_transform;
    std::string name;
    std::string description;
    bool enabled = false;
    std::int32_t sequence = 0;
    /// Kept for the main list of the front end.
    bool hidden = false;
    std::optional<std::string> direct_hotkey;
    bool direct_hotkey_double_tap = false;
    std::optional<std::string> mouse_trigger;
    ExecutionMode hotkey_execution_mode = ExecutionMode::paste;
    std::optional<std::int32_t> panel_quick_key;
    bool auto_copy_before = false;
    bool auto_enter = false;
    /// Applies only while the result stays on the clipboard.
    std::optional<std::uint32_t> clipboard_auto_clear_seconds;
    PasteTriggerMode paste_trigger_mode = PasteTriggerMode::immediate;
    std::vector<CapabilityRequirement> capability_requirements;
    /// For `static_text_paste`, the text that is pasted.
    std::optional<std::string> prompt_text;
    std::optional<std::string> prompt_type;
    std::optional<std::string> llm_connection_id;
    std::optional<std::string> stt_connection_id;
    std::optional<std::string> vision_connection_id;
    std::optional<LocalTransformConfig> local_transform_config;
    std::optional<SaveFileConfig> save_file_config;
    std::optional<SttConfig> stt_config;
    std::optional<AudioGenConfig> audio_gen_config;
    /// When unset, the speech connection's own mode applies.
    std::optional<AudioMode> audio_mode;
    std::optional<std::string> audio_gen_connection_id;
    /// The action run next. The catalog keeps chains free of loops and of targets with two predecessors.
    std::optional<std::string> chained_action_id;
    /// Switch the action on once the first connection with that capability exists.
    bool auto_enable_on_first_llm = false;
    bool auto_enable_on_first_stt = false;
    bool auto_enable_on_first_tts = false;
    bool auto_enable_on_first_sts = false;
    ResultOverlayMode overlay_mode = ResultOverlayMode::button;
    OverlayPosition overlay_position = OverlayPosition::cursor;
    /// 0 keeps the pop-up open.
    std::uint32_t overlay_duration_secs = 5;
    OverlayDisplayType overlay_display_type = OverlayDisplayType::popup;
    OverlayTimerStyle overlay_timer_style = OverlayTimerStyle::countdown;
    /// Only for one run: read, never written.
    ClipboardMode clipboard_mode = ClipboardMode::include;
    bool is_promptbar_execution = false;
    WallTime created_at{};
    WallTime updated_at{};

    bool operator==(const ActionDefinition&) const = default;
};

Fields<ActionDefinition> json_fields(Tag<ActionDefinition>);

/// A random version-4 UUID, in lower case with hyphens.
std::string new_action_id();

/// As in "2026-03-01T08:15:30.250Z": UTC, with the fewest of 3, 6 or 9 fraction digits that hold the time.
std::string action_timestamp_text(WallTime time);

}  // namespace bw
