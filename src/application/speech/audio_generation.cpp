#include "application/speech/audio_generation.h"

#include "application/orchestration/run_overlays.h"
#include "application/pipeline/pipeline.h"
#include "application/pipeline/run_history.h"
#include "application/providers/audio_provider.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/record.h"
#include "base/text.h"
#include "config/settings.h"
#include "domain/provider.h"
#include "infrastructure/clipboard/clipboard_handle.h"
#include "infrastructure/clipboard/clipboard_snapshot.h"
#include "infrastructure/file_output/save_to_file.h"
#include "infrastructure/history/usage_record.h"
#include "locale/translate.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "platform/shell.h"
#include "state/app_state.h"

#include <algorithm>
#include <filesystem>

namespace bw {
namespace {

constexpr std::uint32_t max_takes = 10;
constexpr std::string_view sequence_file = "audio_gen_seq.txt";
/// The most that the voice service takes in one request.
constexpr std::uintmax_t max_audio_input_bytes = 100u << 20;

AudioGenType request_type(AudioGenerationType type) {
    switch (type) {
        case AudioGenerationType::text_to_speech: return AudioGenType::text_to_speech;
        case AudioGenerationType::sound_effects: return AudioGenType::sound_effect;
        case AudioGenerationType::voice_changer: return AudioGenType::voice_changer;
        case AudioGenerationType::audio_isolation: return AudioGenType::audio_isolation;
    }
    return AudioGenType::text_to_speech;
}

std::string model_for(AudioGenerationType type, const std::string& configured) {
    switch (type) {
        case AudioGenerationType::text_to_speech:
            return configured.empty() ? "eleven_multilingual_v2" : configured;
        case AudioGenerationType::sound_effects: return "eleven_text_to_sound_v2";
        case AudioGenerationType::voice_changer: return "eleven_english_sts_v2";
        case AudioGenerationType::audio_isolation: break;
    }
    return {};
}

AudioGenRequest build_request(const AudioGenInput& input, const AudioGenConfig& config,
                              const std::string& configured_model) {
    const bool isolation = config.generation_type == AudioGenerationType::audio_isolation;
    return {.type = request_type(config.generation_type),
            .text = input.text,
            .audio = input.audio.value_or(""),
            .model = model_for(config.generation_type, configured_model),
            .voice_id = config.voice_id.value_or(""),
            .voice_settings =
                config.voice_settings ? std::optional(to_json_text(*config.voice_settings)) : std::nullopt,
            .language_code = config.language_code,
            .seed = config.seed,
            .output_format = isolation ? std::string() : config.output_format,
            .sfx_duration_seconds = config.sfx_duration_seconds,
            .sfx_prompt_influence = config.sfx_prompt_influence,
            .sfx_loop = config.sfx_loop,
            .vc_remove_background_noise = config.vc_remove_background_noise};
}

/// A client and the request that every take of a generation sends. Each take is a call of its own, counted
/// against the daily limit like any other.
struct Generator {
    AudioProvider provider;
    AudioGenRequest request;
    TakeFormat format;
    PipelinePorts ports;

    Result<std::string> take() const {
        auto made = provider_synthesize(request, *provider.provider, provider.config,
                                        {*ports.usage, ports.daily_api_call_limit()});
        if (!made) return fail(made.error().message);
        return take_bytes(*made, format);
    }
};

Result<Generator> generator_for(AppState& state, const AudioGenInput& input, const std::string& connection_id,
                                const AudioGenConfig& config) {
    TRY_ASSIGN(auto provider, resolve_audio_provider(state, connection_id));
    auto request = build_request(input, config, provider.config.model);
    return Generator{std::move(provider), std::move(request), take_format(config),
                     pipeline_ports_from_state(state)};
}

std::string take_stem(AppState& state, std::uint32_t take, const AudioGenInput& input,
                      const std::string& action_name, const AudioGenConfig& config) {
    return render_file_name_template({.take = take,
                                      .pattern = config.filename_template,
                                      .default_pattern = default_filename_template,
                                      .fallback_prefix = "audio",
                                      .name = action_name,
                                      .text = input.audio ? std::string() : input.text,
                                      .sequence_file = std::string(sequence_file),
                                      .text_limit = config.filename_text_max_chars,
                                      .custom_text = config.filename_custom_text},
                                     state.data_dir, state.platform.clock->wall_time());
}

/// The name a take would get in `folder` now, apart from the other takes of its preview; the file is made
/// only when the take is kept.
Path free_path(const Path& folder, const std::string& stem, std::string_view extension,
               const std::vector<AudioTake>& others) {
    const auto taken = [&](const Path& path) {
        return path_exists(path) || std::ranges::find(others, path, &AudioTake::path) != others.end();
    };
    // Bounded like the save itself, which also settles a name that the file system finds too long.
    Path path;
    for (std::uint64_t number = 0; number < max_file_name_candidates; ++number) {
        path = folder / to_path(numbered_file_name(stem, number, extension));
        if (!taken(path)) break;
    }
    return path;
}

AudioTake take_at(Path path, std::string audio, std::uint32_t index) {
    auto file_name = to_text(path.filename());
    return {.path = std::move(path),
            .file_name = std::move(file_name),
            .audio = std::move(audio),
            .index = index};
}

AudioPreviewShow preview_show(const AudioPreviewSession& session) {
    AudioPreviewShow show{.takes = {},
                          .session_id = session.session_id,
                          .output_format = session.config.output_format,
                          .action_name = session.action_name,
                          .generation_type = std::string(name_of(session.config.generation_type))};
    for (const auto& take : session.takes) show.takes.emplace_back(take.index, take.file_name);
    return show;
}

bool is_directory(const std::optional<std::string>& folder) {
    std::error_code error;
    return folder && !folder->empty() && std::filesystem::is_directory(to_path(*folder), error);
}

struct TakeReady {
    std::uint32_t index = 0;
    std::string file_name;
};

Fields<TakeReady> json_fields(Tag<TakeReady>) {
    return {"TakeReady", field("file_name", &TakeReady::file_name), field("index", &TakeReady::index)};
}

struct TakeReadyEvent {
    std::string session_id;
    TakeReady take;
};

Fields<TakeReadyEvent> json_fields(Tag<TakeReadyEvent>) {
    return {"TakeReadyEvent", field("session_id", &TakeReadyEvent::session_id),
            field("take", &TakeReadyEvent::take)};
}

struct PreviewError {
    std::string message;
};

Fields<PreviewError> json_fields(Tag<PreviewError>) {
    return {"PreviewError", field("message", &PreviewError::message)};
}

}  // namespace

std::string timestamp_for_file_name(WallTime now) {
    return format_local(now, "%Y-%m-%d_%H%M%S");
}

Result<Path> resolve_audio_output_folder(AppState& state, const AudioGenConfig& config) {
    if (config.save_config && is_directory(config.save_config->folder_path))
        return to_path(*config.save_config->folder_path);
    const auto default_folder = state.settings->read_or(
        std::optional<std::string>(),
        [](const SettingsSchema& settings) { return settings.app.default_save_folder; });
    if (is_directory(default_folder)) return to_path(*default_folder);
    if (state.platform.folders)
        if (auto desktop = state.platform.folders->find(KnownFolder::desktop)) return *desktop;
    return fail(translate("error.audio_gen.save_failed"));
}

Result<std::optional<Path>> choose_audio_file(Dialogs* dialogs) {
    if (!dialogs) return std::optional<Path>();
    return dialogs->choose_open_file("Select Audio File", "Audio", {"wav", "mp3", "ogg", "flac"});
}

Result<AudioGenInput> gather_audio_gen_input(AppState& state, const ActionDefinition& action,
                                             const std::optional<std::string>& typed,
                                             std::optional<AudioSource> source) {
    if (!action.audio_gen_config) return fail(translate("error.audio_gen.not_supported"));
    const auto& config = *action.audio_gen_config;
    switch (config.generation_type) {
        case AudioGenerationType::text_to_speech:
        case AudioGenerationType::sound_effects: {
            auto text = typed && !typed->empty() ? *typed : state.clipboard->read_text();
            if (text.empty())
                return fail(translate(config.generation_type == AudioGenerationType::text_to_speech
                                          ? "error.audio_gen.no_text"
                                          : "error.audio_gen.no_prompt"));
            return AudioGenInput{.text = std::move(text), .audio = std::nullopt};
        }
        case AudioGenerationType::voice_changer:
        case AudioGenerationType::audio_isolation: break;
    }
    if (!source)
        source = config.audio_input_mode == AudioInputMode::file_picker ? AudioSource::file_picker
                                                                        : AudioSource::record;
    Path path;
    switch (*source) {
        case AudioSource::record: return fail(translate("error.audio_gen.not_supported"));
        case AudioSource::file_picker: {
            TRY_ASSIGN(const auto chosen, choose_audio_file(state.platform.dialogs.get()));
            if (!chosen) return fail(translate("label.save_cancelled"));
            path = *chosen;
            break;
        }
        case AudioSource::clipboard: {
            const auto copied = first_clipboard_file_with_extension(*state.clipboard, clipboard_files::audio);
            if (!copied) return fail(translate("error.clipboard.no_audio_file"));
            path = to_path(*copied);
            break;
        }
    }
    auto bytes = read_file(path, max_audio_input_bytes);
    if (!bytes) return fail("{}: {}", translate("error.file.read_failed"), bytes.error());
    return AudioGenInput{.text = {}, .audio = *std::move(bytes)};
}

std::string audio_gen_connection(AppState& state, const ActionDefinition& action) {
    if (action.audio_gen_connection_id && !action.audio_gen_connection_id->empty())
        return *action.audio_gen_connection_id;
    const auto type = action.audio_gen_config ? action.audio_gen_config->generation_type
                                              : AudioGenerationType::text_to_speech;
    const bool speech =
        type == AudioGenerationType::text_to_speech || type == AudioGenerationType::sound_effects;
    return state.settings
        ->read_or(std::optional<std::string>(),
                  [&](const SettingsSchema& settings) {
                      return speech ? settings.routing_defaults.default_tts_connection_id
                                    : settings.routing_defaults.default_sts_connection_id;
                  })
        .value_or("");
}

Result<std::string> run_audio_action_generation(AppState& state, const ActionDefinition& action,
                                                AudioGenInput input,
                                                std::optional<SaveMode> save_mode_override) {
    if (!action.audio_gen_config) return fail(translate("error.audio_gen.not_supported"));
    auto config = *action.audio_gen_config;
    if (save_mode_override) {
        if (!config.save_config) config.save_config = SaveFileConfig{};
        config.save_config->save_mode = *save_mode_override;
    }
    const auto connection = audio_gen_connection(state, action);
    TRY_ASSIGN(const auto saved,
               run_audio_generation(state, std::move(input), action.name, connection, config));
    auto joined = join(saved, ", ");
    if (!joined.empty())
        record_action_history(state, apply_connection_info({.action = action, .input = {}, .output = joined},
                                                           resolve_connection_info(state, connection)));
    return joined;
}

Result<std::vector<std::string>> run_audio_generation(AppState& state, AudioGenInput input,
                                                      const std::string& action_name,
                                                      const std::string& connection_id,
                                                      const AudioGenConfig& config) {
    TRY_ASSIGN(const auto generator, generator_for(state, input, connection_id, config));

    Path folder;
    if (!config.save_config || config.save_config->save_mode == SaveMode::auto_folder) {
        TRY_ASSIGN(folder, resolve_audio_output_folder(state, config));
    } else {
        if (!state.platform.dialogs) return fail(translate("error.audio_gen.save_failed"));
        TRY_ASSIGN(const auto chosen, state.platform.dialogs->choose_folder());
        if (!chosen) return std::vector<std::string>{};
        folder = *chosen;
    }

    AudioPreviewSession session{.input = std::move(input),
                                .config = config,
                                .session_id = timestamp_for_file_name(state.platform.clock->wall_time()),
                                .action_name = action_name,
                                .connection_id = connection_id,
                                .output_folder = folder,
                                .takes = {},
                                .next_take_index = 1};
    const auto count = std::clamp<std::uint32_t>(config.num_takes, 1, max_takes);
    std::vector<std::string> saved;
    for (std::uint32_t index = 1; index <= count; ++index) {
        TRY_ASSIGN(auto audio, generator.take());
        const auto stem = take_stem(state, index, session.input, action_name, config);
        if (config.show_preview) {
            session.takes.push_back(take_at(
                free_path(folder, stem, generator.format.extension, session.takes), std::move(audio), index));
            continue;
        }
        // Never over a file that is there already, the user's own or an earlier take.
        auto written = write_new_file(folder, stem, generator.format.extension, audio);
        if (!written) return fail("{}: {}", translate("error.audio_gen.save_failed"), written.error());
        saved.push_back(to_text(*written));
        session.takes.push_back(take_at(*std::move(written), {}, index));
    }
    session.next_take_index = count + 1;
    const auto show = preview_show(session);
    state.audio_preview->if_sound(
        [&](std::optional<AudioPreviewSession>& slot) { slot = std::move(session); });

    if (config.show_preview) {
        if (state.overlays) state.overlays->show_audio_preview(show);
    } else if (config.auto_play && !saved.empty() && state.platform.processes) {
        // Opened by the system's file association, never through a command interpreter.
        if (auto opened = state.platform.processes->open_path(to_path(saved.front())); !opened)
            log::warn("[audio_gen] could not play {}: {}", saved.front(), opened.error());
    }
    return saved;
}

Result<std::string> read_preview_take(AppState& state, std::uint32_t index) {
    const auto slot = state.audio_preview->lock();
    if (!*slot) return fail(translate("error.audio_gen.failed"));
    const auto& takes = (*slot)->takes;
    const auto take = std::ranges::find(takes, index, &AudioTake::index);
    if (take == takes.end()) return fail(translate("error.audio_gen.failed"));
    return take->audio;
}

Result<> regenerate_preview_take(AppState& state) {
    std::optional<AudioPreviewSession> copy;
    {
        const auto slot = state.audio_preview->lock();
        if (!*slot) return fail(translate("error.audio_gen.failed"));
        copy.emplace(AudioPreviewSession{.input = (*slot)->input,
                                         .config = (*slot)->config,
                                         .session_id = (*slot)->session_id,
                                         .action_name = (*slot)->action_name,
                                         .connection_id = (*slot)->connection_id,
                                         .output_folder = (*slot)->output_folder,
                                         .takes = {},
                                         .next_take_index = (*slot)->next_take_index});
        // Their names only: their audio may be large.
        for (const auto& take : (*slot)->takes)
            copy->takes.push_back({.path = take.path, .file_name = {}, .audio = {}, .index = take.index});
    }
    const auto& session = *copy;
    TRY_ASSIGN(const auto generator,
               generator_for(state, session.input, session.connection_id, session.config));
    auto audio = generator.take();
    if (!audio) {
        state.platform.shell->emit_event("audio-preview-error", PreviewError{audio.error()});
        return {};
    }
    const auto index = session.next_take_index;
    const auto stem = take_stem(state, index, session.input, session.action_name, session.config);
    auto take = take_at(free_path(session.output_folder, stem, generator.format.extension, session.takes),
                        *std::move(audio), index);
    const TakeReadyEvent ready{session.session_id, {index, take.file_name}};
    {
        auto slot = state.audio_preview->lock();
        // A take made for a preview that another generation has replaced since is dropped.
        if (*slot && !add_take(**slot, session.session_id, std::move(take)))
            log::info("[audio_gen] a take for an earlier preview was dropped");
    }
    state.platform.shell->emit_event("audio-preview-take-ready", ready);
    return {};
}

Result<std::vector<std::string>> apply_preview_selection(AppState& state,
                                                         const std::vector<std::uint32_t>& discarded) {
    std::vector<std::string> saved;
    {
        const auto slot = state.audio_preview->lock();
        if (!*slot) return fail(translate("error.audio_gen.failed"));
        TRY_ASSIGN(saved, save_take_selection(**slot, discarded));
        slot->reset();
    }
    if (state.overlays) state.overlays->hide_audio_preview();
    return saved;
}

void dismiss_preview(AppState& state) {
    if (state.overlays) state.overlays->hide_audio_preview();
}

}  // namespace bw
