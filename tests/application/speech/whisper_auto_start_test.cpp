/*
 * Starting the whisper server at launch depends on two settings, the auto-start switch and an
 * installed model. The tests put model and program files into the data folder, let a HealthyServer
 * play the started process and then call auto_start_whisper_server. The start finishes in the
 * background, so results are polled for, first the running port and then the endpoint of the local
 * connection.
 */
#include "application/speech/whisper_auto_start.h"

#include "config/settings.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/whisper/whisper_manager.h"
#include "support/app/test_app.h"
#include "support/speech_server_stand_in.h"

namespace bw {
namespace {

// Polls for up to about five seconds (500 times 10 ms) and gives nothing if no port appears. The
// manager's lock is released before each sleep, so the starting thread can take it.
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

    // Each of the two calls lacks one condition: first the switch is off, then no model is
    // installed.
    app.state().settings->lock()->whisper_auto_start = false;
    app.state().settings->lock()->whisper_installed_model = "small";
    auto_start_whisper_server(app.state());
    app.state().settings->lock()->whisper_auto_start = true;
    app.state().settings->lock()->whisper_installed_model.reset();
    auto_start_whisper_server(app.state());
    // A start would happen in the background, so give a wrong one time to show before checking
    // that there was none.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(app.child_processes->started.empty());

    app.state().settings->lock()->whisper_installed_model = "small";
    auto_start_whisper_server(app.state());
    EXPECT_EQ(port_once_settled(app.state()), server.port);
}

TEST(WhisperAutoStart, TheLocalConnectionFollowsTheServerToItsNewPort) {
    TestApp app;
    app.write_data("whisper-models/ggml-small.bin", "model");
    app.write_data("whisper-server/whisper-server", "program");
    HealthyServer server(*app.child_processes);
    // The connection below is stored with port 8178. If the server had that port too, the endpoint
    // would be right without any update.
    ASSERT_GT(server.port, 8178) << "the port of the last run must be taken";
    ConnectionDefinition local;
    local.connection_id = "local";
    local.display_name = "Local Whisper STT";
    local.provider_id = "localai";
    local.model_id = "whisper-1";
    local.endpoint_url = "http://127.0.0.1:8178/inference";
    // Added last, so that back() finds it again below.
    app.state().connection_catalog->lock()->connections().push_back(local);

    app.state().settings->lock()->whisper_auto_start = true;
    app.state().settings->lock()->whisper_installed_model = "small";
    auto_start_whisper_server(app.state());
    ASSERT_EQ(port_once_settled(app.state()), server.port);
    const std::string expected = fmt::format("http://127.0.0.1:{}/inference", server.port);
    const auto endpoint = [&] {
        return app.state().connection_catalog->lock()->connections().back().endpoint_url;
    };
    // The endpoint may change only after the port is reported, so it needs a wait of its own.
    for (int i = 0; i < 500 && endpoint() != expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(endpoint(), expected);
    EXPECT_THAT(app.read_data("connections.json"), testing::HasSubstr(expected)) << "and is saved";
}

}  // namespace
}  // namespace bw
