/*
 * Takes a real whisper-server program through its whole life with `WhisperManager`: install,
 * start, one transcription request, stop, and ten quick restarts. Nothing is faked but the model,
 * which is generated here and has no weights. The program must already be built, and it is offered
 * to the manager through `PATH`, which is changed only while the installation runs.
 */
#include "base/clock.h"
#include "infrastructure/audio/wav.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/whisper/whisper_manager.h"
#include "platform/child_processes.h"
#include "platform/native.h"
#include "support/node_service.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace bw {
namespace {

using namespace std::chrono_literals;

/// A model without weights: the server loads it and answers, though it hears nothing.
std::string weightless_model() {
    std::string bytes;
    // Appends the four bytes of the value in the machine's own byte order.
    const auto add = [&](std::int32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); };
    for (const std::int32_t value : {0x67676d6c, 51864, 1500, 384, 6, 4, 448, 384, 6, 4, 80, 1}) add(value);
    // The two counts announce the block of 80 × 201 zero floats that follows, so all three must
    // change together.
    add(80);
    add(201);
    bytes.append(80 * 201 * sizeof(float), '\0');
    // Then come 256 entries, each a length of 1 and a single byte, so that each byte value has its
    // own entry.
    add(256);
    for (int token = 0; token < 256; ++token) {
        add(1);
        bytes.push_back(static_cast<char>(token));
    }
    return bytes;
}

std::string tone(std::size_t samples) {
    std::string pcm(samples * 2, '\0');
    for (std::size_t i = 0; i < samples; ++i) {
        const auto value = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.0628));
        std::memcpy(pcm.data() + 2 * i, &value, 2);
    }
    return pcm_to_wav(pcm, 16000);
}

/// Built by the test set-up from the whisper.cpp sources.
TEST(RealWhisperServer, IsStartedFoundHealthyAskedAndStopped) {
    const Path built = source_dir() / ".cache/whisper-server/bin";
    ASSERT_TRUE(path_exists(built / "whisper-server")) << "scripts/setup builds it";
    const char* const path = std::getenv("PATH");
    // Copied before `setenv` runs, because that call may invalidate the pointer from `getenv`.
    // `PATH` is put back before the result is asserted, so a failed installation can't leave it
    // changed.
    const std::string saved_path = path ? path : "/usr/bin:/bin";
    ::setenv("PATH", (to_text(built) + ":" + saved_path).c_str(), 1);

    TempDir data;
    // Under this name the manager takes the file for an installed small model, so nothing has to
    // be downloaded.
    data.write("whisper-models/ggml-small.bin", weightless_model());
    const auto children = native::make_child_processes();
    HttpClient http;
    SystemClock clock;
    std::atomic<bool> cancel = false;
    WhisperOptions options = native_whisper_options();
    options.health_interval = 200ms;
    WhisperManager manager(data.path(), options, *children, http, clock, cancel);
    const auto installed = manager.install_server(WhisperServerVariant::cpu);
    ::setenv("PATH", saved_path.c_str(), 1);
    ASSERT_TRUE(installed) << installed.error();

    const auto started = manager.start();
    ASSERT_TRUE(started) << started.error();
    const auto port = manager.running_port();
    ASSERT_TRUE(port);
    // The manager picks a free port out of these six, so the test can't expect a fixed number.
    EXPECT_GE(*port, 8178);
    EXPECT_LE(*port, 8183);

    HttpRequest request{.url = fmt::format("http://127.0.0.1:{}/inference", *port)};
    // The audio is 16,000 samples long. Since the model hears nothing, only the presence of a
    // `text` field is checked below, not its content.
    request.form = {{"file", tone(16000), "speech.wav", "audio/wav"}, {"response_format", "json"}};
    request.timeout = 60s;
    const auto answer = http.send(request);
    ASSERT_TRUE(answer) << answer.error().detail;
    EXPECT_EQ(answer->status, 200) << answer->body;
    EXPECT_NE(answer->body.find("\"text\""), std::string::npos) << answer->body;

    manager.stop();
    EXPECT_FALSE(manager.status().server_running);
    // The status only tells what the manager believes. A request to the old port shows that
    // nothing answers there any more.
    HttpRequest health{.method = "GET", .url = fmt::format("http://127.0.0.1:{}/health", *port)};
    health.timeout = 2s;
    EXPECT_FALSE(http.send(health));

    // Each stop leaves the server's side of its connections waiting out TIME_WAIT on its port.
    for (int cycle = 1; cycle <= 10; ++cycle) {
        // If a port that was used a moment ago counted as taken, the manager would move on to the
        // next one and the comparison of ports below would fail.
        const auto again = manager.start();
        ASSERT_TRUE(again) << "cycle " << cycle << ": " << again.error();
        EXPECT_EQ(manager.running_port(), port) << "cycle " << cycle << " keeps the port of the last run";
        // Without a port the URL gets port 0, so the request fails and the expectation reports it.
        health.url = fmt::format("http://127.0.0.1:{}/health", manager.running_port().value_or(0));
        const auto answer = http.send(health);
        EXPECT_TRUE(answer && answer->ok()) << "cycle " << cycle;
        manager.stop();
    }
}

}  // namespace
}  // namespace bw
