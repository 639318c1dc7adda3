#include "config/settings.h"
#include "fakes/fake_user_locale.h"
#include "locale/translate.h"
#include "support/app/test_app.h"

namespace bw {
namespace {

TEST(LocaleCommands, TheTextsFollowTheLanguageSetting) {
    TestApp app;
    const auto english = app.ok("get_ui_text");
    EXPECT_EQ(english.size(), builtin_en_strings().size());
    EXPECT_EQ(english["label.done"], "Done");

    app.write_data("locales/de.json", R"({"_meta.display_name": "Deutsch", "label.done": "Fertig"})");
    const auto choose = [&](std::string_view language) {
        app.ok("patch_settings", {{"patch", {{"app", {{"language", language}}}}}});
    };
    choose("de");
    EXPECT_EQ(app.ok("get_ui_text")["label.done"], "Fertig");
    choose("../locales/de");
    EXPECT_EQ(app.ok("get_ui_text")["label.done"], "Done");

    EXPECT_EQ(dump_json(app.ok("get_available_languages")),
              R"([{"code":"en","name":"English"},{"code":"de","name":"Deutsch"}])");
}

TEST(LocaleCommands, PoisonedSettingsAreAnsweredAsSuch) {
    TestApp app;
    const auto fail_holding_the_settings = [&] {
        const auto settings = app.state().settings->lock();
        (void)settings;
        throw std::runtime_error("a failing task");
    };
    EXPECT_THROW(fail_holding_the_settings(), std::runtime_error);
    EXPECT_EQ(error_of(app.call("get_ui_text")),
              "Settings lock poisoned: poisoned lock: another task failed inside");
}

TEST(LocaleCommands, TheSystemLanguageIsOfferedUnlessItIsEnglish) {
    TestApp app;
    for (const auto& [locale, answer] :
         {std::pair<std::optional<std::string>, std::string>{"pt_BR.UTF-8", R"("pt")"},
          {"en_GB.UTF-8", "null"},
          {std::nullopt, "null"}}) {
        app.user_locale->locale_name = locale;
        EXPECT_EQ(dump_json(app.ok("get_os_locale")), answer);
    }
}

}  // namespace
}  // namespace bw
