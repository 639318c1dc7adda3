/*
 * Builds, checks and alters WAV recordings in memory, with the header fields at fixed offsets. The
 * transforms share one path: check the layout, decode the bytes to samples, change the samples,
 * and encode them again behind the old header with its sizes corrected. A retry number selects the
 * transform, and input in another layout comes back as an unchanged copy. Multi-byte values are
 * put together byte by byte, so the little-endian format holds on any host.
 */
#include "infrastructure/audio/wav.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace bw {
namespace {

constexpr std::uint32_t highest_sample_rate = 384'000;
/// Samples of at most this magnitude count as silence.
constexpr int silence_level = 99;
constexpr double retry_gain = 1.02;

std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

std::uint16_t read_u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Overwrites four bytes that must already exist; append_u32 makes room first.
void write_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

void append_u32(std::string& bytes, std::uint32_t value) {
    bytes.append(4, '\0');
    write_u32(bytes, bytes.size() - 4, value);
}

void append_u16(std::string& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<char>(value & 0xff));
    bytes.push_back(static_cast<char>(value >> 8));
}

std::uint32_t sample_rate_of(std::string_view wav) {
    return read_u32(wav, 24);
}

std::string append_silence(std::string_view wav) {
    auto samples = wav_samples(wav);
    const std::uint32_t rate = sample_rate_of(wav);
    // Half a second of zeros: 8,000 samples at 16,000 Hz.
    samples.resize(samples.size() + rate / 2, 0);
    return samples_to_wav(samples, wav);
}

std::string trim_and_gain(std::string_view wav) {
    const std::string trimmed = trim_leading_silence(wav);
    auto samples = wav_samples(trimmed);
    // Clamping keeps loud samples from wrapping to the opposite sign: 1,000 becomes 1,020, but
    // 32,767 would become 33,422 and stays at 32,767.
    for (auto& sample : samples)
        sample = static_cast<std::int16_t>(std::clamp(std::round(sample * retry_gain), -32768.0, 32767.0));
    return samples_to_wav(samples, trimmed);
}

}  // namespace

std::string pcm_to_wav(std::string_view pcm, std::uint32_t sample_rate) {
    std::string wav;
    wav.reserve(pcm.size() + wav_header_size);
    const auto size = static_cast<std::uint32_t>(pcm.size());
    wav.append("RIFF");
    // The RIFF size leaves out its own eight bytes, the tag and the size field, hence 44 - 8 = 36.
    // For 100 bytes of PCM it is 136.
    append_u32(wav, size + 36);
    wav.append("WAVEfmt ");
    append_u32(wav, 16);
    append_u16(wav, 1);
    append_u16(wav, 1);
    append_u32(wav, sample_rate);
    append_u32(wav, sample_rate * 16 / 8);
    append_u16(wav, 2);
    append_u16(wav, 16);
    wav.append("data");
    append_u32(wav, size);
    wav.append(pcm);
    return wav;
}

bool is_plain_wav(std::string_view wav) {
    // The length test must come first, since the reads that follow use fixed offsets up to byte
    // 39. A file with another chunk before "data" fails the last test, because its samples would
    // not start at byte 44.
    return wav.size() >= wav_header_size && wav.substr(0, 4) == "RIFF" && wav.substr(8, 8) == "WAVEfmt " &&
           read_u16(wav, 20) == 1 && read_u16(wav, 22) == 1 && read_u16(wav, 34) == 16 &&
           sample_rate_of(wav) <= highest_sample_rate && wav.substr(36, 4) == "data";
}

std::vector<std::int16_t> wav_samples(std::string_view wav) {
    // The subtraction is unsigned and would wrap for input shorter than the header, so callers
    // check the layout first.
    std::vector<std::int16_t> samples((wav.size() - wav_header_size) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(read_u16(wav, wav_header_size + 2 * i));
    return samples;
}

std::string samples_to_wav(const std::vector<std::int16_t>& samples, std::string_view header) {
    std::string wav;
    wav.reserve(wav_header_size + 2 * samples.size());
    // Keeps everything up to the data size at offset 40, the sample rate included. Three samples
    // give a data size of 6 and a RIFF size of 42.
    wav.append(header.substr(0, 40));
    const auto size = static_cast<std::uint32_t>(2 * samples.size());
    append_u32(wav, size);
    write_u32(wav, 4, size + 36);
    for (const auto sample : samples) append_u16(wav, static_cast<std::uint16_t>(sample));
    return wav;
}

AudioRetryTransform audio_transform_for(std::uint8_t number) {
    // The cast relies on the enum having four values numbered from 0: attempt 5 gives 1,
    // trim_silence.
    return static_cast<AudioRetryTransform>(number % 4);
}

std::string_view display_name(AudioRetryTransform transform) {
    // Indexed by enum value, so the order must match the enumerators.
    static constexpr std::array<std::string_view, 4> names{"original", "trim_silence", "trim+gain",
                                                           "append_silence"};
    return names[static_cast<std::size_t>(transform)];
}

std::string apply_audio_transform(std::string_view wav, std::uint8_t transform) {
    // A header with at most one byte behind it has no whole sample to change.
    if (wav.size() <= wav_header_size + 1 || !is_plain_wav(wav)) return std::string(wav);
    switch (audio_transform_for(transform)) {
        case AudioRetryTransform::original: return std::string(wav);
        case AudioRetryTransform::trim_silence: return trim_leading_silence(wav);
        case AudioRetryTransform::trim_and_gain: return trim_and_gain(wav);
        case AudioRetryTransform::append_silence: return append_silence(wav);
    }
    return std::string(wav);
}

std::string trim_leading_silence(std::string_view wav) {
    if (!is_plain_wav(wav)) return std::string(wav);
    const std::uint32_t rate = sample_rate_of(wav);
    if (rate < 5) return std::string(wav);
    const auto samples = wav_samples(wav);
    // A fifth of a second, or the whole recording if shorter: 3,200 samples at 16,000 Hz. Longer
    // silence is cut by that much and no more. Samples widen to int before abs, so -32,768 has a
    // proper magnitude.
    const std::size_t limit = std::min<std::size_t>(rate / 5, samples.size());
    std::size_t quiet = 0;
    while (quiet < limit && std::abs(static_cast<int>(samples[quiet])) <= silence_level) ++quiet;
    if (quiet == 0) return std::string(wav);
    return samples_to_wav({samples.begin() + static_cast<std::ptrdiff_t>(quiet), samples.end()}, wav);
}

}  // namespace bw
