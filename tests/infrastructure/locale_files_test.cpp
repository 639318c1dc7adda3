/*
 * Exercises the language files in the "locales" folder from their first writing to their use. A
 * start writes the English texts and the built-in translations, and stores in each translation a
 * hash of the text it came from, which later decides whether the copy is kept or overwritten.
 * Reading lays a language file over the English texts, so a missing or broken file still leaves a
 * complete table. The tests work on real files in a temporary folder and compare the log lines,
 * since failures are reported there rather than thrown.
 */
#include "infrastructure/locale_service/locale_files.h"

#include "base/product.h"
#include "platform/native.h"
#include "support/captured_log.h"
#include "support/checks.h"
#include "support/footprint.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace bw {
namespace {

namespace fs = std::filesystem;

// The hash is taken from this exact text, so a change of spacing or the final line break counts as
// a new version too.
const BuiltinLocale german{"de", R"({
  "_meta.display_name": "Deutsch",
  "label.done": "Fertig",
  "_src": {
    "label.done": "0123456789ab"
  }
}
)"};

class LocaleFilesTest : public testing::Test {
protected:
    // Calling this again in the same test stands for a restart of the program, with the files of
    // the earlier run still in place.
    void start() { init_locale_files(*files, home.path(), {german}); }

    // Gives a null value when the file's text does not parse as JSON.
    Json file(std::string_view name) const {
        return parse_json(home.read(fmt::format("locales/{}", name))).value_or(Json());
    }

    TextTable texts(std::string_view language) const { return ui_texts(home.path(), language); }

    TempDir home;
    std::shared_ptr<Files> files = native::make_files();
    // Set up before the test body, so it holds all the log lines of the test. Tests that need the
    // lines of one step create another CapturedLog just before it.
    CapturedLog log;
};

TEST_F(LocaleFilesTest, TheFirstStartWritesEnglishAndEachTranslation) {
    start();
    const auto english = home.read("locales/en.json");
    // Keys are written in sorted order, and "_" comes before the lower-case letters, so the meta
    // entry precedes "about.". The file ends at the brace, without a line break.
    EXPECT_TRUE(english.starts_with("{\n  \"_meta.display_name\": \"English\",\n  \"about."));
    EXPECT_TRUE(english.ends_with("\"\n}"));
    const auto members = file("en.json");
    EXPECT_EQ(members.size(), builtin_en_strings().size());
    EXPECT_FALSE(members.contains("app.version"));
    EXPECT_EQ(members["label.done"], "Done");

    const auto translation = file("de.json");
    EXPECT_EQ(translation["_meta.bundled_hash"], bundled_hash(german.json));
    EXPECT_EQ(translation["label.done"], "Fertig");
    EXPECT_TRUE(home.read("locales/de.json").starts_with("{\n  \"_meta.bundled_hash\": "));
    // Writing en.json logs nothing; the translation alone is announced.
    EXPECT_EQ(log.text(), "[locale] Wrote bundled locale: de.json\n");
}

TEST_F(LocaleFilesTest, ATranslationIsRewrittenOnlyWhenItsCopyDoesNotComeFromTheBuiltInText) {
    start();
    const auto hash = bundled_hash(german.json);
    const auto write_copy = [&](std::string_view bytes) { home.write("locales/de.json", bytes); };
    const auto edited = R"({"_meta.bundled_hash": ")" + hash + R"(", "label.done": "Erledigt"})";
    // The edited copy still carries the current hash, so the user's own wording survives the
    // restart and nothing is logged.
    write_copy(edited);
    CapturedLog second_start;
    start();
    EXPECT_EQ(second_start.text(), "");
    EXPECT_EQ(home.read("locales/de.json"), edited);

    std::string upper_hash = hash;
    for (char& digit : upper_hash) digit = static_cast<char>(std::toupper(digit));
    // A copy without a matching hash is replaced: one with no hash, one with the hash in capitals
    // (the comparison minds case), broken JSON, an array, and bytes that are not UTF-8. The user's
    // edits in such a copy are lost.
    for (const auto& copy :
         {std::string(R"({"label.done": "Erledigt"})"), R"({"_meta.bundled_hash": ")" + upper_hash + "\"}",
          std::string("{ not json"), std::string("[]"), std::string("\xFF\xFE")}) {
        write_copy(copy);
        CapturedLog restart;
        start();
        EXPECT_EQ(restart.text(),
                  "[locale] Bundled de.json updated — overwriting local copy\n[locale] Wrote bundled locale: "
                  "de.json\n")
            << copy;
        EXPECT_EQ(file("de.json")["label.done"], "Fertig");
    }
}

TEST_F(LocaleFilesTest, AFileWhereTheFolderBelongsStopsNothing) {
    // A plain file named "locales" keeps the folder from being created. Both writes must fail with
    // a log line of their own, and the file in the way must stay as it was.
    home.write("locales", "in the way");
    start();
    EXPECT_THAT(log.text(), testing::HasSubstr("[locale] Failed to write en.json: "));
    EXPECT_THAT(log.text(), testing::HasSubstr("[locale] Failed to write bundled de.json: "));
    EXPECT_EQ(home.read("locales"), "in the way");
}

// Fixed values guard the algorithm: if the hash came out differently, the copies on users' disks
// would no longer match and would be overwritten. The second text spans several of the eight-byte
// blocks that SipHash works on.
TEST(LocaleHash, IsSipHashOfTheTextAndAClosingByte) {
    EXPECT_EQ(bundled_hash("abc"), "ef09e0f4895a251d");
    EXPECT_EQ(bundled_hash("a longer text of more than eight bytes!"), "65a819de8e642afb");
}

TEST_F(LocaleFilesTest, TheUserTextsAreEnglishWithTheLanguageFileLaidOver) {
    const auto& english = builtin_en_strings();
    // English comes from the built-in table and needs no file, so the one log line is for the
    // missing de.json.
    EXPECT_EQ(texts("en"), english);
    EXPECT_EQ(texts("de"), english);
    EXPECT_EQ(log.text(), "[locale] de.json not found\n");

    // Of these entries, three change the result. Empty and blank texts, a number, an unknown key
    // and the meta entries are passed over, while the placeholders for the years and the site are
    // filled in.
    home.write(
        "locales/de.json",
        R"({"label.done": "Fertig", "label.save": "", "label.cancel_edit": " ", "label.delete": 3, "no.such": "x",
        "app.copyright": "© {{APP_YEAR_START}}-{{APP_YEAR}}", "about.website_label": "www.{site}",
        "_meta.display_name": "Deutsch", "_src": {}})");
    auto expected = english;
    expected["label.done"] = "Fertig";
    // Texts left empty are not translated yet: they show in English, never as their keys.
    expected["app.copyright"] = "© 2025-2026";
    expected["about.website_label"] = fmt::format("www.{}", maker_site());
    EXPECT_EQ(texts("de"), expected);
    // The language code is matched with its case, so "DE" does not pick up de.json.
    EXPECT_EQ(texts("DE"), english);
}

TEST_F(LocaleFilesTest, AnUnusableLanguageFileLeavesTheEnglishTexts) {
    const std::string padding = R"({"label.done": ")";
    // Builds a valid file of exactly the given size. The opening takes 16 bytes and the closing
    // quote and brace take 2, so a size of 2097152 leaves 2097134 letters for the text.
    const auto of_size = [&](std::size_t size) {
        return padding + std::string(size - padding.size() - 2, 'x') + "\"}";
    };
    // One byte over the limit is enough to skip the file. A second JSON value after the object is
    // a parse error, whereas invalid UTF-8 already fails as a read error.
    for (const auto& [bytes, warning] : {
             std::pair{of_size(max_locale_file_size + 1),
                       "[locale] xx.json exceeds 2097152B limit — skipping\n"},
             {std::string("[1, 2]"), "[locale] Failed to parse xx.json: expected a JSON object\n"},
             {std::string(R"({"label.done": "a"} {})"), "[locale] Failed to parse xx.json: "},
             {std::string("{\"label.done\": \"\xFF\"}"), "[locale] Failed to read xx.json: "},
         }) {
        home.write("locales/xx.json", bytes);
        CapturedLog call;
        EXPECT_EQ(texts("xx"), builtin_en_strings());
        EXPECT_THAT(call.text(), testing::StartsWith(warning));
    }
    // A file of exactly the limit is still read in full.
    home.write("locales/xx.json", of_size(max_locale_file_size));
    EXPECT_EQ(texts("xx").at("label.done"), std::string(max_locale_file_size - padding.size() - 2, 'x'));
}

TEST_F(LocaleFilesTest, ALanguageThatLeavesTheFolderCountsAsMissing) {
    // These files lie where "../de" and "sub/de" would lead if the name were simply joined to the
    // folder, so a lookup that followed them would show "Fertig". The length 4 below keeps the
    // null character inside the string, where a plain literal would end.
    home.write("de.json", R"({"label.done": "Fertig"})");
    home.write("locales/sub/de.json", R"({"label.done": "Fertig"})");
    for (const auto& language : {std::string("../de"), std::string("sub/de"), std::string("..\\de"),
                                 std::string("c:de"), std::string("de\0x", 4)}) {
        CapturedLog call;
        EXPECT_EQ(texts(language).at("label.done"), "Done");
        EXPECT_THAT(call.text(), testing::EndsWith(".json not found\n"));
    }
}

TEST_F(LocaleFilesTest, TheLanguagesAreEnglishAndEachFileOfTheFolder) {
    const auto listed = [&] {
        // A set leaves the order out of the comparison. That English comes first is checked on the
        // list itself.
        std::set<std::pair<std::string, std::string>> entries;
        const auto languages = available_languages(home.path());
        EXPECT_EQ(to_json_text(languages.front()), R"({"code":"en","name":"English"})");
        for (const auto& [code, name] : languages) entries.emplace(code, name);
        return entries;
    };
    EXPECT_EQ(listed().size(), 1U);

    start();
    // The delimiter j is needed because the text contains a closing bracket followed by a quote,
    // which would end a plain raw string.
    home.write("locales/pt-PT.json", R"j({"_meta.display_name": "Português (Portugal)"})j");
    home.write("locales/xx.json", "not json");
    // A file without a usable display name is listed under its code, here "yy". An extension in
    // capitals or another extension keeps a file off the list.
    home.write("locales/yy.json", R"({"_meta.display_name": 7})");
    home.write("locales/zz.JSON", "{}");
    home.write("locales/notes.txt", "{}");
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(listed(), (std::set<Entry>{{"en", "English"},
                                         {"de", "Deutsch"},
                                         {"pt-PT", "Português (Portugal)"},
                                         {"xx", "xx"},
                                         {"yy", "yy"}}));
}

// Sorting goes by the display name without regard to accents or case: "Čeština" stands before
// "Dansk", and the lower-case "français" after "Español". A comparison of bytes would move both.
// Names in other scripts follow the Latin ones.
TEST_F(LocaleFilesTest, TheLanguagesFollowEnglishInTheOrderOfTheirOwnNames) {
    for (const auto& [code, name] : {std::pair{"zh", "中文"},
                                     {"fr", "français"},
                                     {"cs", "Čeština"},
                                     {"de", "Deutsch"},
                                     {"ar", "العربية"},
                                     {"da", "Dansk"},
                                     {"es", "Español"}})
        home.write(fmt::format("locales/{}.json", code),
                   fmt::format(R"({{"_meta.display_name": "{}"}})", name));
    std::vector<std::string> codes;
    for (const auto& language : available_languages(home.path())) codes.push_back(language.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "cs", "da", "de", "es", "fr", "ar", "zh"}));
}

TEST_F(LocaleFilesTest, AHugeLocaleFileIsPassedOverAtOnce) {
    // 500 MiB against a limit of 2 MiB. Reading either file whole would break the bound of 100 MiB
    // on touched memory below.
    constexpr std::uintmax_t huge = 500ULL << 20;
    sparse_file(home / "locales/huge.json", huge);
    sparse_file(home / "locales/de.json", huge);
    const auto cost = footprint_of([&] {
        start();
        std::map<std::string, std::string> names;
        for (const auto& [code, name] : available_languages(home.path())) names[code] = name;
        EXPECT_EQ(names["de"], "Deutsch") << "the built-in translation takes the huge file's place";
        EXPECT_EQ(names["huge"], "huge");
        EXPECT_EQ(texts("huge").at("label.done"), "Done");
    });
    // Reported as a broken file is: its built-in text is written afresh, the list names it by its code, and
    // reading its texts logs why they are English.
    EXPECT_EQ(
        log.text(),
        "[locale] Bundled de.json updated — overwriting local copy\n[locale] Wrote bundled locale: de.json\n"
        "[locale] huge.json exceeds 2097152B limit — skipping\n");
    EXPECT_LT(cost.time, std::chrono::seconds(1));
    EXPECT_LT(cost.touched_bytes, 100U << 20);
    std::filesystem::remove(home / "locales/huge.json");
}

TEST_F(LocaleFilesTest, EachBuiltInTranslationIsListedUnderItsOwnName) {
    const auto builtin = builtin_locales();
    init_locale_files(*files, home.path(), builtin);
    std::map<std::string, std::string> names;
    for (const auto& [code, name] : available_languages(home.path())) names[code] = name;
    EXPECT_EQ(names.size(), builtin.size() + 1);
    for (const auto& locale : builtin) {
        const auto own_name = parse_json(locale.json).value().at("_meta.display_name").get<std::string>();
        EXPECT_EQ(names[locale.code], own_name);
        // The code is the fallback for a missing name, so a name equal to the code could hide that
        // the entry was not read.
        EXPECT_NE(own_name, locale.code);
        // Written in the layout of every other file that the program writes.
        auto expected = parse_json(locale.json).value();
        // The stored hash is that of the built-in text as it stands, not of the sorted and newly
        // laid out file.
        expected["_meta.bundled_hash"] = bundled_hash(locale.json);
        EXPECT_EQ(home.read(fmt::format("locales/{}.json", locale.code)),
                  dump_json(with_sorted_keys(expected), JsonStyle::pretty))
            << locale.code;
    }
    CapturedLog second_start;
    init_locale_files(*files, home.path(), builtin);
    EXPECT_EQ(second_start.text(), "");
}

TEST(LocaleName, GivesTheLanguageOfAnyLocaleButEnglish) {
    // The language ends at the first "_", "-" or "." and comes out in lower case, so "sr-Latn-RS"
    // gives "sr". English, the C and POSIX locales and an empty name give nothing.
    for (const auto& [name, language] :
         {std::pair<const char*, std::optional<std::string>>{"de_DE.UTF-8", "de"},
          {"pt-BR", "pt"},
          {"fil-PH", "fil"},
          {"sr-Latn-RS", "sr"},
          {"sr_RS@latin", "sr"},
          {"FR", "fr"},
          {"en_US.UTF-8", std::nullopt},
          {"en-GB", std::nullopt},
          {"C.UTF-8", std::nullopt},
          {"POSIX", std::nullopt},
          {"", std::nullopt}})
        EXPECT_EQ(language_of_locale(name), language) << name;
}

}  // namespace
}  // namespace bw
