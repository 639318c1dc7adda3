#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Audio in memory is a WAV file in one layout: mono, 16-bit signed PCM, a 44-byte header and the samples
/// right behind it. Bytes travel in `std::string`.
namespace bw {

inline constexpr std::size_t wav_header_size = 44;

/// The 44-byte header for `pcm`, followed by `pcm` unchanged.
std::string pcm_to_wav(std::string_view pcm, std::uint32_t sample_rate);

/// Whether `wav` is in our layout: RIFF, PCM, one channel, 16 bits, at most 384,000 Hz. Anything else,
/// MP3 or WebM included, is left alone by the transforms, which would otherwise corrupt it.
bool is_plain_wav(std::string_view wav);

/// The samples behind the header; an odd last byte is ignored. `wav` holds at least the header.
std::vector<std::int16_t> wav_samples(std::string_view wav);

/// `header` with its sizes set for `samples`, followed by the samples.
std::string samples_to_wav(const std::vector<std::int16_t>& samples, std::string_view header);

/// Variations of a recording that a speech service often transcribes when it returned nothing useful for
/// the original. Only the two low bits of the number count.
enum class AudioRetryTransform : std::uint8_t { original, trim_silence, trim_and_gain, append_silence };

AudioRetryTransform audio_transform_for(std::uint8_t number);
std::string_view display_name(AudioRetryTransform transform);

/// A new WAV; the input stays as it is for the next attempt.
std::string apply_audio_transform(std::string_view wav, std::uint8_t transform);

/// Drops up to 200 ms of leading near-silence.
std::string trim_leading_silence(std::string_view wav);

}  // namespace bw
