#include "config/settings.h"
#include "fakes/fake_user_locale.h"
#include "locale/translate.h"
#include "support/app/test_app.h"

namespace bw {
namespace {

TEST(LocaleCommands, TheTextsFollowTheLanguageSetting) {
    TestApp app;
    app.state().settings = make_guarded<SettingsSchema>("Settings");
    const auto english = app.ok("get_ui_text");
    EXPECT_EQ(english.size(), builtin_en_strings().size());
    EXPECT_EQ(english["label.done"], "Done");

    app.write_data("locales/de.json", R"({"_meta.display_name": "Deutsch", "label.done": "Fertig"})");
    app.state().settings->lock()->app.language = "de";
    EXPECT_EQ(app.ok("get_ui_text")["label.done"], "Fertig");
    app.state().settings->lock()->app.language = "../locales/de";
    EXPECT_EQ(app.ok("get_ui_text")["label.done"], "Done");

    EXPECT_EQ(dump_json(app.ok("get_available_languages")),
              R"([{"code":"en","name":"English"},{"code":"de","name":"Deutsch"}])");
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
