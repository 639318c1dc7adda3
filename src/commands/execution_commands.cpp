/*
 * Runs a stored action, or a quick prompt typed on the spot, and answers with a RunReply. Both
 * commands refuse oversized text before anything runs, resolve the connection, and normally end in
 * run_action, whose outcome passes through reply. A stored action leaves that path when its mode
 * is saving to a file or generating audio; those have their own runners. A quick prompt has no
 * stored action, so a temporary one is built from the request and the prompt bar's settings.
 */
#include "application/orchestration/action_run.h"
#include "application/orchestration/chain.h"
#include "application/speech/audio_generation.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/text.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "commands/run_reply.h"
#include "config/settings.h"
#include "locale/translate.h"
#include "state/app_state.h"

#include <array>
#include <string>

namespace bw {
namespace {

/// Typed text beyond this is refused before anything runs.
constexpr std::size_t max_typed_bytes = 600'000;

/// Where speech-to-speech takes its audio.
enum class AudioInputSource { file_picker, clipboard, record };

// The names carry no enumerator, so their order is the only link: keep it the same as in
// AudioInputSource.
constexpr auto enum_names(Tag<AudioInputSource>) {
    return std::array{"file_picker", "clipboard", "record"};
}

struct ExecuteRequest {
    std::optional<std::string> prompt;
    ExecutionMode execution_mode = ExecutionMode::paste;
    // Handed to the file and audio runners only; a plain run does not receive it.
    std::optional<SaveMode> save_mode_override;
    // Read only for actions that generate audio. When absent, gather_audio_gen_input gets an empty
    // source.
    std::optional<AudioInputSource> audio_input_source;
};

Fields<ExecuteRequest> json_fields(Tag<ExecuteRequest>) {
    return {"ExecuteRequest", field("prompt", &ExecuteRequest::prompt),
            field("execution_mode", &ExecuteRequest::execution_mode),
            field("save_mode_override", &ExecuteRequest::save_mode_override),
            field("audio_input_source", &ExecuteRequest::audio_input_source)};
}

struct QuickPromptRequest {
    std::string prompt_text;
    std::string label = "Quick Prompts";
    ExecutionMode execution_mode = ExecutionMode::paste;
    ClipboardMode clipboard_mode = ClipboardMode::include;
    // When absent, prompt_text itself counts as what the user typed.
    std::optional<std::string> user_text;
};

// Only prompt_text is marked as required; the other fields have a default or may stay empty.
Fields<QuickPromptRequest> json_fields(Tag<QuickPromptRequest>) {
    return {"QuickPromptExecuteRequest",
            field("prompt_text", &QuickPromptRequest::prompt_text).required(),
            field("label", &QuickPromptRequest::label),
            field("execution_mode", &QuickPromptRequest::execution_mode),
            field("clipboard_mode", &QuickPromptRequest::clipboard_mode),
            field("user_text", &QuickPromptRequest::user_text)};
}

/// Letters and digits of any script, with "-" and "_".
bool is_action_id(std::string_view id) {
    // Each turn takes one character, not one byte, so letters outside ASCII are judged whole.
    // "fix_1" passes and "a/b" fails at the slash. An empty id passes too, and is left to the
    // lookup that follows.
    while (!id.empty()) {
        const char32_t character = take_char(id);
        if (character != U'-' && character != U'_' && !is_letter_or_digit(character)) return false;
    }
    return true;
}

// Keeps only the message of a failed run; whatever else RunFailure holds goes no further.
Result<RunReply> reply(Result<std::string, RunFailure> outcome) {
    if (!outcome) return fail(std::move(outcome.error().message));
    return RunReply{std::move(*outcome)};
}

// The checks run in order of id, size and lookup, and each one logs the cause and returns a
// translated message. The id check comes first so that a malformed id never reaches the lookup.
Result<RunReply> execute_action(AppState& state, const std::string& action_id,
                                const ExecuteRequest& request) {
    if (!is_action_id(action_id)) {
        log::warn("[cmd] execute_action: invalid action_id format: {}", action_id);
        return fail(translate("error.invalid_action_id"));
    }
    // Counts bytes, not characters: exactly 600,000 bytes pass, and a text of two-byte letters
    // reaches the limit at 300,000 of them.
    if (request.prompt && request.prompt->size() > max_typed_bytes) {
        log::warn("[cmd] execute_action: prompt too large ({} bytes), action={}", request.prompt->size(),
                  action_id);
        return fail(translate_key(LocaleKey::error_input_too_large));
    }
    const auto action = find_action(state, action_id);
    if (!action) {
        log::warn("[cmd] execute_action: action not found: {}", action_id);
        return fail(translate("error.action_not_found"));
    }
    // Stands before the mode checks so that it covers all three ways an action can run.
    resolve_routed_connection(state, "execute_action", action->llm_connection_id);
    if (action->mode == ActionMode::save_to_file) {
        TRY_ASSIGN(auto saved, run_save_to_file(state, *action, request.save_mode_override));
        return RunReply{std::move(saved)};
    }
    // The config is optional and belongs to the condition: an audio action without one goes on to
    // the plain run below.
    if (action->mode == ActionMode::audio_generation && action->audio_gen_config) {
        std::optional<AudioSource> source;
        // There is no default case, so a new enumerator needs its own line here; without one, the
        // source would silently stay empty.
        if (request.audio_input_source) switch (*request.audio_input_source) {
                case AudioInputSource::file_picker: source = AudioSource::file_picker; break;
                case AudioInputSource::clipboard: source = AudioSource::clipboard; break;
                case AudioInputSource::record: source = AudioSource::record; break;
            }
        // A failure to gather the input returns from here, before any audio is generated.
        TRY_ASSIGN(auto input, gather_audio_gen_input(state, *action, request.prompt, source));
        TRY_ASSIGN(auto saved,
                   run_audio_action_generation(state, *action, std::move(input), request.save_mode_override));
        return RunReply{std::move(saved)};
    }

    // typed_text keeps the difference between no prompt and an empty one, while prompt_text turns
    // both into an empty string.
    return reply(run_action(state, {.action = *action,
                                    .execution_mode = request.execution_mode,
                                    .typed_text = request.prompt,
                                    .prompt_text = request.prompt.value_or(""),
                                    .auto_enter = action->auto_enter,
                                    .auto_clear_seconds = resolve_auto_clear_seconds(
                                        state, action->clipboard_auto_clear_seconds)}));
}

template <class Enum>
Enum parse_or(std::string_view text, Enum fallback) {
    // Text that names no enumerator gives the fallback, so an unknown word in the settings does
    // not stop a quick prompt.
    return parse_enum<Enum>(text).value_or(fallback);
}

Result<RunReply> execute_quick_prompt(AppState& state, const QuickPromptRequest& request) {
    if (request.prompt_text.size() > max_typed_bytes) {
        log::warn("[cmd] execute_quick_prompt: prompt too large ({} bytes)", request.prompt_text.size());
        return fail(translate_key(LocaleKey::error_input_too_large));
    }
    if (request.user_text && request.user_text->size() > max_typed_bytes) {
        log::warn("[cmd] execute_quick_prompt: user_text too large ({} bytes)", request.user_text->size());
        return fail(translate_key(LocaleKey::error_input_too_large));
    }
    // One copy serves the whole call, so the prompt bar values below all belong to the same moment
    // and the settings are not kept locked during the run.
    const auto bar = state.settings->copy();
    const auto now = state.platform.clock->wall_time();
    // The prompt goes into the action only when there is separate user text. With prompt_text
    // "Translate" and user_text "Hallo", the action holds "Translate" and the typed text is
    // "Hallo"; without user_text the action's prompt is empty and "Translate" is the typed text.
    // Any timer style other than "bar" means countdown.
    ActionDefinition action{
        .id = "__quick_prompt__",
        .mode = ActionMode::ai_transform,
        .name = request.label,
        .enabled = true,
        .auto_enter = bar.promptbar_auto_enter,
        .prompt_text = request.user_text ? std::optional(request.prompt_text) : std::nullopt,
        .llm_connection_id = bar.promptbar_llm_connection_id,
        .chained_action_id = bar.promptbar_chained_action_id,
        .overlay_mode = parse_or(bar.promptbar_overlay_mode, ResultOverlayMode::button),
        .overlay_position = parse_or(bar.promptbar_overlay_position, OverlayPosition::cursor),
        .overlay_duration_secs = bar.promptbar_overlay_duration_secs,
        .overlay_display_type = parse_or(bar.promptbar_overlay_display_type, OverlayDisplayType::popup),
        .overlay_timer_style = bar.promptbar_overlay_timer_style == "bar" ? OverlayTimerStyle::bar
                                                                          : OverlayTimerStyle::countdown,
        .clipboard_mode = request.clipboard_mode,
        .is_promptbar_execution = true,
        .created_at = now,
        .updated_at = now,
    };
    log::info("[cmd] execute_quick_prompt: overlay_mode={}, display_type={}, exec_mode={}",
              name_of(action.overlay_mode), name_of(action.overlay_display_type),
              name_of(request.execution_mode));
    // This and the log line above read the action, so both must stay ahead of the run, which moves
    // it away.
    resolve_routed_connection(state, "execute_quick_prompt", action.llm_connection_id);
    // There is no per-action clearing time to pass on, hence the nullopt. The paste trigger is
    // switched off here, while execute_action leaves it at its default.
    return reply(run_action(state, {.action = std::move(action),
                                    .execution_mode = request.execution_mode,
                                    .typed_text = request.user_text ? request.user_text : request.prompt_text,
                                    .prompt_text = request.prompt_text,
                                    .auto_enter = bar.promptbar_auto_enter,
                                    .auto_clear_seconds = resolve_auto_clear_seconds(state, std::nullopt),
                                    .allow_paste_trigger = false}));
}

}  // namespace

void add_execution_commands(Dispatcher& commands) {
    // The names after the handler match its parameters that follow the state, in the same order.
    commands.task("execute_action", execute_action, "actionId", "request");
    commands.task("execute_quick_prompt", execute_quick_prompt, "request");
}

}  // namespace bw
