/*
 * Checks the 44-byte WAV header and the numbered audio transforms. Tests build a file from samples
 * with wav_of, transform it, and read it back with wav_samples or look at header fields with
 * u32_at. Transform 0 changes nothing, 1 trims quiet from the start, 2 applies a gain of 1.02, 3
 * appends silence, and 6 trims and then applies the gain.
 */
#include "infrastructure/audio/wav.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bw {
namespace {

// Copies the samples in the host's byte order, which matches WAV only on a little-endian machine;
// u32_at relies on the same.
std::string wav_of(const std::vector<std::int16_t>& samples, std::uint32_t rate = 16000) {
    std::string pcm(samples.size() * 2, '\0');
    std::memcpy(pcm.data(), samples.data(), pcm.size());
    return pcm_to_wav(pcm, rate);
}

std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(Wav, WrapsPcmInTheFixedHeader) {
    const std::string wav = pcm_to_wav("0123456789", 24000);
    ASSERT_EQ(wav.size(), 54U);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 54 - 8 = 46.
    EXPECT_EQ(u32_at(wav, 4), 46U);
    // Bytes per second: 24000 samples of 2 bytes.
    EXPECT_EQ(u32_at(wav, 28), 48000U);
    EXPECT_EQ(wav[32], 2);
    EXPECT_EQ(wav[34], 16);
    EXPECT_EQ(u32_at(wav, 40), 10U);
    EXPECT_EQ(wav.substr(44), "0123456789");
}

TEST(Wav, TrimsAtMostTwoHundredMillisecondsOfQuiet) {
    std::vector<std::int16_t> samples(5000, 0);
    samples.push_back(1000);
    // At 16000 Hz, 200 ms is 3200 samples, so 1800 of the 5000 zeros stay.
    EXPECT_EQ(wav_samples(trim_leading_silence(wav_of(samples))).size(), samples.size() - 3200);

    // A magnitude of 100 is already loud. -32768 is tried because its magnitude does not fit in 16
    // bits.
    for (const std::int16_t loud : {100, -100, -32768}) {
        const std::string wav = wav_of({loud, 0, 0});
        EXPECT_EQ(apply_audio_transform(wav, 1), wav) << loud;
    }
    for (const std::int16_t quiet : {99, -99})
        EXPECT_EQ(wav_samples(apply_audio_transform(wav_of({quiet, 500}), 1)),
                  std::vector<std::int16_t>{500});

    // With every sample quiet, only the header is left, and its RIFF size falls to 36.
    const std::string all_quiet = apply_audio_transform(wav_of({1, 2, 3}), 1);
    EXPECT_EQ(all_quiet.size(), 44U);
    EXPECT_EQ(u32_at(all_quiet, 4), 36U);
}

TEST(Wav, GainRoundsHalvesAwayFromZeroAndClamps) {
    // 75 * 1.02 is 76.5, which becomes 77, and -76.5 becomes -77.
    const std::string out = apply_audio_transform(wav_of({100, 75, -75, 32767, -32768}), 2);
    EXPECT_EQ(wav_samples(out), (std::vector<std::int16_t>{102, 77, -77, 32767, -32768}));
    // The trim looks at the samples before the gain: 98 is quiet, although 98 * 1.02 rounds to 100.
    EXPECT_EQ(wav_samples(apply_audio_transform(wav_of({98, 200}), 6)), std::vector<std::int16_t>{204});
}

TEST(Wav, AppendsHalfASecondAndKeepsTheRestOfTheHeader) {
    const std::string wav = wav_of({7}, 44100);
    const std::string out = apply_audio_transform(wav, 3);
    // Half a second at 44100 Hz is 22050 samples, or 44100 bytes.
    EXPECT_EQ(out.size(), wav.size() + 44100);
    EXPECT_EQ(u32_at(out, 40), 44102U);
    EXPECT_EQ(u32_at(out, 4), 44138U);
    EXPECT_EQ(out.substr(0, 4), wav.substr(0, 4));
    EXPECT_EQ(out.substr(8, 32), wav.substr(8, 32));
    // At 1 Hz half a second is less than one sample, so nothing is added.
    EXPECT_EQ(apply_audio_transform(wav_of({7}, 1), 3), wav_of({7}, 1));
}

TEST(Wav, OddBytesSurviveOnlyWhenNothingIsRebuilt) {
    const std::string odd = wav_of({500, 3}) + "x";
    EXPECT_EQ(apply_audio_transform(odd, 0), odd);
    // The first sample, 500, is loud, so the trim has nothing to cut and returns the input with
    // its stray byte.
    EXPECT_EQ(apply_audio_transform(odd, 1), odd);
    EXPECT_EQ(apply_audio_transform(odd, 2).size(), odd.size() - 1);
}

TEST(Wav, LeavesShortAndForeignAudioAlone) {
    std::string one_byte = pcm_to_wav("\x01", 16000);
    std::string mono_8_bit = wav_of({1, 2, 3, 400});
    mono_8_bit[34] = 8;
    std::string stereo = wav_of({1, 2, 3, 400});
    stereo[22] = 2;
    // Two bytes per sample at this rate no longer fit the header's 32-bit byte rate.
    const std::string too_fast = wav_of({1, 2, 3, 400}, 4'000'000'000U);
    const std::string mp3 = "ID3\x04" + std::string(200, '\x01');
    for (const std::string& input : {one_byte, mono_8_bit, stereo, too_fast, mp3})
        for (std::uint8_t transform = 0; transform < 4; ++transform)
            EXPECT_EQ(apply_audio_transform(input, transform), input);
    // One whole sample is enough to transform.
    EXPECT_EQ(apply_audio_transform(wav_of({5}), 1).size(), wav_header_size);
}

}  // namespace
}  // namespace bw
