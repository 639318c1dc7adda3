/*
 * Checks how texts are looked up by string key and by enum key, how named placeholders are filled,
 * and what the built-in English table holds. The first two tests compare single results. The last
 * two walk the enum and the table, so a failure names the key at fault.
 */
#include "locale/translate.h"

#include "base/product.h"

#include <fmt/core.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace bw {
namespace {

TEST(Translate, KeysMatchExactlyAndAMissingOneComesBackInBrackets) {
    // The near misses differ from a real key by one capital or one trailing blank, so a lookup
    // that folded case or trimmed would wrongly give "Done".
    for (const auto& [key, text] : {std::pair{"label.done", "Done"},
                                    {"Label.done", "[Label.done]"},
                                    {"label.done ", "[label.done ]"},
                                    {"", "[]"},
                                    {"about.license", "[about.license]"}})
        EXPECT_EQ(translate(key), text) << key;
    EXPECT_EQ(translate("error.open_explorer_failed"), "Failed to open Explorer: {error}");
}

TEST(Translate, PlaceholdersAreFilledInOrderAndOnlyWhereGiven) {
    // The value of seconds goes in first, so the "{seconds}" that arrives as the value of error
    // stays literal. Filling error first and then seconds throughout would turn it into 30 too.
    EXPECT_EQ(translate_key(LocaleKey::error_api_rate_limit_retry_after,
                            {{"seconds", "30"}, {"error", "{seconds}"}}),
              "Rate limited — try again in 30s.\n\nRaw error: {seconds}");
    EXPECT_THAT(translate_key(LocaleKey::error_daily_api_limit_reached, {{"used", "100"}, {"limit", "100"}}),
                testing::HasSubstr("(100/100)"));
    // A placeholder without a value stays visible in braces instead of becoming empty.
    EXPECT_EQ(translate_key(LocaleKey::error_provider_connection, {{"error", "refused"}}),
              "{provider} connection failed: refused");
    EXPECT_EQ(translate_key(LocaleKey::error_provider_connection), "{provider} connection failed: {error}");
}

TEST(Translate, EveryMessageKeyHasAText) {
    const std::vector<std::string_view> untranslated{"about.license", "about.license_tooltip", "about.terms",
                                                     "about.terms_tooltip"};
    for (const auto key : enum_values<LocaleKey>()) {
        // The comparison works both ways: a listed key that gains a text fails as well, and must
        // then leave the list.
        const bool listed = std::ranges::find(untranslated, locale_key_str(key)) != untranslated.end();
        EXPECT_EQ(builtin_en_strings().contains(locale_key_str(key)), !listed) << locale_key_str(key);
    }
    // Pins the size of the enum, so adding or removing a key means changing this number.
    EXPECT_EQ(enum_values<LocaleKey>().size(), 295U);
}

TEST(Translate, TheTableIsCompleteAndNamesTheMakerOnce) {
    const auto& table = builtin_en_strings();
    // Every view adds the keys it needs, so the table only grows.
    EXPECT_GE(table.size(), 1646U);
    for (const auto& [key, text] : table) {
        EXPECT_FALSE(text.contains("{site}") || text.contains("{{APP_YEAR")) << key;
        EXPECT_FALSE(text.contains('\t') || text.contains('\r')) << key;
    }
    const auto& copyright = table.at("app.copyright");
    for (const auto* part : {"2025", "2026"}) EXPECT_THAT(copyright, testing::HasSubstr(part));
    EXPECT_THAT(copyright, testing::HasSubstr(table.at("app.name")));
    EXPECT_THAT(copyright, testing::HasSubstr(table.at("app.author")));
    // The expected texts are built from maker_site() and the table's own name, so a rename needs
    // no edit here.
    EXPECT_EQ(table.at("about.legal_url"), fmt::format("https://{}/legal.html", maker_site()));
    EXPECT_EQ(table.at("feedback.email.security"), fmt::format("security@{}", maker_site()));
    EXPECT_EQ(table.at("feedback.subject_bug"), "[" + table.at("app.name") + "] Bug Report");
}

}  // namespace
}  // namespace bw
