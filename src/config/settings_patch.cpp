#include "base/text.h"
#include "config/settings.h"
#include "domain/hotkey.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace bw {
namespace {

/// Changed through commands of their own, or never.
constexpr std::array<std::string_view, 4> refused_keys{"curated_stt_languages", "prompt_library",
                                                       "routing_defaults", "schema_version"};

/// The records whose keys a patch may name, by their place in the settings.
const RecordTable* table_at(std::string_view path) {
    static const std::array<std::pair<std::string_view, const RecordTable*>, 9> tables{{
        {"", &record_table<SettingsSchema>()},
        {"app", &record_table<AppConfig>()},
        {"actions", &record_table<ActionsConfig>()},
        {"actions.main_trigger", &record_table<MainTriggerConfig>()},
        {"history", &record_table<HistoryConfig>()},
        {"privacy", &record_table<PrivacyConfig>()},
        {"audio", &record_table<AudioConfig>()},
        {"logging", &record_table<LoggingConfig>()},
        {"safety", &record_table<SafetyConfig>()},
    }};
    const auto found =
        std::ranges::find(tables, path, &std::pair<std::string_view, const RecordTable*>::first);
    return found == tables.end() ? nullptr : found->second;
}

bool is_readable_key(const RecordTable& table, std::string_view key) {
    return std::ranges::any_of(table.rows, [&](const FieldRow& row) {
        return row.read && (row.key == key || (!row.alias.empty() && row.alias == key));
    });
}

/// A key that names no setting would be dropped without a word, and the caller would take it for saved.
void collect_unknown(const Json& patch, const std::string& path, std::vector<std::string>& unknown) {
    const RecordTable* const table = table_at(path);
    if (!table || !patch.is_object()) return;
    for (const auto& [key, value] : patch.items()) {
        const auto key_path = path.empty() ? key : fmt::format("{}.{}", path, key);
        if (is_readable_key(*table, key))
            collect_unknown(value, key_path, unknown);
        else
            unknown.push_back(key_path);
    }
}

/// Sections are merged member by member; any other value replaces the current one.
void merge(Json& current, const Json& patch) {
    for (const auto& [key, value] : patch.items()) {
        Json& target = current[key];
        if (target.is_object() && value.is_object())
            for (const auto& [member, member_value] : value.items()) target[member] = member_value;
        else
            target = value;
    }
}

}  // namespace

Result<> apply_settings_patch(SettingsSchema& settings, const Json& patch) {
    if (!patch.is_object()) return fail("Patch must be a JSON object");
    const Json sorted = with_sorted_keys(patch);

    std::vector<std::string> refused;
    for (const auto& [key, value] : sorted.items())
        if (std::ranges::find(refused_keys, key) != refused_keys.end()) refused.push_back(key);
    if (!refused.empty())
        return fail("Cannot patch fields via settings: {}. Use dedicated endpoints.", join(refused, ", "));

    std::vector<std::string> unknown;
    collect_unknown(sorted, "", unknown);
    if (!unknown.empty()) return fail("Cannot patch unknown settings: {}.", join(unknown, ", "));

    Json merged = settings_to_value(settings);
    merge(merged, sorted);
    auto patched = settings_from_value(merged);
    if (!patched) return fail("Validation failed: {}", patched.error());

    // A hotkey that cannot be read would bind its bare key; the one in force stays.
    const std::pair<const char*, std::optional<std::string>> hotkeys[] = {
        {"actions", patched->actions.main_trigger.hotkey},
        {"chat_hotkey", patched->chat_hotkey},
        {"repaste_hotkey", patched->repaste_hotkey},
        {"prompt_library_hotkey", patched->prompt_library_hotkey}};
    for (const auto& [key, hotkey] : hotkeys)
        if (sorted.contains(key) && hotkey && !is_blank(*hotkey) && !read_hotkey(*hotkey, key))
            return fail(unreadable_hotkey_message(*hotkey));
    // What JSON does not carry stays as it was; every other field is the patched value.
    patched->read_only = settings.read_only;
    patched->curated_stt_languages = std::move(settings.curated_stt_languages);
    validate_settings(*patched);
    settings = *std::move(patched);
    return {};
}

}  // namespace bw
