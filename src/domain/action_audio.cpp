/*
 * Describes the JSON form of an action's speech and audio-generation options as tables that pair
 * each key with a struct member. The tables nest: the audio-generation record holds the voice
 * settings described here. The key strings are the stored format, so a member can be renamed
 * freely, but changing its key cuts it off from records already written.
 */
#include "domain/action_audio.h"

namespace bw {

Fields<SttConfig> json_fields(Tag<SttConfig>) {
    // The first three rows have no omit_empty, so they are written even when blank; an empty
    // language text has a meaning of its own here. The remaining members are overrides, and
    // leaving out an unset one keeps "not overridden" distinct from a chosen value.
    return {"SttConfig",
            field("stt_languages", &SttConfig::stt_languages),
            field("selected_input_language", &SttConfig::selected_input_language),
            field("stt_output_language", &SttConfig::stt_output_language),
            field("preferred_microphone_id", &SttConfig::preferred_microphone_id).omit_empty(),
            field("sample_rate", &SttConfig::sample_rate).omit_empty(),
            field("noise_suppression", &SttConfig::noise_suppression).omit_empty(),
            field("echo_cancellation", &SttConfig::echo_cancellation).omit_empty(),
            field("auto_gain_control", &SttConfig::auto_gain_control).omit_empty(),
            field("stt_retry_count", &SttConfig::stt_retry_count).omit_empty(),
            field("stt_unwrap_json", &SttConfig::stt_unwrap_json).omit_empty(),
            field("stt_fallback_model", &SttConfig::stt_fallback_model).omit_empty(),
            field("stt_fallback_retry_count", &SttConfig::stt_fallback_retry_count).omit_empty()};
}

Fields<TtsVoiceSettings> json_fields(Tag<TtsVoiceSettings>) {
    // All five rows are optional, so settings with nothing set are written as an object without
    // keys.
    return {"TtsVoiceSettings",
            field("stability", &TtsVoiceSettings::stability).omit_empty(),
            field("similarity_boost", &TtsVoiceSettings::similarity_boost).omit_empty(),
            field("style", &TtsVoiceSettings::style).omit_empty(),
            field("speed", &TtsVoiceSettings::speed).omit_empty(),
            field("use_speaker_boost", &TtsVoiceSettings::use_speaker_boost).omit_empty()};
}

Fields<AudioGenConfig> json_fields(Tag<AudioGenConfig>) {
    // Optional members are left out when unset, while plain ones are written even at their
    // defaults, such as num_takes at 2. A stored record therefore keeps its plain values if an
    // initializer in AudioGenConfig changes later. voice_settings and save_config are whole
    // records of their own and disappear as a unit when unset.
    return {"AudioGenConfig",
            field("generation_type", &AudioGenConfig::generation_type),
            field("voice_id", &AudioGenConfig::voice_id).omit_empty(),
            field("language_code", &AudioGenConfig::language_code).omit_empty(),
            field("seed", &AudioGenConfig::seed).omit_empty(),
            field("voice_settings", &AudioGenConfig::voice_settings).omit_empty(),
            field("sfx_duration_seconds", &AudioGenConfig::sfx_duration_seconds).omit_empty(),
            field("sfx_prompt_influence", &AudioGenConfig::sfx_prompt_influence).omit_empty(),
            field("sfx_loop", &AudioGenConfig::sfx_loop),
            field("vc_remove_background_noise", &AudioGenConfig::vc_remove_background_noise),
            field("audio_input_mode", &AudioGenConfig::audio_input_mode),
            field("output_format", &AudioGenConfig::output_format),
            field("num_takes", &AudioGenConfig::num_takes),
            field("show_preview", &AudioGenConfig::show_preview),
            field("keep_unused", &AudioGenConfig::keep_unused),
            field("unused_tag", &AudioGenConfig::unused_tag),
            field("unused_tag_position", &AudioGenConfig::unused_tag_position),
            field("auto_play", &AudioGenConfig::auto_play),
            field("save_config", &AudioGenConfig::save_config).omit_empty(),
            field("filename_template", &AudioGenConfig::filename_template),
            field("filename_text_max_chars", &AudioGenConfig::filename_text_max_chars),
            field("filename_custom_text", &AudioGenConfig::filename_custom_text).omit_empty()};
}

}  // namespace bw
