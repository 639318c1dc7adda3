/*
 * Runs the whisper commands against a whole app whose shell, child processes and graphics adapters
 * are fakes, then checks the JSON answers, the "whisper-status" events and what is left in files,
 * settings and the connection catalog. Each test builds its own app, so nothing carries over
 * between them. An installation is imitated by writing model and server files into the app's data
 * before the first command is called.
 */
#include "config/settings.h"
#include "domain/connection.h"
#include "fakes/fake_child_processes.h"
#include "fakes/fake_graphics_adapters.h"
#include "fakes/fake_shell.h"
#include "infrastructure/connections/connection_catalog.h"
#include "support/app/test_app.h"
#include "support/speech_server_stand_in.h"

namespace bw {
namespace {

TEST(SpeechCommands, AFreshInstallationReportsNothingInstalled) {
    TestApp app;
    EXPECT_EQ(app.ok("whisper_get_status"), Json::parse(R"({"installed": false, "model_variant": null,
        "model_filename": null, "server_running": false, "server_port": null, "downloading": false,
        "download_progress_bytes": 0, "download_total_bytes": 0, "server_binary_installed": false,
        "server_variant": null, "model_verified": null, "server_verified": null})"));
    EXPECT_EQ(app.ok("whisper_cancel_download"), nullptr);
    // The whole error is compared, so it must not name the variant that was asked for.
    for (const char* variant : {"Small", "large-v3", ""})
        EXPECT_EQ(app.call("whisper_download_model", {{"variant", variant}}).error(),
                  "Model download failed");
    EXPECT_TRUE(app.call("whisper_start_server").error().starts_with("Whisper server binary not found at"));
    EXPECT_TRUE(app.shell->emitted("whisper-status").empty());
}

TEST(SpeechCommands, TheGraphicsAdaptersThatTheSystemListsPickTheServerBuild) {
    TestApp app;
    // The NVIDIA card stands second, so the answer cannot come from taking the first adapter.
    app.graphics_adapters->listed = {"Intel(R) UHD Graphics 630", "NVIDIA GeForce RTX 3060"};
    EXPECT_EQ(app.ok("whisper_detect_gpu"),
              Json::parse(R"({"gpu_name": "NVIDIA GeForce RTX 3060", "recommended_variant": "cuda"})"));
    // The list is still filled, so a refusal has to win over it, and its text ends the error.
    app.graphics_adapters->refusal = "no answer";
    EXPECT_EQ(app.call("whisper_detect_gpu").error(), "GPU detection failed: no answer");
}

TEST(SpeechCommands, StoppingReportsTheStatus) {
    TestApp app;
    // Only the model file exists here. Stopping with no server running still succeeds and sends
    // exactly one status, which names that file.
    app.write_data("whisper-models/ggml-medium.bin", "model");
    EXPECT_EQ(app.ok("whisper_stop_server"), nullptr);
    const auto events = app.shell->emitted("whisper-status");
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0]["model_filename"], "ggml-medium.bin");
    EXPECT_EQ(events[0]["server_running"], false);
}

TEST(SpeechCommands, InstallingMakesOneConnectionToOurServerAndLeavesTheUsersOwn) {
    TestApp app;
    app.write_data("whisper-models/ggml-small.bin", "model");
    app.write_data("whisper-server/whisper-server", "program");
    app.write_data("whisper-server/variant.txt", "cpu");
    HealthyServer server(*app.child_processes);
    ASSERT_NE(server.port, 0);
    ConnectionDefinition remote;
    remote.display_name = "Office speech server";
    remote.provider_id = "localai";
    remote.model_id = "whisper-1";
    remote.endpoint_url = "http://10.0.0.5:8178/inference";
    // This entry shares the /inference path with the one that the install makes, so the two can't
    // be told apart by path alone.
    app.state().connection_catalog->lock()->connections().push_back(remote);

    // Asked for another variant over the installed one, the settings keep naming the one that runs.
    const auto first = app.ok("whisper_install_complete", {{"serverVariant", "cuda"}});
    EXPECT_EQ(app.state().settings->lock()->whisper_server_variant, "cpu");
    EXPECT_EQ(app.ok("whisper_get_status")["server_variant"], "cpu");
    // The second install names no variant and must answer the same JSON, id included. The server
    // that already runs is used again, which leaves one started process.
    const auto second = app.ok("whisper_install_complete", {{"serverVariant", nullptr}});
    EXPECT_EQ(first, second);
    EXPECT_EQ(app.child_processes->started.size(), 1U);

    // Takes a copy of the list, so the lock is free again after this statement.
    const auto connections = app.state().connection_catalog->lock()->connections();
    ASSERT_EQ(connections.size(), 2U);
    EXPECT_EQ(connections[0].endpoint_url, remote.endpoint_url);
    EXPECT_EQ(connections[1].connection_id, first["connection_id"].get<std::string>());
    EXPECT_EQ(connections[1].endpoint_url, fmt::format("http://127.0.0.1:{}/inference", server.port));
    EXPECT_EQ(app.state().settings->lock()->routing_defaults.default_stt_connection_id,
              first["connection_id"].get<std::string>());
    // The program in place was not replaced, so its label stays, and the settings say the same.
    EXPECT_EQ(app.read_data("whisper-server/variant.txt"), "cpu");
    EXPECT_EQ(app.ok("whisper_get_status")["server_variant"], "cpu");
    EXPECT_EQ(app.state().settings->lock()->whisper_server_variant, "cpu");

    EXPECT_EQ(app.ok("whisper_delete_model"), nullptr);
    const auto left = app.state().connection_catalog->lock()->connections();
    ASSERT_EQ(left.size(), 1U);
    EXPECT_EQ(left[0].display_name, "Office speech server");
    // The last event after a deletion carries null in place of a status object.
    EXPECT_EQ(app.shell->emitted("whisper-status").back(), nullptr);
    EXPECT_FALSE(app.ok("whisper_get_status")["installed"]);
}

}  // namespace
}  // namespace bw
