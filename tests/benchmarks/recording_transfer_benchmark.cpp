// What the core spends on a long recording that a page hands over: the arguments of the call, read and
// unpacked into bytes, as Base64 and as the list of byte values that is also accepted. Run with
// --benchmark_filter=Recording.
#include "base/crypto.h"
#include "commands/dispatcher.h"

#include <benchmark/benchmark.h>

#include <future>
#include <string>

namespace bw {
namespace {

// A recording at the longest a dictation runs: about 13 minutes of 16 kHz mono 16-bit sound.
constexpr std::size_t recording_bytes = 24 * 1024 * 1024;

std::string recording() {
    std::string bytes(recording_bytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37) & 0xff);
    return bytes;
}

std::size_t received(const Bytes& audio) {
    return audio.data.size();
}

void measure(benchmark::State& state, const std::string& payload) {
    Tasks tasks;
    Dispatcher commands{
        tasks,
        {},
        {{"receive", Runs::in_order, CommandState::none, {{"audioData", "array of byte values"}}}}};
    commands.sync("receive", received, "audioData");
    for ([[maybe_unused]] auto _ : state) {
        std::promise<Answer> answer;
        commands.dispatch_command("receive", payload,
                                  [&](Answer reply) { answer.set_value(std::move(reply)); });
        const Answer reply = answer.get_future().get();
        if (!reply || *reply != std::to_string(recording_bytes))
            state.SkipWithError("the bytes did not arrive");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(recording_bytes));
    tasks.stop(std::chrono::seconds(5));
}

void RecordingAsBase64(benchmark::State& state) {
    measure(state, R"({"audioData":")" + to_base64(recording()) + R"("})");
}

void RecordingAsByteValues(benchmark::State& state) {
    std::string payload = R"({"audioData":[)";
    for (const char byte : recording()) payload += std::to_string(static_cast<unsigned char>(byte)) + ',';
    payload.back() = ']';
    measure(state, payload += '}');
}

BENCHMARK(RecordingAsBase64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RecordingAsByteValues)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace bw
