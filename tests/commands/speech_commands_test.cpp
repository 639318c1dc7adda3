#include "fakes/fake_shell.h"
#include "support/app/test_app.h"

namespace bw {
namespace {

TEST(SpeechCommands, AFreshInstallationReportsNothingInstalled) {
    TestApp app;
    EXPECT_EQ(app.ok("whisper_get_status"), Json::parse(R"({"installed": false, "model_variant": null,
        "model_filename": null, "server_running": false, "server_port": null, "downloading": false,
        "download_progress_bytes": 0, "download_total_bytes": 0, "server_binary_installed": false,
        "server_variant": null, "model_verified": null, "server_verified": null})"));
    EXPECT_EQ(app.ok("whisper_cancel_download"), nullptr);
    for (const char* variant : {"Small", "large-v3", ""})
        EXPECT_EQ(app.call("whisper_download_model", {{"variant", variant}}).error(),
                  "Model download failed");
    EXPECT_TRUE(app.call("whisper_start_server").error().starts_with("Whisper server binary not found at"));
    EXPECT_TRUE(app.shell->emitted("whisper-status").empty());
}

TEST(SpeechCommands, StoppingReportsTheStatus) {
    TestApp app;
    app.write_data("whisper-models/ggml-medium.bin", "model");
    EXPECT_EQ(app.ok("whisper_stop_server"), nullptr);
    const auto events = app.shell->emitted("whisper-status");
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0]["model_filename"], "ggml-medium.bin");
    EXPECT_EQ(events[0]["server_running"], false);
}

}  // namespace
}  // namespace bw
