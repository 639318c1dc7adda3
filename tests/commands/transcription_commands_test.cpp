/*
 * Sends recordings through the dictation commands to a speech service on loopback, and checks what
 * the service heard, what the clipboard and the user got, and what the history keeps. The
 * Dictation fixture notes each request in heard and answers from replies; both are guarded,
 * because the service answers on a thread other than the test's. A test queues its replies before
 * it transcribes, and reads the history with the newest entry first. The helpers above the fixture
 * build a WAV recording and read fields from its header. The last test checks the audio file
 * dialog without the fixture.
 */
#include "application/orchestration/chain.h"
#include "base/crypto.h"
#include "config/settings.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_shell.h"
#include "infrastructure/audio/wav.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "infrastructure/connections/connection_catalog.h"
#include "infrastructure/history/history_store.h"
#include "support/app/test_app.h"
#include "support/loopback_server.h"

#include <cmath>
#include <cstring>
#include <deque>

namespace bw {
namespace {

/// One second of a 440 Hz tone at 16 kHz, after `silence` quiet samples.
std::string recording(std::size_t silence = 0) {
    // Samples take two bytes each, and zero bytes are silence, so the quiet part is done by the
    // fill. recording(4000) makes 20000 samples, 40000 bytes of PCM.
    std::string pcm((silence + 16000) * 2, '\0');
    for (std::size_t i = 0; i < 16000; ++i) {
        const auto value =
            static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 2 * M_PI * 440 / 16000));
        // Copied bytewise, since a string's buffer promises no alignment for 16-bit values. The
        // bytes keep the machine's order, which has to be little-endian for WAV.
        std::memcpy(pcm.data() + 2 * (silence + i), &value, 2);
    }
    return pcm_to_wav(pcm, 16000);
}

// Reads a header field in the machine's byte order, which matches WAV on a little-endian one. The
// caller keeps offset + 4 within the bytes.
std::uint32_t u32_at(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

std::uint16_t u16_at(std::string_view bytes, std::size_t offset) {
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 2);
    return value;
}

Json reply(std::string_view text) {
    return Json{{"result", text}};
}

// One request as the service got it. The handler fills it by position, so the fields must stay in
// this order. A form field that was not sent reads as an empty string.
struct Heard {
    std::string audio;
    std::string model;
    std::string language;
};

/// The whole core with a speech service on loopback that answers with the replies it is given, in turn,
/// and a text connection that is the default for text runs.
class Dictation : public testing::Test {
protected:
    // The route is set before the service starts, and the service starts before connections.json
    // is written, because both endpoints come from its url. They end at /v1, so the app itself
    // adds /audio/transcriptions.
    Dictation() {
        service.server().Post("/v1/audio/transcriptions",
                              [this](const httplib::Request& request, httplib::Response& response) {
                                  heard.lock()->push_back({request.get_file_value("file").content,
                                                           request.get_file_value("model").content,
                                                           request.get_file_value("language").content});
                                  auto queue = replies.lock();
                                  // With the queue empty, a request hears "hello world". The text
                                  // is copied before pop_front destroys it, and the lock spans
                                  // both, so one reply serves one request.
                                  const std::string text = queue->empty() ? "hello world" : queue->front();
                                  if (!queue->empty()) queue->pop_front();
                                  response.set_content(Json{{"text", text}}.dump(), "application/json");
                              });
        service.start();
        app.write_data("connections.json", Json{{"connections",
                                                 {{{"connection_id", "s1"},
                                                   {"display_name", "Speech"},
                                                   {"provider_id", "localai"},
                                                   {"capabilities", {"stt"}},
                                                   {"model_id", "whisper-1"},
                                                   {"default_for", {"stt"}},
                                                   {"endpoint_url", service.url("/v1")}},
                                                  {{"connection_id", "c1"},
                                                   {"display_name", "Language"},
                                                   {"provider_id", "llamacpp"},
                                                   {"capabilities", {"llm"}},
                                                   {"model_id", "m"},
                                                   {"default_for", {"llm"}},
                                                   {"endpoint_url", service.url("/v1")}}}}}
                                               .dump());
        // With these counts a run makes at most three requests: one with the main model, its one
        // retry, and one with whisper-large, as zero fallback retries still leave the first
        // attempt.
        app.write_data("settings.json", R"({"routing_defaults": {"default_llm_connection_id": "c1",
            "default_stt_connection_id": "s1"}, "audio": {"stt_retry_count": 1,
            "stt_fallback_model": "whisper-large", "stt_fallback_retry_count": 0}})");
    }

    Result<Json> transcribe(const std::string& audio, const std::string& target = "clipboard",
                            const std::string& language = "") {
        return app.call("transcribe_audio", {{"audioData", to_base64(audio)},
                                             {"target", target},
                                             {"language", language},
                                             {"outputLanguage", ""},
                                             {"actionId", nullptr},
                                             {"fromHotkey", false},
                                             {"sttConnectionId", nullptr},
                                             {"isPromptbar", false}});
    }

    std::vector<HistoryEntry> history() { return app.state().history->lock()->recent(100); }

    TestApp app;
    LoopbackServer<> service;
    Guarded<std::vector<Heard>> heard{"Heard"};
    Guarded<std::deque<std::string>> replies{"Replies"};
};

TEST_F(Dictation, ARecordingReachesTheServiceAsItWasMadeAndIsRecordedUnderTheSpeechConnection) {
    const auto wav = recording(4000);
    EXPECT_EQ(transcribe(wav, "clipboard", "en").value(), reply("hello world"));

    const auto sent = heard.copy();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].audio, wav);
    // A plain WAV header holds the channel count at byte 22, the sample rate at 24 and the bits
    // per sample at 34.
    EXPECT_EQ(u16_at(sent[0].audio, 22), 1);  // mono
    EXPECT_EQ(u32_at(sent[0].audio, 24), 16000U);
    EXPECT_EQ(u16_at(sent[0].audio, 34), 16);
    EXPECT_EQ(sent[0].model, "whisper-1");
    EXPECT_EQ(sent[0].language, "en");
    EXPECT_EQ(app.clipboard->text(), "hello world");

    auto entries = history();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].action_name, "Microphone to Text");
    EXPECT_EQ(entries[0].connection_name, "Speech");
    EXPECT_EQ(entries[0].model_id, "whisper-1");
    EXPECT_EQ(entries[0].audio_base64, to_base64(wav));
    EXPECT_EQ(entries[0].rerun_stt_retry_count, 1U);

    // A rerun sends the stored recording with its leading silence trimmed, and counts itself.
    EXPECT_EQ(app.ok("rerun_audio_from_history", {{"entryId", entries[0].id}, {"audioMode", nullptr}}),
              reply("hello world"));
    ASSERT_EQ(heard.lock()->size(), 2U);
    // 3200 samples of two bytes go, 6400 bytes in all. Of the 4000 quiet ones 800 stay before the
    // tone, which is 50 ms at 16 kHz.
    EXPECT_EQ(heard.lock()->back().audio.size(), wav.size() - 3200 * 2);
    entries = history();
    ASSERT_EQ(entries.size(), 2U);
    // The count grows on the old entry, now at [1]; the rerun itself is the new entry at [0].
    EXPECT_EQ(entries[1].rerun_count, 1U);
    EXPECT_EQ(entries[0].connection_name, "Speech");
}

TEST_F(Dictation, AfterTheLocalSetupIsDeletedDictationRunsOnTheNextSpeechConnectionOrSaysNoneIsSetUp) {
    auto& state = app.state();
    {
        ConnectionDefinition local;
        local.connection_id = "local";
        local.display_name = "Local Whisper STT";
        local.provider_id = "localai";
        local.capabilities = {Capability::stt};
        local.model_id = "whisper-1";
        local.endpoint_url = "http://127.0.0.1:8183/inference";
        // The block ends before the command runs, because the command changes the same catalog and
        // needs its lock.
        const auto catalog = state.connection_catalog->lock();
        catalog->connections().insert(catalog->connections().begin(), local);
    }
    {
        const auto settings = state.settings->lock();
        settings->routing_defaults.default_stt_connection_id = "local";
        settings->promptbar_stt_connection_id = "local";
        settings->chat_stt_connection_id = "local";
    }
    std::string action_id;
    {
        const auto catalog = state.action_catalog->lock();
        ASSERT_FALSE(catalog->actions().empty());
        catalog->actions()[0].stt_connection_id = "local";
        action_id = catalog->actions()[0].id;
    }

    EXPECT_EQ(app.ok("whisper_delete_model"), nullptr);
    {
        const auto settings = state.settings->lock();
        // Only the default moves on to s1. The other three references are cleared, and do not take
        // s1 over.
        EXPECT_EQ(settings->routing_defaults.default_stt_connection_id, "s1");
        EXPECT_EQ(settings->promptbar_stt_connection_id, std::nullopt);
        EXPECT_EQ(settings->chat_stt_connection_id, std::nullopt);
    }
    EXPECT_EQ(find_action(state, action_id)->stt_connection_id, std::nullopt);
    EXPECT_EQ(transcribe(recording()).value(), reply("hello world"));
    EXPECT_EQ(heard.lock()->size(), 1U);

    EXPECT_EQ(app.ok("delete_connection", {{"connectionId", "s1"}}), "deleted");
    EXPECT_EQ(transcribe(recording()).error(), "No STT connection configured");
}

TEST_F(Dictation, RepliesThatAreNoTranscriptionAreRetriedOnAnotherFormThenWithTheFallbackModel) {
    *replies.lock() = {"", "Thanks for watching!", "the real words"};
    const auto wav = recording(4000);
    EXPECT_EQ(transcribe(wav, "text").value(), reply("the real words"));

    const auto sent = heard.copy();
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[0].model, "whisper-1");
    EXPECT_EQ(sent[1].model, "whisper-1");
    EXPECT_EQ(sent[2].model, "whisper-large");
    EXPECT_EQ(sent[0].audio, wav);
    EXPECT_LT(sent[1].audio.size(), wav.size());
    EXPECT_EQ(sent[2].audio, wav);
    // The target "text" only answers: nothing is delivered, but the run is recorded with its notice.
    EXPECT_FALSE(app.clipboard->text());
    EXPECT_EQ(history().at(0).stt_note,
              "Transcription succeeded: 1 retry(s) failed → fallback model attempt 1.");

    // Nothing usable at all is an empty success, with a warning to the user.
    *replies.lock() = {"", "", ""};
    // Three empty replies are needed for the three attempts: with fewer queued, the service would
    // say "hello world" and the run would have text.
    EXPECT_EQ(transcribe(wav, "text").value(), reply(""));
    const auto warnings = app.shell->emitted("action-error");
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back()["category"], "stt");
    EXPECT_TRUE(
        warnings.back()["message"].get<std::string>().starts_with("Provider returned no text despite 3"));
}

TEST_F(Dictation, AChainedDictationRecordsItsTranscriptUnderTheSpeechConnection) {
    {
        auto catalog = app.state().action_catalog->lock();
        auto& actions = catalog->actions();
        actions.push_back({.id = "dictate",
                           .mode = ActionMode::ai_transform,
                           .name = "Dictate",
                           .enabled = true,
                           .capability_requirements = {{.capability = Capability::stt}},
                           .chained_action_id = "dash"});
        actions.push_back(
            {.id = "dash",
             .mode = ActionMode::local_transform,
             .name = "Dash",
             .enabled = true,
             .local_transform_config = LocalTransformConfig{.pattern = " ", .replacement = "-"}});
    }
    EXPECT_EQ(app.ok("transcribe_audio", {{"audioData", to_base64(recording())},
                                          {"target", "text"},
                                          {"language", ""},
                                          {"outputLanguage", ""},
                                          {"actionId", "dictate"},
                                          {"fromHotkey", false},
                                          {"sttConnectionId", nullptr},
                                          {"isPromptbar", false}}),
              reply("hello-world"));
    const auto entries = history();
    // One dictation leaves two entries: the transcript as a chain step, and after it the result of
    // the chained action.
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[1].status, HistoryStatus::success_chain_step);
    EXPECT_EQ(entries[1].output_full, "hello world");
    EXPECT_EQ(entries[1].connection_name, "Speech") << "the transcript came from the speech service";
    EXPECT_EQ(entries[0].output_full, "hello-world");
}

TEST_F(Dictation, BadRequestsAreRefusedAndAFailedRunIsRecorded) {
    // The size in the last message is that of the decoded audio: 24 MiB and one byte is 25165825
    // bytes, shown as 24.0, while the base64 text would come to about 32.
    for (const auto& [language, target, audio, error] :
         {std::tuple{"EN", "clipboard", recording(), "Invalid language code format"},
          {"en-US", "clipboard", recording(), "Invalid language code format"},
          {"", "nowhere", recording(), "Invalid transcription target"},
          {"", "clipboard", std::string(999, 'x'), "Recording produced no audio"},
          {"", "clipboard", std::string((24u << 20) + 1, 'x'), "Audio data too large (24.0 MB, max 24 MB)"}})
        EXPECT_TRUE(transcribe(audio, target, language).error().starts_with(error)) << language << target;
    EXPECT_TRUE(heard.lock()->empty());
    const auto entries = history();
    // Five calls failed and two left entries, so a refusal is not always recorded. The newest
    // names the speech connection although no request reached it.
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].status, HistoryStatus::error);
    EXPECT_EQ(entries[0].connection_name, "Speech");

    // Both sources of a default go: the one in the settings and the mark on s1, which is first in
    // the file. s1 can still do stt, but that alone does not get it chosen.
    app.state().settings->lock()->routing_defaults.default_stt_connection_id.reset();
    app.state().connection_catalog->lock()->connections().front().default_for.clear();
    EXPECT_EQ(transcribe(recording()).error(), "No STT connection configured");
}

TEST_F(Dictation, ChatVoiceInputIsNotVoidedByAnEarlierCancellation) {
    // A recording that the user cancelled before leaves the flag set.
    app.state().processing_cancelled = true;
    // The flag is still set when the command starts, so text comes back only if this command does
    // not heed what was left there.
    EXPECT_EQ(app.ok("transcribe_chat_audio", {{"audioBase64", to_base64(recording())},
                                               {"language", nullptr},
                                               {"sttConnectionId", nullptr}}),
              "hello world");
    const auto entry = history().at(0);
    EXPECT_EQ(entry.action_id, "__chat_stt__");
    EXPECT_EQ(entry.connection_name, "Speech");
    // No connection was asked for, so none is stored for a rerun, though the entry does name the
    // one that served.
    EXPECT_FALSE(entry.rerun_stt_connection_id);

    // Eleven characters are not a multiple of four, and the final A leaves the spare bits zero, so
    // the missing padding is the only thing wrong.
    const auto unpadded = to_base64(recording()).substr(0, 10) + "A";
    EXPECT_TRUE(app.call("transcribe_chat_audio",
                         {{"audioBase64", unpadded}, {"language", nullptr}, {"sttConnectionId", nullptr}})
                    .error()
                    .starts_with("Invalid audio data: "));
}

TEST(PickAudioFile, OneFileIsChosenInItsOwnDialogAndACancelAnswersNull) {
    TestApp app;
    // The fake dialog has no answer set yet, which stands for a cancel: a success with null, not
    // an error.
    EXPECT_TRUE(app.ok("pick_audio_file").is_null());
    EXPECT_EQ(app.dialogs->asked(), "Select Audio File (Audio .wav .mp3 .ogg .flac)");
    app.dialogs->answer_with(Path("/music/take one.wav"));
    EXPECT_EQ(app.ok("pick_audio_file"), "/music/take one.wav");
}

}  // namespace
}  // namespace bw
