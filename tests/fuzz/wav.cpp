// Recorded or received WAV audio, read and transformed for a retry.
#include "infrastructure/audio/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view wav(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Reading the samples asks for a whole header, as the transforms check before they read.
    if (bw::is_plain_wav(wav)) (void)bw::wav_samples(wav);
    (void)bw::trim_leading_silence(wav);
    (void)bw::apply_audio_transform(wav, data[0]);
    return 0;
}
