#pragma once

#include "base/file_io.h"
#include "base/record.h"
#include "locale/translate.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The texts of the interface in every language, as files in the data folder's "locales" folder: en.json
/// from the English table, one file per built-in translation, and any the user adds. The core's own
/// messages never read them.
namespace bw {

class Files;

/// A translation carried inside the program: `code` is the stem of its file name, `json` its text.
struct BuiltinLocale {
    std::string code;
    std::string json;
};

/// The files under resources/texts/translations, each an object with "_meta.display_name", a text for each
/// key of the English table but "app.version", and "_src" with the digests of the English texts they follow.
std::vector<BuiltinLocale> builtin_locales();

/// Marks which built-in text a written file came from: 16 hexadecimal digits.
std::string bundled_hash(std::string_view builtin_json);

/// Rewrites en.json, and each built-in translation whose copy is missing or came from another text, so that a
/// user's edits survive until the translation itself changes. Never fails: each failure is a log line.
void init_locale_files(Files& files, const Path& data_dir,
                       const std::vector<BuiltinLocale>& translations = builtin_locales());

inline constexpr std::uintmax_t max_locale_file_size = 2 * 1024 * 1024;

/// Every key of the English table, with the text of `language` where its file gives one.
TextTable ui_texts(const Path& data_dir, std::string_view language);

struct LanguageEntry {
    std::string code;
    std::string name;  ///< in the language itself, or the code when its file names none
};

Fields<LanguageEntry> json_fields(Tag<LanguageEntry>);

/// English first, then one entry for each file in the folder, in the order in which the folder lists them.
std::vector<LanguageEntry> available_languages(const Path& data_dir);

/// The lower-case language of a locale name such as "pt_BR.UTF-8" or "de-DE"; nothing for English and for
/// names that give no language.
std::optional<std::string> language_of_locale(std::string_view locale_name);

}  // namespace bw
