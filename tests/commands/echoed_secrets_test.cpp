#include "fakes/fake_clipboard.h"
#include "fakes/fake_shell.h"
#include "support/app/test_app.h"
#include "support/captured_log.h"
#include "support/echo_service.h"
#include "support/loopback_server.h"

#include <filesystem>

namespace bw {
namespace {

/// Everything that the program keeps under the home, one file after the other.
std::string all_files(const Path& home) {
    std::string text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.is_regular_file()) text += read_file(entry.path(), 64 << 20).value_or("") + "\n";
    return text;
}

TEST(SecretsInTheApp, AServiceThatEchoesTheRequestBringsNoSecretIntoAnyAnswerEventHistoryLogOrFile) {
    LoopbackServer<> echo;
    echo_everything(echo.server());
    echo.start();
    TestApp app;
    CapturedLog log;
    const std::vector<std::string> secrets{"sk-proj-Ab12cd34EF56gh78IJ90klMNopQR", "hdr-secret-1",
                                           "qry secret/2", "body-secret-3", "739"};
    const auto field = [](std::string name, std::string transport, bool secret) {
        return Json{{"name", name},
                    {"value", secret ? "" : "visible-marker"},
                    {"transport", transport},
                    {"is_secret", secret}};
    };
    app.ok("create_connection",
           {{"connection",
             {{"connection_id", "c1"},
              {"display_name", "Echo"},
              {"provider_id", "openai"},
              {"capabilities", {"llm"}},
              {"model_id", "m"},
              {"endpoint_url", echo.url("/v1")},
              {"custom_fields",
               Json::array({field("X-Team-Token", "header", true), field("region", "query", true),
                            field("account_ref", "body", true), field("pin", "body", true),
                            field("X-Plain", "header", false)})}}}});
    app.ok("save_connection_secret", {{"connectionId", "c1"},
                                      {"payload",
                                       {{"secret", secrets[0]},
                                        {"custom_field_secrets",
                                         {{"X-Team-Token", secrets[1]},
                                          {"region", secrets[2]},
                                          {"account_ref", secrets[3]},
                                          {"pin", secrets[4]}}}}}});

    const auto tested = app.ok("test_connection", {{"connectionId", "c1"}, {"testMessage", "ping"}});
    ASSERT_THAT(tested.dump(), testing::HasSubstr("visible-marker")) << "the echo came back";
    app.clipboard->copy_by_user({.text = "Some text to rewrite"});
    const auto run = app.call(
        "execute_action", {{"actionId", "default_rewrite"}, {"request", {{"execution_mode", "clipboard"}}}});
    ASSERT_FALSE(run);
    EXPECT_THAT(run.error(), testing::HasSubstr("visible-marker"));
    const auto history = app.ok("get_history").dump();
    EXPECT_THAT(history, testing::HasSubstr("Some text to rewrite"));
    app.stop();

    const std::string everything = tested.dump() + run.error() + history + app.shell->everything_emitted() +
                                   log.text() + all_files(app.home.path());
    for (const auto& form : forms_of(secrets)) EXPECT_EQ(everything.find(form), std::string::npos) << form;
}

}  // namespace
}  // namespace bw
