#include "base/crypto.h"
#include "base/file_io.h"
#include "config/settings.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_processes.h"
#include "fakes/fake_run_overlays.h"
#include "fakes/fake_shell.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/history/usage_record.h"
#include "support/app/test_app.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

#include <atomic>
#include <filesystem>

namespace bw {
namespace {

/// The whole core with a voice service on loopback that speaks "take N" for its Nth request.
class AudioGeneration : public testing::Test {
protected:
    AudioGeneration() {
        service.server().Post(R"(/v1/text-to-speech/(\w+))",
                              [this](const httplib::Request& request, httplib::Response& response) {
                                  const auto body = Json::parse(request.body);
                                  if (request.matches[1] != "ann" || body["text"] != "Good morning") {
                                      response.status = 400;
                                      return;
                                  }
                                  response.set_content(fmt::format("take {}", ++spoken), "audio/mpeg");
                              });
        service.start();
        app.write_data("connections.json", Json{{"connections",
                                                 {{{"connection_id", "e1"},
                                                   {"display_name", "Voices"},
                                                   {"provider_id", "elevenlabs"},
                                                   {"capabilities", {"tts", "sts"}},
                                                   {"model_id", ""},
                                                   {"default_for", {"tts"}}}}}}
                                               .dump());
        app.write_data("settings.json", R"({"routing_defaults": {"default_tts_connection_id": "e1"}})");
        app.state().overlays = overlays;
        // Stored files may point a cloud service only at https; a test points it here in memory.
        app.state().connection_catalog->lock()->connections().at(0).endpoint_url = service.url();
        app.ok("save_connection_secret", {{"connectionId", "e1"}, {"payload", {{"secret", "xi-secret"}}}});
    }

    void add_action(bool preview, std::string tag = "unused") {
        ActionDefinition action{
            .id = "speak", .mode = ActionMode::audio_generation, .name = "Speak", .enabled = true};
        AudioGenConfig config;
        config.voice_id = "ann";
        config.num_takes = 2;
        config.show_preview = preview;
        config.keep_unused = true;
        config.unused_tag = std::move(tag);
        config.auto_play = true;
        config.filename_template = "greeting";
        config.save_config =
            SaveFileConfig{.save_mode = SaveMode::auto_folder, .folder_path = to_text(folder.path())};
        action.audio_gen_config = config;
        app.state().action_catalog->lock()->actions().push_back(std::move(action));
    }

    Json speak() {
        return app.ok("execute_action", {{"actionId", "speak"}, {"request", {{"prompt", "Good morning"}}}});
    }

    std::vector<std::string> files() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(to_text(entry.path().filename()));
        std::ranges::sort(names);
        return names;
    }

    TestApp app;
    TempDir folder;
    LoopbackServer<> service;
    std::atomic<int> spoken = 0;
    std::shared_ptr<FakeRunOverlays> overlays = std::make_shared<FakeRunOverlays>();
};

TEST_F(AudioGeneration, PreviewTakesAreSavedOrDiscardedAsChosenAndNeverOverAFile) {
    add_action(true, "../old:");
    folder.write("greeting.mp3", "the user's own");
    EXPECT_EQ(speak()["result"], "");
    EXPECT_EQ(files(), std::vector<std::string>{"greeting.mp3"});
    EXPECT_EQ(overlays->shown(), std::vector<std::string>{"audio preview: 2 takes"});
    EXPECT_EQ(from_base64(app.ok("read_audio_preview_file", {{"takeIndex", 2}}).get<std::string>()),
              "take 2");
    EXPECT_EQ(app.call("read_audio_preview_file", {{"takeIndex", 7}}).error(), "Audio generation failed");

    EXPECT_EQ(app.ok("audio_preview_regenerate_take"), nullptr);
    const auto ready = app.shell->emitted("audio-preview-take-ready");
    ASSERT_EQ(ready.size(), 1U);
    EXPECT_EQ(ready[0]["take"]["index"], 3);

    const auto saved = app.ok("audio_preview_apply_selection", {{"discardIndices", {2}}});
    ASSERT_EQ(saved.size(), 2U);
    for (const auto& path : saved) EXPECT_EQ(to_path(path.get<std::string>()).parent_path(), folder.path());
    // The tag's separators cannot lead out of the folder, and the user's file is still there.
    EXPECT_EQ(files(), (std::vector<std::string>{".._old__greeting_2.mp3", "greeting.mp3", "greeting_1.mp3",
                                                 "greeting_3.mp3"}));
    EXPECT_EQ(folder.read("greeting.mp3"), "the user's own");
    EXPECT_EQ(folder.read("greeting_1.mp3"), "take 1");
    EXPECT_EQ(folder.read(".._old__greeting_2.mp3"), "take 2");
    EXPECT_EQ(folder.read("greeting_3.mp3"), "take 3");
    EXPECT_EQ(overlays->shown().back(), "audio preview: hide");
    EXPECT_EQ(app.call("read_audio_preview_file", {{"takeIndex", 1}}).error(), "Audio generation failed");
}

TEST_F(AudioGeneration, TakesSavedAtOnceAreRecordedAndTheFirstIsPlayedWithoutAShell) {
    add_action(false);
    const auto joined = speak()["result"].get<std::string>();
    const auto first = to_text(folder.path() / "greeting.mp3");
    EXPECT_EQ(joined, fmt::format("{}, {}", first, to_text(folder.path() / "greeting_1.mp3")));
    EXPECT_EQ(app.processes->requests(), std::vector<std::string>{"open " + first});
    const auto history = app.ok("get_history");
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history[0]["output_full"], joined);

    // Nothing to speak is refused before the service is asked.
    app.clipboard->copy_by_user({});
    EXPECT_EQ(app.call("execute_action", {{"actionId", "speak"}, {"request", Json::object()}}).error(),
              "No text to synthesize");
    EXPECT_EQ(spoken, 2);
}

TEST_F(AudioGeneration, EachTakeAndEachRegenerateCountsAgainstTheDailyLimit) {
    add_action(true);
    app.state().settings->lock()->safety.daily_api_call_limit = 3;
    EXPECT_EQ(speak()["result"], "");
    EXPECT_EQ(app.state().usage_record->lock()->counts().daily_api_calls, 2U);
    EXPECT_EQ(app.ok("audio_preview_regenerate_take"), nullptr);
    EXPECT_EQ(spoken, 3);

    // The limit is reached: the service is not asked again, and the preview says why.
    EXPECT_EQ(app.ok("audio_preview_regenerate_take"), nullptr);
    const auto errors = app.shell->emitted("audio-preview-error");
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0]["message"], "Daily API limit reached (3/3). Increase in Settings > Safety.");
    EXPECT_THAT(app.call("execute_action", {{"actionId", "speak"}, {"request", {{"prompt", "Good morning"}}}})
                    .error(),
                testing::HasSubstr("Daily API limit reached (3/3)"));
    EXPECT_EQ(spoken, 3);
    EXPECT_EQ(app.state().usage_record->lock()->counts().daily_api_calls, 3U);
}

}  // namespace
}  // namespace bw
