#include "base/dates.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_shell.h"
#include "infrastructure/catalogs/phrase_lists.h"
#include "infrastructure/http/http_client.h"
#include "support/app/test_app.h"
#include "support/loopback_server.h"

#include <set>

namespace bw {
namespace {

std::vector<std::string> ids_of(const Json& prompts) {
    std::vector<std::string> ids;
    for (const auto& prompt : prompts) ids.push_back(prompt["id"].get<std::string>());
    return ids;
}

Json without(Json prompts, const std::string& id) {
    prompts.erase(std::ranges::find_if(prompts, [&](const Json& prompt) { return prompt["id"] == id; }));
    return prompts;
}

TEST(QuickPromptCommands, ARemovedBuiltInStaysAwayAndARestoreBringsAllBack) {
    TestApp app;
    auto prompts = app.ok("get_quick_prompts");
    ASSERT_EQ(prompts.size(), 27U);
    prompts.push_back({{"id", "mine"}, {"label", "M"}, {"prompt_text", "p"}});
    prompts = without(prompts, "qp-describe");
    prompts[0]["label"] = "Changed";
    prompts[7]["enabled"] = false;
    EXPECT_EQ(app.ok("update_quick_prompts", {{"prompts", prompts}}).size(), 27U);

    app.stop();
    auto stored = app.ok("get_quick_prompts");
    EXPECT_EQ(ids_of(stored), ids_of(prompts));
    EXPECT_EQ(stored[0]["label"], "Changed");

    EXPECT_FALSE(
        app.call("update_quick_prompts", {{"prompts", {{{"id", "no label"}, {"prompt_text", "p"}}}}}));
    EXPECT_EQ(app.ok("get_quick_prompts"), stored);

    EXPECT_EQ(app.ok("restore_default_quick_prompts"), "restored 27 quick prompts");
    stored = app.ok("get_quick_prompts");
    EXPECT_EQ(stored[0]["label"], "Extract");
    EXPECT_EQ(stored[7]["enabled"], true);
    EXPECT_EQ(ids_of(stored).back(), "qp-describe");
    EXPECT_THAT(ids_of(stored), testing::Contains("mine"));
    EXPECT_EQ(app.shell->emitted("refresh").size(), 1U);
}

TEST(PhraseCommands, RetryPhrasesAreStoredInLowerCaseOnce) {
    TestApp app;
    const auto added = app.ok("add_user_retry_phrase", {{"phrase", "  Thank You For Watching  "}});
    EXPECT_EQ(added["phrases"][0]["phrase"], "thank you for watching");
    EXPECT_EQ(added["language"], "en");
    for (auto [command, phrase, refusal] :
         {std::tuple{"add_user_retry_phrase", "THANK YOU for watching", "This phrase already exists"},
          {"add_user_retry_phrase", " \t ", "Phrase cannot be empty"},
          {"remove_user_retry_phrase", "Thank You For Watching", "Phrase not found: Thank You For Watching"}})
        EXPECT_EQ(error_of(app.call(command, {{"phrase", phrase}})), refusal) << phrase;

    for (auto [length, stored] :
         {std::pair{Json(20), Json(50)}, {1000, 500}, {120, 120}, {-1, nullptr}, {nullptr, nullptr}})
        EXPECT_EQ(app.ok("update_user_retry_phrases_settings",
                         {{"maxResponseLength", length}})["max_response_length"],
                  stored)
            << length;
    app.stop();
    EXPECT_EQ(app.ok("get_user_retry_phrases")["phrases"].size(), 1U);
    EXPECT_TRUE(
        app.ok("remove_user_retry_phrase", {{"phrase", "thank you for watching"}})["phrases"].empty());
}

TEST(PhraseCommands, BothListsLowerTheirPhrasesAndHoldEachOnceWhateverItsCase) {
    TestApp app;
    for (const auto* list : {"retry", "strip"}) {
        const auto add = fmt::format("add_user_{}_phrase", list);
        EXPECT_EQ(app.ok(add, {{"phrase", " Sure! Here is "}})["phrases"][0]["phrase"], "sure! here is");
        const auto greek = app.ok(add, {{"phrase", "ΟΔΟΣ"}});
        EXPECT_EQ(greek["phrases"][1]["phrase"], "οδος") << list;
        EXPECT_EQ(app.ok(add, {{"phrase", "Straße"}})["phrases"][2]["phrase"], "straße") << list;
        for (const auto* again : {"SURE! HERE IS", "οδος", "STRASSE"})
            EXPECT_EQ(error_of(app.call(add, {{"phrase", again}})), "This phrase already exists") << again;
    }
    app.stop();
    EXPECT_EQ(app.ok("get_user_strip_phrases")["phrases"].size(), 3U);
}

TEST(PhraseCommands, SharedPhrasesReachTheMakerOnlyWhenTheUserAgreed) {
    LoopbackServer<> maker;
    Guarded<std::vector<std::string>> bodies{"Bodies"};
    maker.server().Post("/api/stt-phrases",
                        [&](const httplib::Request& request, httplib::Response& response) {
                            bodies.lock()->push_back(request.body);
                            response.status = 204;
                        });
    maker.start();

    TestApp app;
    app.state().http = std::make_shared<HttpClient>();
    app.state().user_retry_phrases->lock()->share_url = maker.url("/api/stt-phrases");
    app.ok("add_user_retry_phrase", {{"phrase", "Untertitel im Auftrag des ZDF"}});
    app.ok("update_user_retry_phrases_settings", {{"shareEnabled", false}});
    app.ok("update_user_retry_phrases_settings", {{"shareEnabled", true}, {"maxResponseLength", 80}});

    ASSERT_TRUE(eventually([&] { return !bodies.lock()->empty(); }));
    app.stop();
    const auto sent = bodies.copy();
    ASSERT_EQ(sent.size(), 1U);
    const auto body = parse_json(sent[0]).value();
    const auto today = format_local(app.clock->wall_time(), "%Y-%m-%d");
    EXPECT_EQ(body["phrases"], Json::array({{{"added", today}, {"phrase", "untertitel im auftrag des zdf"}}}))
        << sent[0];
    EXPECT_EQ(body["language"], "en");
}

}  // namespace
}  // namespace bw
