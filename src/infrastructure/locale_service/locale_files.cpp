#include "infrastructure/locale_service/locale_files.h"

#include "base/embedded.h"
#include "base/log.h"
#include "platform/files.h"

#include <nlohmann/json.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <system_error>

namespace bw {
namespace {

constexpr std::string_view translations_folder = "texts/translations/";
constexpr std::string_view display_name_key = "_meta.display_name";
constexpr std::string_view hash_key = "_meta.bundled_hash";
/// Served by the commands, and written into no file.
constexpr std::string_view unwritten_key = "app.version";

/// SipHash with one compression and three finalisation rounds, and a key of zeros.
std::uint64_t siphash_1_3(std::string_view bytes) {
    std::array<std::uint64_t, 4> v{0x736f6d6570736575, 0x646f72616e646f6d, 0x6c7967656e657261,
                                   0x7465646279746573};
    const auto round = [&v] {
        v[0] += v[1];
        v[1] = std::rotl(v[1], 13) ^ v[0];
        v[0] = std::rotl(v[0], 32);
        v[2] += v[3];
        v[3] = std::rotl(v[3], 16) ^ v[2];
        v[0] += v[3];
        v[3] = std::rotl(v[3], 21) ^ v[0];
        v[2] += v[1];
        v[1] = std::rotl(v[1], 17) ^ v[2];
        v[2] = std::rotl(v[2], 32);
    };
    const auto compress = [&](std::uint64_t block) {
        v[3] ^= block;
        round();
        v[0] ^= block;
    };
    const auto little_endian = [](std::string_view eight) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < eight.size(); ++i)
            word |= std::uint64_t{static_cast<unsigned char>(eight[i])} << (8 * i);
        return word;
    };

    const std::size_t whole = bytes.size() - bytes.size() % 8;
    for (std::size_t at = 0; at < whole; at += 8) compress(little_endian(bytes.substr(at, 8)));
    compress(little_endian(bytes.substr(whole)) | (std::uint64_t{bytes.size() & 0xFF} << 56));
    v[2] ^= 0xFF;
    for (int i = 0; i < 3; ++i) round();
    return v[0] ^ v[1] ^ v[2] ^ v[3];
}

Json english_file_content() {
    Json content = Json::object();
    content[display_name_key] = "English";
    for (const auto& [key, text] : builtin_en_strings())
        if (key != unwritten_key) content[key] = text;
    return content;
}

bool is_current(const Path& path, std::string_view hash) {
    const auto text = read_text_file(path);
    if (!text) return false;
    const auto content = parse_json(*text);
    return content && string_member(*content, hash_key) == hash;
}

void write_translation(Files& files, const Path& path, const BuiltinLocale& locale, const std::string& hash) {
    auto content = parse_json(locale.json);
    if (content && !content->is_object()) content = fail("not a JSON object");
    if (!content)
        return log::warn("[locale] Failed to write bundled {}.json: {}", locale.code, content.error());
    (*content)[hash_key] = hash;
    if (auto written =
            write_file_atomic(files, path, dump_json(with_sorted_keys(*content), JsonStyle::pretty));
        !written)
        return log::warn("[locale] Failed to write bundled {}.json: {}", locale.code, written.error());
    log::info("[locale] Wrote bundled locale: {}.json", locale.code);
}

/// A language setting names a file of the folder, and nothing beside or below it.
bool is_file_stem(std::string_view language) {
    return language.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

/// The texts that a language's file gives, or nothing when it cannot be used.
std::optional<Json> translation_file(const Path& data_dir, std::string_view language) {
    const Path path = data_dir / "locales" / to_path(fmt::format("{}.json", language));
    std::error_code error;
    const auto size = is_file_stem(language) ? std::filesystem::file_size(path, error) : 0;
    if (!is_file_stem(language) || error) {
        log::warn("[locale] {}.json not found", language);
        return std::nullopt;
    }
    if (size > max_locale_file_size) {
        log::warn("[locale] {}.json exceeds {}B limit — skipping", language, max_locale_file_size);
        return std::nullopt;
    }
    const auto text = read_text_file(path, max_locale_file_size);
    if (!text) {
        log::warn("[locale] Failed to read {}.json: {}", language, text.error());
        return std::nullopt;
    }
    auto content = parse_json(*text);
    if (content && !content->is_object()) content = fail("expected a JSON object");
    if (!content) {
        log::warn("[locale] Failed to parse {}.json: {}", language, content.error());
        return std::nullopt;
    }
    return *std::move(content);
}

std::string with_years(std::string_view text) {
    return replace_all(replace_all(text, "{{APP_YEAR_START}}", "2025"), "{{APP_YEAR}}", "2026");
}

}  // namespace

std::vector<BuiltinLocale> builtin_locales() {
    std::vector<BuiltinLocale> locales;
    for (const auto& file : embedded_resources()) {
        if (!file.path.starts_with(translations_folder) || !file.path.ends_with(".json")) continue;
        auto code = file.path.substr(translations_folder.size());
        code.remove_suffix(std::string_view(".json").size());
        locales.push_back({std::string(code), read_resource(file.path)});
    }
    return locales;
}

std::string bundled_hash(std::string_view builtin_json) {
    return fmt::format("{:016x}", siphash_1_3(std::string(builtin_json) + '\xFF'));
}

void init_locale_files(Files& files, const Path& data_dir, const std::vector<BuiltinLocale>& translations) {
    const Path folder = data_dir / "locales";
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, error)))
        if (auto created = create_folders(folder); !created)
            log::warn("[locale] Failed to create locales dir: {}", created.error());

    if (auto written = write_file_atomic(files, folder / "en.json",
                                         dump_json(english_file_content(), JsonStyle::pretty));
        !written)
        log::warn("[locale] Failed to write en.json: {}", written.error());

    for (const auto& locale : translations) {
        const auto hash = bundled_hash(locale.json);
        const Path path = folder / to_path(fmt::format("{}.json", locale.code));
        if (path_exists(path)) {
            if (is_current(path, hash)) continue;
            log::info("[locale] Bundled {}.json updated — overwriting local copy", locale.code);
        }
        write_translation(files, path, locale, hash);
    }
}

TextTable ui_texts(const Path& data_dir, std::string_view language) {
    TextTable texts = builtin_en_strings();
    if (language == "en") return texts;
    const auto translation = translation_file(data_dir, language);
    if (!translation) return texts;
    for (const auto& [key, value] : translation->items()) {
        const auto row = texts.find(key);
        if (row != texts.end() && value.is_string())
            row->second = with_years(value.get_ref<const std::string&>());
    }
    return texts;
}

Fields<LanguageEntry> json_fields(Tag<LanguageEntry>) {
    return {"LanguageEntry", field("code", &LanguageEntry::code), field("name", &LanguageEntry::name)};
}

std::vector<LanguageEntry> available_languages(const Path& data_dir) {
    std::vector<LanguageEntry> languages{{"en", "English"}};
    std::error_code error;
    for (std::filesystem::directory_iterator entries(data_dir / "locales", error), end;
         !error && entries != end; entries.increment(error)) {
        const Path& path = entries->path();
        const auto code = to_text(path.stem());
        if (to_text(path.extension()) != ".json" || !is_valid_utf8(code) || code == "en") continue;
        const auto text = read_text_file(path);
        const auto content = text ? parse_json(*text) : fail(text.error());
        const auto name = content ? string_member(*content, display_name_key) : std::nullopt;
        languages.push_back({code, name.value_or(code)});
    }
    return languages;
}

std::optional<std::string> language_of_locale(std::string_view locale_name) {
    auto language = to_ascii_lower(locale_name.substr(0, locale_name.find_first_of("_-.@")));
    if (language.empty() || language == "en" || language == "c" || language == "posix") return std::nullopt;
    return language;
}

}  // namespace bw
