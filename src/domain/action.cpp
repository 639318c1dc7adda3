/*
 * Maps an action to and from JSON, and supplies the ids and timestamp texts that go with it. The
 * field table in json_fields ties each JSON key to a member and names the helpers above it as
 * hooks: readers and a writer for special formats, predicates for values to leave out, and
 * generators for missing values. Timestamps are written through action_timestamp_text, so stored
 * records and other callers get the same format.
 */
#include "domain/action.h"

#include "base/crypto.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace bw {
namespace {

namespace chrono = std::chrono;

JsonRead read_timestamp(const Json& json, WallTime& time) {
    constexpr auto expected = "an RFC 3339 formatted date and time string";
    // The type is checked first because get_ref throws on a value that is not a string. On either
    // failure the target time is left as it was.
    if (!json.is_string()) return json_detail::invalid_type(json, expected);
    const auto parsed = parse_rfc3339(json.get_ref<const std::string&>());
    if (!parsed) return json_detail::error(fmt::format("invalid value: string, expected {}", expected));
    time = *parsed;
    return {};
}

void write_timestamp(const WallTime& time, Json& json) {
    json_detail::write(action_timestamp_text(time), json);
}

/// Older files and pages wrote other names here; they all mean the default.
JsonRead read_overlay_mode(const Json& json, ResultOverlayMode& mode) {
    std::string name;
    // A failed read returns here, before the mode is touched; only text that was read but not
    // recognized falls back to the default.
    TRY(json_detail::read(json, name));
    // An unrecognized name such as "never" becomes button without an error. As the field table
    // omits button, the old name is gone from the record once it is written again.
    mode = name == "always"        ? ResultOverlayMode::always
           : name == "hotkey_only" ? ResultOverlayMode::hotkey_only
                                   : ResultOverlayMode::button;
    return {};
}

WallTime now() {
    return chrono::system_clock::now();
}

// Builds a predicate for one fixed value, with the parameter type taken from that value, so that
// omit_if can be given is<PasteTriggerMode::immediate> without a separate function for each enum.
template <auto value>
bool is(const decltype(value)& member) {
    return member == value;
}

}  // namespace

std::string new_action_id() {
    return new_uuid();
}

std::string action_timestamp_text(WallTime time) {
    // Rounding down, not toward zero, keeps the remainder between 0 and 999,999,999 even before
    // 1970: a quarter second before the epoch floors to -1 s and leaves 750,000,000 ns.
    const auto seconds = chrono::floor<chrono::seconds>(time);
    const auto nanos = chrono::duration_cast<chrono::nanoseconds>(time - seconds).count();
    const auto whole = format_utc(time, "%Y-%m-%dT%H:%M:%S");
    // The tests run from coarse to fine, since a multiple of a million is also a multiple of a
    // thousand. 250,000,000 ns gives ".250", while 250,400,000 ns fails the millisecond test and
    // gives ".250400". With the order reversed, whole milliseconds would get six digits. Zero
    // padding keeps the place value: 5,000,000 ns is ".005", not ".5".
    if (nanos == 0) return whole + "Z";
    if (nanos % 1'000'000 == 0) return fmt::format("{}.{:03}Z", whole, nanos / 1'000'000);
    if (nanos % 1'000 == 0) return fmt::format("{}.{:06}Z", whole, nanos / 1'000);
    return fmt::format("{}.{:09}Z", whole, nanos);
}

Fields<ActionDefinition> json_fields(Tag<ActionDefinition>) {
    using A = ActionDefinition;
    // A member without a row here is neither loaded nor saved. Only kind, mode, name and
    // description must be present; a missing id or timestamp is generated during the read. Each
    // value named in omit_if equals that member's initializer in ActionDefinition, so leaving it
    // out loses nothing. Change one of those defaults and its predicate together, or records
    // written without the key will read back with a different meaning.
    return {"ActionDefinition",
            field("id", &A::id).when_missing_from(new_action_id),
            field("kind", &A::kind).required(),
            field("mode", &A::mode).required(),
            field("name", &A::name).required(),
            field("description", &A::description).required(),
            field("enabled", &A::enabled),
            field("sequence", &A::sequence),
            field("hidden", &A::hidden),
            field("direct_hotkey", &A::direct_hotkey).omit_empty(),
            field("direct_hotkey_double_tap", &A::direct_hotkey_double_tap),
            field("mouse_trigger", &A::mouse_trigger).omit_empty(),
            field("hotkey_execution_mode", &A::hotkey_execution_mode),
            field("panel_quick_key", &A::panel_quick_key).omit_empty(),
            field("auto_copy_before", &A::auto_copy_before),
            field("auto_enter", &A::auto_enter),
            field("clipboard_auto_clear_seconds", &A::clipboard_auto_clear_seconds).omit_empty(),
            field("paste_trigger_mode", &A::paste_trigger_mode).omit_if(is<PasteTriggerMode::immediate>),
            field("capability_requirements", &A::capability_requirements),
            field("prompt_text", &A::prompt_text).omit_empty(),
            field("prompt_type", &A::prompt_type).omit_empty(),
            field("llm_connection_id", &A::llm_connection_id).omit_empty(),
            field("stt_connection_id", &A::stt_connection_id).omit_empty(),
            field("vision_connection_id", &A::vision_connection_id).omit_empty(),
            field("local_transform_config", &A::local_transform_config).omit_empty(),
            field("save_file_config", &A::save_file_config).omit_empty(),
            field("stt_config", &A::stt_config).omit_empty(),
            field("audio_gen_config", &A::audio_gen_config).omit_empty(),
            field("audio_mode", &A::audio_mode).omit_empty(),
            field("audio_gen_connection_id", &A::audio_gen_connection_id).omit_empty(),
            field("chained_action_id", &A::chained_action_id).omit_empty(),
            field("auto_enable_on_first_llm", &A::auto_enable_on_first_llm),
            field("auto_enable_on_first_stt", &A::auto_enable_on_first_stt),
            field("auto_enable_on_first_tts", &A::auto_enable_on_first_tts),
            field("auto_enable_on_first_sts", &A::auto_enable_on_first_sts),
            field("overlay_mode", &A::overlay_mode)
                .read_with(read_overlay_mode)
                .omit_if(is<ResultOverlayMode::button>),
            field("overlay_position", &A::overlay_position),
            field("overlay_duration_secs", &A::overlay_duration_secs),
            field("overlay_display_type", &A::overlay_display_type).omit_if(is<OverlayDisplayType::popup>),
            field("overlay_timer_style", &A::overlay_timer_style).omit_if(is<OverlayTimerStyle::countdown>),
            field("clipboard_mode", &A::clipboard_mode).read_only(),
            field("is_promptbar_execution", &A::is_promptbar_execution).read_only(),
            field("created_at", &A::created_at)
                .read_with(read_timestamp)
                .write_with(write_timestamp)
                .when_missing_from(now),
            field("updated_at", &A::updated_at)
                .read_with(read_timestamp)
                .write_with(write_timestamp)
                .when_missing_from(now)};
}

}  // namespace bw
