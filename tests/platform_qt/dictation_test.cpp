/*
 * Runs the real dictation client over the Qt web socket against a small local service started with
 * Node. The service prints a line of JSON with its URL, and the tests send it generated WAV audio
 * under various credentials. Its replies tell how many bytes of audio arrived, so the expected
 * texts also check how the client converts the sample rate and the channels. Failures are compared
 * by their full message.
 */
#include "infrastructure/providers/clients.h"
#include "platform/web_socket.h"
#include "support/checks.h"
#include "support/node_service.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <thread>

namespace bw {
namespace {

/// A 16-bit PCM WAV of `seconds` of a tone.
std::string wav(std::uint32_t rate, std::uint16_t channels, double seconds) {
    // A frame holds one sample for each channel. wav(8000, 2, 0.25) has 2,000 frames, and at two
    // bytes a sample 8,000 bytes of data.
    const auto frames = static_cast<std::uint32_t>(rate * seconds);
    const std::uint32_t data_size = frames * channels * 2;
    std::string bytes;
    // Appends the lowest `size` bytes of the value, least significant first, as WAV requires:
    // put(16, 4) gives 10 00 00 00.
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bytes += "RIFF";
    // The size leaves out the first eight bytes of the file. What remains before the samples is 4
    // for "WAVE", 24 for the format chunk and 8 for the head of the data chunk.
    put(36 + data_size, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2, 2);
    put(16, 2);
    bytes += "data";
    put(data_size, 4);
    // All channels get the same sample, so mixing them down to mono keeps the tone. The casts keep
    // the bit pattern of negative samples.
    for (std::uint32_t frame = 0; frame < frames; ++frame)
        for (std::uint16_t channel = 0; channel < channels; ++channel)
            put(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(frame * 0.1))), 2);
    return bytes;
}

TEST(Dictation, SignedHandshakeAndFramesReachTheService) {
    // The Qt side needs the application object, as in the program.
    static int argc = 1;
    // Qt keeps references to argc and argv for as long as the application object lives, so they
    // are static like the object itself.
    static char name[] = "platform_qt_tests";
    static char* argv[] = {name, nullptr};
    static const QCoreApplication application(argc, argv);

    const NodeService service("tests/platform_qt/dictation_server.mjs", {"key-1", "secret-1"});
    const auto address = parse_json(service.ready_line());
    ASSERT_OK(address);
    const auto url = string_member(*address, "url");
    ASSERT_TRUE(url);
    const auto client = make_dictation_client({"iflytek", "iFlytek", true}, qt::make_web_socket());
    // The key is a single string of the form app:key:secret, which the client has to take apart.
    const auto transcribe = [&](std::string key, std::string audio) {
        return client->transcribe(
            {.audio = std::move(audio), .format = "wav", .language = "en"},
            {.provider_id = "iflytek", .model = "iat", .api_key = std::move(key), .endpoint_url = url});
    };

    // A quarter second at 8 kHz in stereo is 4,000 samples at 16 kHz in mono.
    const auto text = transcribe("app-1:key-1:secret-1", wav(8000, 2, 0.25));
    ASSERT_TRUE(text) << text.error().message;
    // The 4,000 samples take two bytes each.
    EXPECT_EQ(text->text, "received 8000 bytes");

    // The program transcribes on a task's thread, which has no event loop of its own.
    std::optional<ProviderResult<ChatResponse>> on_task;
    // join() comes before the result is read, so the two threads never touch it at once. The audio
    // needs no conversion here: 1,600 samples are 3,200 bytes.
    std::thread([&] { on_task = transcribe("app-1:key-1:secret-1", wav(16000, 1, 0.1)); }).join();
    ASSERT_TRUE(*on_task) << on_task->error().message;
    EXPECT_EQ((*on_task)->text, "received 3200 bytes");

    const std::string auth_failed = "iFlytek authentication failed — check App ID, API Key, and API Secret";
    // In turn: a wrong secret, a key with only two parts, an app the service does not accept, one
    // whose credits are used up, and audio that is no WAV. The first three share one message.
    for (const auto& [key, audio, error] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"app-1:key-1:wrong", wav(16000, 1, 0.1), auth_failed},
             {"app-1:key-1", wav(16000, 1, 0.1), auth_failed},
             {"other-app:key-1:secret-1", wav(16000, 1, 0.1), auth_failed},
             {"spent-app:key-1:secret-1", wav(16000, 1, 0.1),
              "API credits exhausted. Check your provider’s billing page.\n\nRaw error: licc limit"},
             {"app-1:key-1:secret-1", "ID3 an mp3",
              "iFlytek transcription failed: the audio is not a 16-bit WAV"},
         }) {
        const auto failed = transcribe(key, audio);
        ASSERT_FALSE(failed) << key;
        EXPECT_EQ(failed.error().message, error) << key;
        // Error messages may be shown or logged, so the secret must not appear in them.
        EXPECT_EQ(failed.error().message.find("secret-1"), std::string::npos);
    }
}

}  // namespace
}  // namespace bw
