#include "config/settings.h"
#include "fakes/fake_user_locale.h"
#include "infrastructure/catalogs/action_catalog.h"
#include "locale/translate.h"
#include "support/app/test_app.h"

namespace bw {
namespace {

using testing::HasSubstr;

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

TEST(LocaleCommands, BuiltInActionsFollowTheLanguageUnlessTheUserRenamedThem) {
    TestApp app;
    app.write_data("locales/de.json", R"({"action.summarize_text.name": "Text zusammenfassen",
        "action.summarize_text.description": "Langen Text verdichten", "action.shorten.name": "Kürzen"})");
    app.write_data("locales/fr.json", R"({"action.summarize_text.name": "Résumer le texte"})");
    app.state().action_catalog->lock()->actions().front().name = "Mine";
    const auto texts = [&](std::string_view id) {
        for (const auto& action : app.ok("get_actions"))
            if (action["id"] == id)
                return action["name"].get<std::string>() + " | " + action["description"].get<std::string>();
        return std::string("absent");
    };
    const auto choose = [&](std::string_view language) {
        app.ok("patch_settings", {{"patch", {{"app", {{"language", language}}}}}});
    };
    const auto first = app.state().action_catalog->lock()->actions().front().id;

    choose("de");
    EXPECT_EQ(texts("default_summarize_text"), "Text zusammenfassen | Langen Text verdichten");
    EXPECT_EQ(texts(first).substr(0, 7), "Mine | ");
    EXPECT_THAT(app.read_data("actions.json"), HasSubstr("Kürzen")) << "kept for the next start";
    app.ok("restore_default_actions");
    EXPECT_EQ(texts("default_shorten").substr(0, 9), "Kürzen |") << "restored in the chosen language";

    choose("fr");
    EXPECT_EQ(texts("default_summarize_text"), "Résumer le texte | Condense long text into a clear summary")
        << "a text that the language lacks is the English one";
    EXPECT_EQ(texts("default_shorten").substr(0, 9), "Shorten |");
    choose("en");
    EXPECT_EQ(texts("default_summarize_text"), "Summarize Text | Condense long text into a clear summary");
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
