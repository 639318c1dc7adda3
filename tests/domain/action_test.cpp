/*
 * Checks how action records and their settings pass between JSON and C++ types. Most tests start
 * from one small valid record, lay changes over it, read the result and look at the record or at
 * the error text. Others write a record back and compare key order, exact text or the record read
 * again. Together they fix which keys are required, what a missing key turns into, which odd
 * values are tolerated and which refuse the whole record. The tests share only constant input, so
 * they can run in any order.
 */
#include "domain/action.h"

#include "support/checks.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Holds just the four keys a read insists on, so whatever else a record read from it contains is a
// default. The empty description shows that a required key must be present but may be empty.
const Json minimal = {{"kind", "user"}, {"mode", "ai_transform"}, {"name", "N"}, {"description", ""}};

// The action is taken by value, so `minimal` itself stays unchanged between rows. `update`
// replaces top-level keys whole: a nested object in `changes` takes the place of the old one and
// is not merged into it.
Json with(Json action, const Json& changes) {
    action.update(changes);
    return action;
}

Result<ActionDefinition> read(const Json& json) {
    return from_json_value<ActionDefinition>(json);
}

// Lists the keys in the order the object yields them, so that ElementsAre can check order as well
// as presence.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

TEST(ActionRecord, AMinimalActionTakesItsDefaultsAndWritesOnlyWhatItMust) {
    // Taken before the read, because the read fills a missing `created_at` from the clock and the
    // result must not be earlier than this moment.
    const auto before = std::chrono::system_clock::now();
    const auto action = read(minimal);
    ASSERT_OK(action);
    EXPECT_EQ(action->id.size(), 36U);
    // Reading the same input twice must give two ids, which shows that a missing id is made anew
    // on each read and is not a fixed default.
    EXPECT_NE(action->id, read(minimal)->id);
    EXPECT_GE(action->created_at, before);
    EXPECT_EQ(action->overlay_duration_secs, 5U);

    // The match is exact, so a field that starts to be written by default fails here until it is
    // listed. Optional members without a value, such as `direct_hotkey`, `overlay_mode` and
    // `stt_config`, leave no key at all, not even a null.
    EXPECT_THAT(
        keys_of(to_json_value(*action)),
        ElementsAre("id", "kind", "mode", "name", "description", "enabled", "sequence", "hidden",
                    "direct_hotkey_double_tap", "hotkey_execution_mode", "auto_copy_before", "auto_enter",
                    "capability_requirements", "auto_enable_on_first_llm", "auto_enable_on_first_stt",
                    "auto_enable_on_first_tts", "auto_enable_on_first_sts", "overlay_position",
                    "overlay_duration_secs", "created_at", "updated_at"));
}

TEST(ActionRecord, TheRequiredFieldsAreNamedInOrderWhenMissing) {
    // Each object row supplies one more required key than the row before, so the error has to move
    // on to the next one. The last row uses the array form, where the id comes first: its four
    // items reach as far as the name, and the description is reported. The first row spells out
    // std::pair because the list takes its element type from it.
    for (auto [json, missing] :
         {std::pair{Json::object(), "kind"},
          {Json{{"kind", "user"}}, "mode"},
          {Json{{"kind", "user"}, {"mode", "ai_transform"}}, "name"},
          {Json{{"kind", "user"}, {"mode", "ai_transform"}, {"name", "N"}}, "description"},
          {Json::array({"an-id", "user", "ai_transform", "N"}), "description"}})
        EXPECT_THAT(error_of(read(json)), HasSubstr(fmt::format("missing field `{}`", missing))) << json;
    // Five items are enough in the array form; the positions after them take their defaults. The
    // mode is the third item.
    const auto positional = read(Json::array({"an-id", "custom", "save_to_file", "N", "D"}));
    ASSERT_OK(positional);
    EXPECT_EQ(positional->mode, ActionMode::save_to_file);
}

TEST(ActionRecord, ValuesAreReadStrictlyExceptTheOverlayMode) {
    // Each row changes one key of a valid record, so that key alone decides the outcome. Null is
    // accepted for the optional `direct_hotkey` but not for `enabled`, whose default applies only
    // when the key is absent. The overlay mode tolerates an unknown name but not a number. The
    // execution mode may be an object with the variant as its key, provided the value is null. The
    // sequence is signed while the duration is not, and unknown keys are skipped.
    for (const auto& [changes, readable] :
         {std::pair{Json{{"hotkey_execution_mode", {{"clipboard", nullptr}}}}, true},
          {Json{{"hotkey_execution_mode", {{"clipboard", 1}}}}, false},
          {Json{{"hotkey_execution_mode", Json::object()}}, false},
          {Json{{"hotkey_execution_mode", "Paste"}}, false},
          {Json{{"overlay_mode", "whatever"}}, true},
          {Json{{"overlay_mode", 3}}, false},
          {Json{{"direct_hotkey", nullptr}}, true},
          {Json{{"enabled", nullptr}}, false},
          {Json{{"sequence", -3}}, true},
          {Json{{"overlay_duration_secs", -1}}, false},
          {Json{{"audio_mode", "dictate"}}, false},
          {Json{{"capability_requirements", nullptr}}, false},
          {Json{{"created_at", 1700000000}}, false},
          {Json{{"an_unknown_key", {1, 2}}}, true}})
        EXPECT_EQ(read(with(minimal, changes)).has_value(), readable) << changes;
}

TEST(ActionRecord, ARepeatedKeyInStoredTextIsRefused) {
    // This has to go through text: a Json object holds each key once, so the repetition would be
    // gone before the record reader saw it.
    EXPECT_THAT(error_of(from_json_text<ActionDefinition>(
                    R"({"kind":"user","mode":"ai_transform","name":"a","name":"b","description":""})")),
                HasSubstr("duplicate field `name`"));
}

TEST(ActionRecord, EverySetFieldSurvivesAWriteAndARead) {
    auto action = *read(minimal);
    action.direct_hotkey = "<ctrl>+<alt>+x";
    action.paste_trigger_mode = PasteTriggerMode::wait_for_enter;
    action.overlay_mode = ResultOverlayMode::always;
    action.overlay_display_type = OverlayDisplayType::chat;
    action.overlay_timer_style = OverlayTimerStyle::bar;
    // Zero differs from the default of 5, so a reader that took zero for "not set" would fail the
    // comparison at the end.
    action.overlay_duration_secs = 0;
    action.sequence = -3;
    // The same requirement twice must come back twice, since the list is not reduced to distinct
    // entries.
    action.capability_requirements = {{Capability::tts, 1}, {Capability::tts, 1}};
    action.local_transform_config = LocalTransformConfig{LocalTransformType::markdown, "", ""};
    action.save_file_config = SaveFileConfig{.save_mode = SaveMode::auto_folder, .folder_path = "/tmp"};
    // The empty language list must stay empty and not turn into the default list, which is
    // reserved for a missing key.
    action.stt_config = SttConfig{.stt_languages = {}, .sample_rate = 16000};
    // The voice settings are present but have nothing set, and are written as `{}`. Leaving them
    // out would read back as no voice settings at all, which is a different record.
    action.audio_gen_config = AudioGenConfig{.voice_settings = TtsVoiceSettings{}, .sfx_duration_seconds = 3};
    action.audio_mode = AudioMode::instruct;
    // Given with an offset but written in UTC: 09:15:30.25 at +01:00 becomes 08:15:30.250Z.
    action.created_at = *parse_rfc3339("2026-03-01T09:15:30.25+01:00");
    action.clipboard_mode = ClipboardMode::exclude;

    const auto text = to_json_text(action, JsonStyle::pretty);
    EXPECT_THAT(text, HasSubstr(R"("created_at": "2026-03-01T08:15:30.250Z")"));
    EXPECT_THAT(text, HasSubstr(R"("voice_settings": {})"));
    EXPECT_THAT(text, Not(HasSubstr("clipboard_mode")));

    // The clipboard mode is the one field set here that is not written, so the record read back
    // has `include` where the original had `exclude`. The rest must compare equal.
    auto expected = action;
    expected.clipboard_mode = ClipboardMode::include;
    EXPECT_EQ(from_json_text<ActionDefinition>(text), expected);
}

TEST(ActionRecord, TimeStampsKeepTheFewestFractionDigitsThatHoldThem) {
    // Fractions are written in groups of three digits, and a whole second gets none: .1 becomes
    // .100, .000123 needs six digits and .123456789 needs nine. The first row also shows the
    // change to UTC.
    for (auto [stored, written] : {std::pair{"2026-03-01T09:15:30+01:00", "2026-03-01T08:15:30Z"},
                                   {"2026-03-01T08:15:30.1Z", "2026-03-01T08:15:30.100Z"},
                                   {"2026-03-01T08:15:30.000123Z", "2026-03-01T08:15:30.000123Z"},
                                   {"2026-03-01T08:15:30.123456789Z", "2026-03-01T08:15:30.123456789Z"}})
        EXPECT_EQ(action_timestamp_text(parse_rfc3339(stored).value()), written) << stored;
}

TEST(ActionSettings, EmptyObjectsReadAsTheDefaults) {
    const auto stt = from_json_value<SttConfig>(Json::object());
    ASSERT_OK(stt);
    EXPECT_EQ(stt->stt_languages, default_stt_languages());
    EXPECT_THAT(keys_of(to_json_value(*stt)),
                ElementsAre("stt_languages", "selected_input_language", "stt_output_language"));
    // An explicit empty list is kept, unlike the missing key above, which brings in the default
    // languages.
    EXPECT_TRUE(from_json_value<SttConfig>(Json{{"stt_languages", Json::array()}})->stt_languages.empty());

    const auto audio = from_json_value<AudioGenConfig>(Json::object());
    ASSERT_OK(audio);
    EXPECT_EQ(*audio, AudioGenConfig{});
    EXPECT_EQ(to_json_value(*audio).size(), 13U);
    // One item is enough in the array form, because the positions after it have defaults.
    EXPECT_EQ(from_json_value<AudioGenConfig>(Json::array({"sound_effects"}))->generation_type,
              AudioGenerationType::sound_effects);

    // A null folder path counts as not set, so it is accepted here and its key is absent when the
    // record is written again.
    const auto save =
        from_json_value<SaveFileConfig>(Json{{"save_mode", "auto_folder"}, {"folder_path", nullptr}});
    ASSERT_OK(save);
    EXPECT_THAT(keys_of(to_json_value(*save)),
                ElementsAre("save_mode", "filename_template", "filename_text_max_chars"));
}

TEST(ActionSettings, BadValuesInSubRecordsAreRefused) {
    // Each action is valid apart from one sub-record, and a fault there refuses the whole action.
    // The rows cover null for a field that has a default, names in the wrong case, a fraction or a
    // negative number for a count, a missing save mode, a transform with too few members and text
    // in place of an object. 2147483648 is one more than a signed 32-bit integer can hold.
    for (const auto& action :
         {with(minimal, {{"audio_gen_config", {{"show_preview", nullptr}}}}),
          with(minimal, {{"audio_gen_config", {{"generation_type", "Text_To_Speech"}}}}),
          with(minimal, {{"audio_gen_config", {{"num_takes", 2.5}}}}),
          with(minimal, {{"audio_gen_config", {{"filename_text_max_chars", -3}}}}),
          with(minimal, {{"save_file_config", {{"filename_template", "x"}}}}),
          with(minimal, {{"save_file_config", {{"save_mode", "Dialog"}}}}),
          with(minimal, {{"local_transform_config", {{"type", "regex"}, {"replacement", ""}}}}),
          with(minimal, {{"local_transform_config", Json::array({"regex", ""})}}),
          with(minimal, {{"capability_requirements", {{{"capability", "LLM"}}}}}),
          with(minimal,
               {{"capability_requirements", {{{"capability", "llm"}, {"min_sequence", 2147483648}}}}}),
          with(minimal, {{"stt_config", "en"}})})
        EXPECT_FALSE(read(action)) << action;

    // The counterpart to the refusals: a null sub-record reads as absent, a requirement may be
    // given as an array, and one without `min_sequence` gets 0. The order of the requirements is
    // kept.
    const auto accepted = read(
        with(minimal, {{"stt_config", nullptr},
                       {"capability_requirements", {Json::array({"tts", 1}), {{"capability", "llm"}}}}}));
    ASSERT_OK(accepted);
    EXPECT_FALSE(accepted->stt_config);
    EXPECT_THAT(accepted->capability_requirements, ElementsAre(CapabilityRequirement{Capability::tts, 1},
                                                               CapabilityRequirement{Capability::llm, 0}));
}

}  // namespace
}  // namespace bw
