#pragma once

#include "base/record.h"
#include "domain/action_save_file.h"
#include "domain/stt_language.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bw {

/// Whether a recording becomes plain text, or goes to the AI as an instruction with the action's prompt.
enum class AudioMode { transcribe, instruct };

constexpr auto enum_names(Tag<AudioMode>) {
    return std::array{"transcribe", "instruct"};
}

/// The speech options of one action. Each optional member, when set, overrides the setting of the same
/// name for this action alone.
struct SttConfig {
    std::vector<SttLanguage> stt_languages = default_stt_languages();
    /// Empty: the first of `stt_languages`. "all": no language is named to the service.
    std::string selected_input_language;
    /// Empty: no translation.
    std::string stt_output_language;
    std::optional<std::string> preferred_microphone_id;
    std::optional<std::uint32_t> sample_rate;
    std::optional<bool> noise_suppression;
    std::optional<bool> echo_cancellation;
    std::optional<bool> auto_gain_control;
    std::optional<std::uint32_t> stt_retry_count;
    std::optional<bool> stt_unwrap_json;
    std::optional<std::string> stt_fallback_model;
    std::optional<std::uint32_t> stt_fallback_retry_count;

    bool operator==(const SttConfig&) const = default;
};

Fields<SttConfig> json_fields(Tag<SttConfig>);

/// The speech service's own voice parameters. An unset one is not sent.
struct TtsVoiceSettings {
    std::optional<double> stability;
    std::optional<double> similarity_boost;
    std::optional<double> style;
    std::optional<double> speed;
    std::optional<bool> use_speaker_boost;

    bool operator==(const TtsVoiceSettings&) const = default;
};

Fields<TtsVoiceSettings> json_fields(Tag<TtsVoiceSettings>);

enum class AudioGenerationType { text_to_speech, sound_effects, voice_changer, audio_isolation };

constexpr auto enum_names(Tag<AudioGenerationType>) {
    return std::array{"text_to_speech", "sound_effects", "voice_changer", "audio_isolation"};
}

/// Where the input audio of a voice change or a noise removal comes from.
enum class AudioInputMode { record, file_picker };

constexpr auto enum_names(Tag<AudioInputMode>) {
    return std::array{"record", "file_picker"};
}

enum class UnusedTagPosition { prefix, suffix };

constexpr auto enum_names(Tag<UnusedTagPosition>) {
    return std::array{"prefix", "suffix"};
}

/// What an audio-generation action produces, and how its takes are named and kept.
struct AudioGenConfig {
    AudioGenerationType generation_type = AudioGenerationType::text_to_speech;
    std::optional<std::string> voice_id;
    std::optional<std::string> language_code;
    std::optional<std::uint32_t> seed;
    std::optional<TtsVoiceSettings> voice_settings;
    std::optional<double> sfx_duration_seconds;
    std::optional<double> sfx_prompt_influence;
    bool sfx_loop = false;
    bool vc_remove_background_noise = false;
    AudioInputMode audio_input_mode = AudioInputMode::record;
    std::string output_format = "mp3_44100_128";
    std::uint32_t num_takes = 2;
    bool show_preview = true;
    /// A discarded take stays on disk, its name marked with `unused_tag`.
    bool keep_unused = false;
    std::string unused_tag = "unused";
    UnusedTagPosition unused_tag_position = UnusedTagPosition::prefix;
    bool auto_play = false;
    std::optional<SaveFileConfig> save_config;
    std::string filename_template = default_filename_template;
    std::uint64_t filename_text_max_chars = 20;
    std::optional<std::string> filename_custom_text;

    bool operator==(const AudioGenConfig&) const = default;
};

Fields<AudioGenConfig> json_fields(Tag<AudioGenConfig>);

}  // namespace bw
