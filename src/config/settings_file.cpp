#include "base/log.h"
#include "base/text.h"
#include "config/settings.h"
#include "domain/hotkey.h"
#include "platform/folders.h"
#include "platform/stored_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <span>
#include <system_error>
#include <utility>

namespace bw {
namespace {

constexpr std::uintmax_t size_limit = 10 * 1024 * 1024;
constexpr std::uint64_t shortest_double_tap_ms = 200;

std::string chord_token(std::string_view part) {
    auto token = to_lower(trim(part));
    if (token == "ctrl") return "<ctrl>";
    if (token == "shift") return "<shift>";
    if (token == "alt" || token == "option") return "<alt>";
    if (token == "cmd" || token == "win" || token == "meta" || token == "super" || token == "command")
        return "<cmd>";
    return token;
}

/// Older versions stored the main hotkey as a chord such as "Ctrl+Shift+V", possibly several joined by ",".
std::string hotkey_from_chord(std::string_view chord) {
    std::vector<std::string> tokens;
    for (const auto part : split(trim(split(chord, ',').front()), '+')) tokens.push_back(chord_token(part));
    return normalize_hotkey(join(tokens, "+"));
}

/// What a migration changed, for the log of the load that keeps its result.
struct Change {
    log::Level level;
    std::string text;
};

using Changes = std::vector<Change>;

void migrate_main_trigger(Json& trigger, Changes& changes) {
    if (const auto chord = trigger.find("chord"); chord != trigger.end()) {
        const Json old = std::move(*chord);
        trigger.erase(chord);
        if (old.is_string() && !trigger.contains("hotkey")) {
            auto hotkey = hotkey_from_chord(old.get_ref<const std::string&>());
            changes.push_back({log::Level::info, fmt::format("Migrated main_trigger chord {} → hotkey {}",
                                                             old.get_ref<const std::string&>(), hotkey)});
            trigger["hotkey"] = std::move(hotkey);
        }
    }
    // The hooks cannot tell a shorter double press from a held key.
    if (const auto timeout = trigger.find("second_v_timeout_ms");
        timeout != trigger.end() && timeout->is_number_integer()) {
        const auto milliseconds = timeout->get<std::int64_t>();
        if (milliseconds >= 1 && milliseconds < static_cast<std::int64_t>(shortest_double_tap_ms)) {
            changes.push_back({log::Level::warn, fmt::format("Clamped second_v_timeout_ms from {} to {}",
                                                             milliseconds, shortest_double_tap_ms)});
            *timeout = shortest_double_tap_ms;
        }
    }
}

/// Keys that earlier versions wrote and this one reads differently or not at all.
Changes migrate(Json& stored) {
    Changes changes;
    if (!stored.is_object()) return changes;
    stored.erase("curated_stt_languages");
    if (const auto app = stored.find("app"); app != stored.end() && app->is_object())
        app->erase("ui_decorations");
    const auto actions = stored.find("actions");
    if (actions == stored.end() || !actions->is_object()) return changes;
    if (const auto trigger = actions->find("main_trigger"); trigger != actions->end() && trigger->is_object())
        migrate_main_trigger(*trigger, changes);
    return changes;
}

struct StoredSettings {
    Json value;  ///< after migration
    Changes migrated;
    SettingsSchema settings;
};

Result<StoredSettings> read_stored(std::string_view text) {
    auto parsed = parse_json(text);
    if (!parsed) return fail("Error parsing settings JSON: {}", parsed.error());
    auto migrated = migrate(*parsed);
    auto settings = settings_from_value(*parsed);
    if (!settings) return fail("Settings validation failed: {}", settings.error());
    return StoredSettings{*std::move(parsed), std::move(migrated), *std::move(settings)};
}

/// Depth first, keys in ascending order. Only objects on both sides are compared.
void collect_unknown(const Json& stored, const Json& known, const std::string& prefix,
                     std::vector<std::string>& paths) {
    if (!stored.is_object() || !known.is_object()) return;
    std::vector<std::string> keys;
    for (const auto& [key, value] : stored.items()) keys.push_back(key);
    std::ranges::sort(keys);
    for (const auto& key : keys) {
        const auto path = prefix.empty() ? key : fmt::format("{}.{}", prefix, key);
        if (const Json* counterpart = find_member(known, key))
            collect_unknown(*find_member(stored, key), *counterpart, path, paths);
        else
            paths.push_back(path);
    }
}

/// A stored key counts as known exactly when this version writes a key of that name at that place.
std::vector<std::string> unknown_fields(const Json& stored, const SettingsSchema& settings) {
    std::vector<std::string> paths;
    collect_unknown(stored, settings_to_value(settings), "", paths);
    return paths;
}

/// A file of another version may hold any number of keys; the log needs a few.
std::string listed(const std::vector<std::string>& paths) {
    constexpr std::size_t most_listed = 20;
    if (paths.size() <= most_listed) return join(paths, ", ");
    return fmt::format("{}, and {} more", join(std::span(paths).first(most_listed), ", "),
                       paths.size() - most_listed);
}

bool is_folder(const std::optional<std::string>& text) {
    std::error_code ignored;
    return text && !text->empty() && std::filesystem::is_directory(to_path(*text), ignored);
}

Result<std::string> read_settings_text(const Path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return fail("Cannot read settings metadata: {} — using defaults", error.message());
    if (size > size_limit)
        return fail("Settings file too large ({:.1f} MB, max {} MB) — using defaults",
                    static_cast<double>(size) / (1024.0 * 1024.0), size_limit / (1024 * 1024));
    auto text = read_text_file(path, size_limit);
    if (!text) return fail("Error reading settings file: {}", text.error());
    return text;
}

/// The record that the file holds, before the values that the program supplies. Nothing when there is no
/// file.
Result<std::optional<SettingsSchema>> read_settings_file(const Path& path) {
    std::error_code error;
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    TRY_ASSIGN(const auto text, read_settings_text(path));
    TRY_ASSIGN(auto stored, read_stored(text));
    for (const auto& [level, change] : stored.migrated)
        log::write(level, "[settings] {}", fmt::make_format_args(change));
    if (const auto unknown = unknown_fields(stored.value, stored.settings); !unknown.empty()) {
        log::warn(
            "[settings] settings.json contains fields unknown to this binary: [{}]. Settings loaded in "
            "read-only mode — saves blocked to prevent data loss.",
            listed(unknown));
        stored.settings.read_only = true;
    }
    return std::move(stored.settings);
}

}  // namespace

SettingsSchema load_settings(const Path& path, Folders& folders) {
    auto stored = read_settings_file(path);
    if (!stored) log::error("[settings] {}", stored.error());
    if (!stored || !*stored) return default_settings(folders);

    SettingsSchema settings = **std::move(stored);
    settings.curated_stt_languages = builtin_curated_stt_languages();
    if (!is_folder(settings.app.default_save_folder))
        settings.app.default_save_folder = folders.find(KnownFolder::desktop).transform(to_text);
    validate_settings(settings);
    return settings;
}

Result<> save_settings(const SettingsSchema& settings, Files& files, const Path& path) {
    if (settings.read_only) {
        log::warn(
            "[settings] Refusing to save settings — config contains unknown fields from a different app "
            "version. Save blocked to prevent data loss.");
        return fail("Config contains unknown fields — save blocked to prevent data loss");
    }
    Json value = settings_to_value(settings);
    value.erase("curated_stt_languages");

    // A file that could not be used is copied aside before it is replaced, and is not replaced when that
    // fails.
    StoredFile file(files, path, "Settings");
    file.load(
        [](std::string_view text) -> Result<> {
            TRY(read_stored(text));
            return {};
        },
        size_limit);
    return file.save(dump_json(value, JsonStyle::pretty));
}

}  // namespace bw
