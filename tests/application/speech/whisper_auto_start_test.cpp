#include "application/speech/whisper_auto_start.h"

#include "config/settings.h"
#include "infrastructure/whisper/whisper_manager.h"
#include "support/app/test_app.h"
#include "support/speech_server_stand_in.h"

namespace bw {
namespace {

std::optional<std::uint16_t> port_once_settled(AppState& state) {
    for (int i = 0; i < 500; ++i) {
        if (const auto port = state.whisper_manager->lock()->running_port()) return port;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

TEST(WhisperAutoStart, StartsTheServerOnlyWhenAskedAndInstalled) {
    TestApp app;
    app.write_data("whisper-models/ggml-small.bin", "model");
    app.write_data("whisper-server/whisper-server", "program");
    HealthyServer server(*app.child_processes);
    ASSERT_NE(server.port, 0);

    app.state().settings->lock()->whisper_auto_start = false;
    app.state().settings->lock()->whisper_installed_model = "small";
    auto_start_whisper_server(app.state());
    app.state().settings->lock()->whisper_auto_start = true;
    app.state().settings->lock()->whisper_installed_model.reset();
    auto_start_whisper_server(app.state());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(app.child_processes->started.empty());

    app.state().settings->lock()->whisper_installed_model = "small";
    auto_start_whisper_server(app.state());
    EXPECT_EQ(port_once_settled(app.state()), server.port);
}

}  // namespace
}  // namespace bw
