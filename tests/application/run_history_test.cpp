/*
 * Runs and clipboard captures go into one history store, and the tests read it back as JSON
 * through the get_history command, so both storing and listing are covered. The fixture's run()
 * takes the same path as a finished action, while capture() pushes a clipboard entry straight into
 * the store. Both share one TestApp, whose fake clock dates the entries and whose fake shell keeps
 * the emitted events. Settings decide how many entries stay and which of them are listed.
 */
#include "application/pipeline/run_history.h"

#include "base/text.h"
#include "config/settings.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_shell.h"
#include "support/app/test_app.h"

namespace bw {
namespace {

class RunHistoryTest : public testing::Test {
protected:
    // The bound must be in the settings file before a test body first uses the state. Three is
    // small enough for a test to push an entry out with four runs.
    void SetUp() override { app.write_data("settings.json", R"({"history": {"max_entries": 3}})"); }

    void run(std::string input, std::string output = "result") {
        ActionHistoryRecord record;
        record.action.id = "fix";
        record.action.name = "Fix grammar";
        record.input = std::move(input);
        record.output = std::move(output);
        record_action_history(app.state(), std::move(record));
    }

    // The text goes in as the entry's output, and the fake clock gives its time, so advancing the
    // clock afterwards makes the capture older.
    void capture(std::string text) {
        auto entry = new_history_entry(*app.clock, "", text, 50'000);
        entry.entry_type = HistoryEntryType::clipboard;
        app.state().history->lock()->push(std::move(entry));
    }

    Json history() { return app.ok("get_history"); }
    // Changes the setting in memory without going through patch_settings, so stored entries
    // survive the switch. A key other than "enabled" selects the clipboard switch.
    void set_history(std::string_view key, bool on) {
        app.state().settings->lock()->history.*
            (key == "enabled" ? &HistoryConfig::enabled : &HistoryConfig::clipboard_history_enabled) = on;
    }

    TestApp app;
};

TEST_F(RunHistoryTest, ARunIsListedNewestFirstWithinTheBoundAndAnnounced) {
    ActionHistoryRecord record;
    record.action.id = "fix";
    record.action.name = "Fix grammar";
    record.action.llm_connection_id = "conn-1";
    record.input = "in";
    record.output = "out";
    record.duration = 1.5;
    record.usage = TokenUsage{3, 4, 7};
    record_action_history(app.state(), std::move(record));

    // The newest entry comes first, so index 0 is the run just recorded.
    const auto entry = history().at(0);
    EXPECT_EQ(entry["action_name"], "Fix grammar");
    EXPECT_EQ(entry["model_id"], "conn-1");
    EXPECT_EQ(entry["entry_type"], "");
    EXPECT_EQ(entry["status"], "success");
    EXPECT_EQ(entry["total_tokens"], 7);
    EXPECT_EQ(entry["timestamp"], 1'800'000'000.0);
    // Values the run does not have are left out of the JSON; a null member would still make
    // contains() true.
    EXPECT_FALSE(entry.contains("connection_name") || entry.contains("image_base64") ||
                 entry.contains("chain_id"));
    EXPECT_EQ(app.shell->emitted("history-changed"), std::vector<Json>{""});

    // With the first run these make four, one over the bound of three. The run with input "in"
    // falls out and four, three, two remain, in that order.
    for (const auto* input : {"two", "three", "four"}) run(input);
    const auto listed = history();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0]["input_full"], "four");
    EXPECT_EQ(listed[2]["input_full"], "two");
    // A run whose action names no connection is listed with "local" as its model.
    EXPECT_EQ(listed[0]["model_id"], "local");
}

TEST_F(RunHistoryTest, ARunReplacesTheRecentCaptureOfItsOwnInput) {
    // A capture 10 s old gives way to the run that used it, but one 31 s old stays beside it. An
    // input one character shorter than the capture is no match, and an empty input matches
    // nothing.
    const struct {
        const char* captured;
        std::chrono::seconds age;
        const char* input;
        bool replaced;
    } cases[] = {
        {"the selected text", 10s, "the selected text", true},
        {"the selected text", 31s, "the selected text", false},
        {"the selected text", 10s, "the selected tex", false},
        {"the selected text", 10s, "", false},
    };
    for (const auto& [captured, age, input, replaced] : cases) {
        // Start each case with an empty store, or entries of the case before would be counted too.
        app.state().history->lock()->clear();
        capture(captured);
        app.clock->advance(age);
        run(input);
        EXPECT_EQ(history().size(), replaced ? 1u : 2u) << input << " after " << age.count() << " s";
    }

    // A capture that kept only its preview matches an input that begins with it.
    app.state().history->lock()->clear();
    auto entry = new_history_entry(*app.clock, "", "long text", 50'000);
    entry.entry_type = HistoryEntryType::clipboard;
    // The captured text is held on the output side, so this leaves "long text" in the preview
    // alone.
    entry.output_full.clear();
    app.state().history->lock()->push(std::move(entry));
    run("long text, and more");
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(RunHistoryTest, NothingIsRecordedOrListedWhileTheHistoryIsOff) {
    run("kept");
    set_history("enabled", false);
    run("dropped");
    // Listing gives an empty array while the history is off, but the stored entry is still there
    // and shows again below.
    EXPECT_EQ(history(), Json::array());
    // The one event comes from "kept"; the dropped run announces nothing.
    EXPECT_EQ(app.shell->emitted("history-changed").size(), 1u);
    set_history("enabled", true);
    EXPECT_EQ(history().size(), 1u);
    set_history("enabled", false);
    // Unlike set_history, the command sees the change from off to on and clears the store.
    app.ok("patch_settings", {{"patch", {{"history", {{"enabled", true}}}}}});
    EXPECT_EQ(history(), Json::array()) << "switching the history on again empties it";
    run("kept");

    // The capture is in the store before the switch goes off, so it is the listing that leaves
    // clipboard entries out.
    capture("copied");
    set_history("clipboard_history_enabled", false);
    EXPECT_EQ(history().size(), 1u);
    EXPECT_EQ(history()[0]["input_full"], "kept");
}

TEST_F(RunHistoryTest, InputsAreRedactedBeforeTheyAreCut) {
    // The key straddles the 400th char, so a cut before redaction would leave its first half in the preview.
    const std::string key = "sk-abcdefghijklmnopqrstuvwxyz0123456789";
    // The 380 x and the é make 381 characters and [REDACTED] brings them to 391, leaving room for
    // nine more. The é takes two bytes in UTF-8, so a limit counted in bytes would not give 400
    // characters.
    run(std::string(380, 'x') + "é" + key + " and a longer tail");
    const auto entry = history().at(0);
    const std::string preview = entry["input_preview"];
    EXPECT_EQ(preview.find("sk-abc"), std::string::npos) << preview;
    EXPECT_THAT(preview, testing::HasSubstr("[REDACTED]"));
    EXPECT_EQ(char_count(preview), 400u);
    // The full input is redacted as well, but keeps its tail.
    EXPECT_THAT(std::string(entry["input_full"]), testing::EndsWith("[REDACTED] and a longer tail"));
}

TEST_F(RunHistoryTest, MediaOverTheLimitIsDroppedWithANote) {
    // The limit itself is still allowed; one byte more is not. Both sizes round to 32.0 MB, which
    // is why the note shows the same figure twice.
    for (const auto size : {max_history_media, max_history_media + 1}) {
        auto entry = new_history_entry(*app.clock, "", "", 10);
        // The image is added after the entry is built, so the limit has to be applied by the
        // store.
        entry.image_base64 = std::string(size, 'A');
        app.state().history->lock()->push(std::move(entry));
        const auto stored = app.state().history->lock()->recent(1).at(0);
        EXPECT_EQ(stored.image_base64.has_value(), size == max_history_media);
        EXPECT_EQ(stored.media_skipped_reason.value_or(""),
                  size == max_history_media
                      ? ""
                      : "Audio/image not stored (32.0 MB). Max: 32.0 MB. Rerun unavailable.");
    }
}

TEST_F(RunHistoryTest, ATranscriptionKeepsWhatARerunNeeds) {
    TranscriptionRerunInfo info;
    info.rerun_stt_connection_id = "stt-1";
    info.rerun_stt_languages = std::vector<SttLanguage>{{"de", "German"}};
    info.rerun_stt_retry_count = 2;
    info.audio_base64 = "UklGRg==";
    info.audio_mode = AudioMode::instruct;
    // The spoken text is the output and there is no input. Redaction covers inputs, so the
    // key-like text stays in the output.
    record_transcription_history(app.state(), "dictate", "Dictation",
                                 "my key is sk-abcdefghijklmnopqrstuvwxyz", 3.0, HistoryStatus::success,
                                 TokenUsage{1, 2, 3}, info);
    const auto entry = history().at(0);
    EXPECT_EQ(entry["output_full"], "my key is sk-abcdefghijklmnopqrstuvwxyz")
        << "what was said is kept as said";
    EXPECT_EQ(entry["input_full"], "");
    // The speech connection is kept with the rerun details and does not appear as the model.
    EXPECT_EQ(entry["model_id"], "");
    EXPECT_EQ(entry["audio_mode"], "instruct");
    EXPECT_EQ(entry["rerun_stt_languages"], Json::parse(R"([{"code": "de", "name": "German"}])"));
    EXPECT_EQ(entry["rerun_stt_retry_count"], 2);
    EXPECT_EQ(entry["audio_base64"], "UklGRg==");

    // The count is raised on the stored entry found by its id; no new entry is added for it.
    app.state().history->lock()->increment_rerun_count(entry["id"].get<std::string>());
    EXPECT_EQ(history().at(0)["rerun_count"], 1);
}

TEST_F(RunHistoryTest, AConnectionThatIsNotThereGivesNoDetails) {
    // An unknown id and a missing id both give empty details instead of an error.
    const auto info = resolve_default_connection_info(app.state(), std::string("nowhere"));
    EXPECT_FALSE(info.connection_name || info.model_id || info.is_local);
    EXPECT_FALSE(resolve_connection_info(app.state(), std::nullopt).model_id);
}

}  // namespace
}  // namespace bw
