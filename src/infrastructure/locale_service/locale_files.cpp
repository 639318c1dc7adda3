#include "infrastructure/locale_service/locale_files.h"

#include "base/embedded.h"
#include "base/log.h"
#include "base/product.h"
#include "base/text.h"
#include "platform/files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

/// Reads a whole JSON text for one string member of its top-level object, and builds no document: a start
/// checks every translation file this way, and building them all took longer than the rest of the start.
class TopLevelString final : public nlohmann::json_sax<Json> {
public:
    explicit TopLevelString(std::string_view key) : key_(key) {}

    /// The member's text, when the whole text is one valid object that has the member as a string.
    std::optional<std::string> take() && {
        if (!valid_ || !open_.empty()) return std::nullopt;
        return std::move(found_);
    }

    bool null() override { return value(); }
    bool boolean(bool /*value*/) override { return value(); }
    bool number_integer(number_integer_t /*value*/) override { return value(); }
    bool number_unsigned(number_unsigned_t /*value*/) override { return value(); }
    bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return value(); }
    bool binary(binary_t& /*value*/) override { return false; }

    bool string(string_t& text) override {
        if (open_.size() == 1 && at_key_) found_ = std::move(text);
        return value();
    }

    bool start_object(std::size_t /*size*/) override { return open(true); }
    bool start_array(std::size_t /*size*/) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override {
        at_key_ = open_.size() == 1 && name == key_;
        // A later member of the same name replaces an earlier one, as it does for every other reader.
        if (at_key_) found_.reset();
        return true;
    }

    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const Json::exception& /*error*/) override {
        return valid_ = false;
    }

private:
    bool open(bool is_object) {
        if (open_.empty() && !is_object) return valid_ = false;
        if (open_.size() == max_json_depth) return valid_ = false;
        open_.push_back(is_object);
        at_key_ = false;
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    bool value() {
        at_key_ = false;
        return !open_.empty() || (valid_ = false);
    }

    std::string_view key_;
    std::vector<bool> open_;
    bool at_key_ = false;
    bool valid_ = true;
    std::optional<std::string> found_;
};

enum class CopyState { missing, outdated, current };

/// A copy is current when it carries the hash of the built-in text. It mostly holds exactly what was written,
/// which a comparison finds at once; anything else is read whole, so an edited copy keeps its edits.
CopyState copy_state(const Path& path, std::string_view hash, const Result<std::string>& written_text) {
    if (!path_exists(path)) return CopyState::missing;
    const auto text = read_text_file(path, max_locale_file_size);
    if (!text || text->contains('\0')) return CopyState::outdated;
    if (written_text && *text == *written_text) return CopyState::current;
    TopLevelString reader(hash_key);
    const bool current = Json::sax_parse(*text, &reader) && std::move(reader).take() == hash;
    return current ? CopyState::current : CopyState::outdated;
}

/// Calls `work` with each index below `count`, spread over a few cores, and returns when all calls have; an
/// exception from a call comes out here. A start unpacks, hashes and reads every translation, which took a
/// quarter of a second on one core alone.
void in_parallel(std::size_t count, const std::function<void(std::size_t)>& work) {
    constexpr unsigned most_threads = 8;
    std::atomic<std::size_t> next = 0;
    std::mutex failure_lock;
    std::exception_ptr failure;
    const auto worker = [&] {
        try {
            for (std::size_t i = next++; i < count; i = next++) work(i);
        } catch (...) {
            const std::scoped_lock lock(failure_lock);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        const auto threads = std::clamp(std::thread::hardware_concurrency(), 1U, most_threads);
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < std::min<std::size_t>(count, threads); ++i) helpers.emplace_back(worker);
        worker();
    }
    if (failure) std::rethrow_exception(failure);
}

/// The copy of a built-in text kept in the layout that the project's translation files have (the display
/// name, the texts, then "_src"), made by moving lines: the same text as sorting and serialising its members
/// with the hash, in a fraction of the time. Nothing for a text in any other layout.
std::optional<std::string> rearranged_copy(std::string_view builtin, std::string_view hash) {
    constexpr std::string_view head = "{\n  \"_meta.display_name\": ";
    constexpr std::string_view sources = "\n  \"_src\": {\n";
    constexpr std::string_view tail = "\n  }\n}\n";
    if (!builtin.starts_with(head) || !builtin.ends_with(tail)) return std::nullopt;
    const auto name_comma = builtin.find(",\n");
    const auto sources_at = builtin.rfind(sources);
    if (name_comma == std::string_view::npos || sources_at == std::string_view::npos ||
        sources_at < name_comma)
        return std::nullopt;
    const auto name_end = name_comma + 2;
    const auto name_line = builtin.substr(2, name_end - 2);
    const auto source_block =
        builtin.substr(sources_at + 1, builtin.size() - tail.size() + 4 - sources_at - 1);
    auto texts = builtin.substr(name_end, sources_at + 1 - name_end);
    if (!texts.empty()) {
        if (!texts.ends_with(",\n")) return std::nullopt;
        texts.remove_suffix(2);
    }
    return fmt::format("{{\n  \"{}\": \"{}\",\n{}{}{}{}\n}}", hash_key, hash, name_line, source_block,
                       texts.empty() ? "" : ",\n", texts);
}

/// What the copy of a built-in text holds: its members and the hash, in ascending byte order.
Result<std::string> copy_text(std::string_view builtin, std::string_view hash) {
    if (auto rearranged = rearranged_copy(builtin, hash)) return *std::move(rearranged);
    auto content = parse_json(builtin);
    if (content && !content->is_object()) content = fail("not a JSON object");
    if (!content) return fail(content.error());
    (*content)[hash_key] = hash;
    return dump_json(with_sorted_keys(*content), JsonStyle::pretty);
}

void write_translation(Files& files, const Path& path, std::string_view code,
                       const Result<std::string>& text) {
    if (!text) return log::warn("[locale] Failed to write bundled {}.json: {}", code, text.error());
    if (auto written = write_file_atomic(files, path, *text); !written)
        return log::warn("[locale] Failed to write bundled {}.json: {}", code, written.error());
    log::info("[locale] Wrote bundled locale: {}.json", code);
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

/// A translation names the maker's site as the English table does, before the build fills it in.
std::string filled(std::string_view text) {
    const auto with_years =
        replace_all(replace_all(text, "{{APP_YEAR_START}}", "2025"), "{{APP_YEAR}}", "2026");
    return fill_placeholders(with_years, {{"site", maker_site()}});
}

}  // namespace

std::vector<BuiltinLocale> builtin_locales() {
    std::vector<const EmbeddedFile*> files;
    for (const auto& file : embedded_resources())
        if (file.path.starts_with(translations_folder) && file.path.ends_with(".json"))
            files.push_back(&file);
    std::vector<BuiltinLocale> locales(files.size());
    in_parallel(files.size(), [&](std::size_t i) {
        auto code = files[i]->path.substr(translations_folder.size());
        code.remove_suffix(std::string_view(".json").size());
        locales[i] = {std::string(code), files[i]->unpack().value()};
    });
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

    const auto path_of = [&](const BuiltinLocale& locale) {
        return folder / to_path(fmt::format("{}.json", locale.code));
    };
    struct Check {
        std::string hash;
        Result<std::string> text = fail("not made");
        CopyState copy = CopyState::missing;
    };
    std::vector<Check> checks(translations.size());
    in_parallel(translations.size(), [&](std::size_t i) {
        auto& check = checks[i];
        check.hash = bundled_hash(translations[i].json);
        check.text = copy_text(translations[i].json, check.hash);
        check.copy = copy_state(path_of(translations[i]), check.hash, check.text);
    });

    for (std::size_t i = 0; i < translations.size(); ++i) {
        if (checks[i].copy == CopyState::current) continue;
        if (checks[i].copy == CopyState::outdated)
            log::info("[locale] Bundled {}.json updated — overwriting local copy", translations[i].code);
        write_translation(files, path_of(translations[i]), translations[i].code, checks[i].text);
    }
}

TextTable ui_texts(const Path& data_dir, std::string_view language) {
    TextTable texts = builtin_en_strings();
    if (language == "en") return texts;
    const auto translation = translation_file(data_dir, language);
    if (!translation) return texts;
    // A text left empty is one not yet translated: the English one stands in, never a bare key.
    for (const auto& [key, value] : translation->items()) {
        const auto row = texts.find(key);
        if (row != texts.end() && value.is_string() && !trim(value.get_ref<const std::string&>()).empty())
            row->second = filled(value.get_ref<const std::string&>());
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
        const auto text = read_text_file(path, max_locale_file_size);
        const auto content = text ? parse_json(*text) : fail(text.error());
        const auto name = content ? string_member(*content, display_name_key) : std::nullopt;
        languages.push_back({code, name.value_or(code)});
    }
    // After English, the languages as a reader looks for them by their own names; the code settles a tie.
    const auto key = [](const LanguageEntry& entry) { return std::pair{sort_key(entry.name), entry.code}; };
    std::ranges::sort(languages.begin() + 1, languages.end(), {}, key);
    return languages;
}

std::optional<std::string> language_of_locale(std::string_view locale_name) {
    auto language = to_ascii_lower(locale_name.substr(0, locale_name.find_first_of("_-.@")));
    if (language.empty() || language == "en" || language == "c" || language == "posix") return std::nullopt;
    return language;
}

}  // namespace bw
