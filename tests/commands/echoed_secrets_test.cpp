/*
 * Runs the app against servers that refuse each request and echo it back, then searches all that
 * the app produced for the secrets it had sent. Each case supplies a connection, its secrets and a
 * harmless text from the same request. Finding that text in the answers proves that the echo
 * arrived, without which the absence of secrets would mean nothing. Answers, errors, history,
 * emitted events, the log and the files of the home are joined into one string and searched
 * together.
 */
#include "base/clock.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_shell.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/providers/clients.h"
#include "infrastructure/providers/oauth2_tokens.h"
#include "infrastructure/providers/provider_registry.h"
#include "support/app/test_app.h"
#include "support/captured_log.h"
#include "support/echo_service.h"
#include "support/loopback_server.h"
#include "support/test_certificates.h"

#include <filesystem>
#include <functional>

namespace bw {
namespace {

/// Everything that the program keeps under the home, one file after the other.
std::string all_files(const Path& home) {
    // A file that cannot be read adds only the newline. That newline also keeps the end of one
    // file and the start of the next from forming a match together.
    std::string text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.is_regular_file()) text += read_file(entry.path(), 64 << 20).value_or("") + "\n";
    return text;
}

/// A service that refuses and echoes every request, over plain HTTP and over TLS with its own authority.
struct Echoes {
    // The echo handlers are installed before each server starts, so no request can meet a server
    // without them.
    Echoes() {
        echo_everything(plain.server());
        plain.start();
        echo_everything(tls.server());
        tls.start();
    }

    // The order of these members matters: the certificates are made in the folder, and the TLS
    // server takes their paths when it is constructed.
    TempDir folder;
    TestCertificates certificates = TestCertificates::make(folder);
    LoopbackServer<> plain;
    LoopbackServer<httplib::SSLServer> tls{certificates.server.c_str(), certificates.server_key.c_str()};
};

/// A connection of one kind, the secrets that it is given, and a text that shows in the echo of its request.
struct SecretCase {
    std::string name;
    // A function rather than a finished value, because the URLs are known only once the servers of
    // that run exist.
    std::function<Json(const Echoes&)> connection;
    Json secret_payload;
    std::vector<std::string> secrets;
    std::string echo_shows;
};

// A secret field is created with an empty value, and its real one arrives later under the same
// name in custom_field_secrets. A field that is not secret carries the marker that the test
// expects to see in the echo.
Json field(std::string name, std::string transport, bool secret) {
    return Json{{"name", name},
                {"value", secret ? "" : "visible-marker"},
                {"transport", transport},
                {"is_secret", secret}};
}

const std::vector<SecretCase>& secret_cases() {
    static const std::vector<SecretCase> cases{
        {.name = "OpenAI key and secret fields in the header, the query and the body",
         .connection =
             [](const Echoes& echoes) {
                 // The secret fields cover three ways into a request: header, query and body. The
                 // value for region has a space and a slash, which look different once they are
                 // encoded in a URL.
                 return Json{{"provider_id", "openai"},
                             {"endpoint_url", echoes.plain.url("/v1")},
                             {"custom_fields",
                              Json::array({field("X-Team-Token", "header", true),
                                           field("region", "query", true), field("account_ref", "body", true),
                                           field("pin", "body", true), field("X-Plain", "header", false)})}};
             },
         .secret_payload = {{"secret", "sk-jvfc-Dg54za24PU95qi47PJ87rdHBohMV"},
                            {"custom_field_secrets",
                             {{"X-Team-Token", "hdr-secret-1"},
                              {"region", "qry secret/2"},
                              {"account_ref", "body-secret-3"},
                              {"pin", "739"}}}},
         .secrets = {"sk-jvfc-Dg54za24PU95qi47PJ87rdHBohMV", "hdr-secret-1", "qry secret/2", "body-secret-3",
                     "739"},
         .echo_shows = "visible-marker"},
        {.name = "custom API with basic authentication",
         .connection =
             [](const Echoes& echoes) {
                 // With the saved key filled in, the credential becomes "me:plain key/with+signs".
                 // Basic authentication sends that pair as one base64 value, so the pair is listed
                 // among the secrets beside the key itself.
                 const Json step{
                     {"name", "Send"},
                     {"method", "POST"},
                     {"url", echoes.plain.url("/run")},
                     {"auth", {{"auth_type", "basic"}, {"credential", "me:{{api_key}}"}}},
                     {"headers", Json::array({{{"key", "X-Plain"}, {"value", "visible-marker"}}})},
                     {"body", R"({"text": "{{prompt}}"})"},
                     {"extract", Json::array()}};
                 return Json{{"provider_id", "custom_api"},
                             {"custom_api_config",
                              {{"version", 1},
                               {"variables", Json::array()},
                               {"steps", {step}},
                               {"result_from", "steps.1.text"}}}};
             },
         .secret_payload = {{"secret", "plain key/with+signs"}},
         .secrets = {"plain key/with+signs", "me:plain key/with+signs"},
         .echo_shows = "visible-marker"},
        {.name = "Azure OpenAI with an OAuth2 client secret",
         .connection =
             [](const Echoes& echoes) {
                 // Only the token URL uses TLS. The text expected from the echo,
                 // grant_type=client_credentials, belongs to the token request, so this case is
                 // about the client secret leaking from that exchange.
                 return Json{{"provider_id", "azure-openai"},
                             {"endpoint_url", echoes.plain.url()},
                             {"auth_method", "oauth2"},
                             {"token_url", echoes.tls.url("/token", "https")}};
             },
         .secret_payload = {{"client_id", "client-7"}, {"client_secret", "s3cret-value"}},
         .secrets = {"s3cret-value", "client-7:s3cret-value"},
         .echo_shows = "grant_type=client_credentials"},
    };
    return cases;
}

TEST(SecretsInTheApp, AServiceThatEchoesTheRequestBringsNoSecretIntoAnyAnswerEventHistoryLogOrFile) {
    // Servers, app and log are new for each case, so a secret that is found belongs to the case
    // named in the trace.
    for (const auto& row : secret_cases()) {
        SCOPED_TRACE(row.name);
        Echoes echoes;
        TestApp app;
        CapturedLog log;
        // The program trusts only the system's authorities; this one trusts the echo's as well.
        app.state().provider_registry->lock()->set_factory(
            "azure-openai",
            [http = std::make_shared<HttpClient>(HttpClientOptions{.ca_file = echoes.certificates.authority}),
             clock = app.state().platform.clock] {
                // The HTTP client is made once in the capture and serves both the token requests
                // and the provider's own, so both accept the test authority. Each call of the
                // factory makes a new token store.
                return make_azure_client({"azure-openai", "Azure OpenAI"}, http,
                                         std::make_shared<OAuth2Tokens>(http, clock));
            });
        auto connection = row.connection(echoes);
        // Adds the fields that all cases share, so the case itself describes only what sets its
        // provider and authentication apart.
        connection.update({{"connection_id", "c1"},
                           {"display_name", "Echo"},
                           {"capabilities", {"llm"}},
                           {"model_id", "m"}});
        app.ok("create_connection", {{"connection", connection}});
        app.ok("save_connection_secret", {{"connectionId", "c1"}, {"payload", row.secret_payload}});

        // The command itself succeeds even though the service refuses; the refusal and its echo
        // are inside the answer.
        const auto tested = app.ok("test_connection", {{"connectionId", "c1"}, {"testMessage", "ping"}});
        ASSERT_THAT(tested.dump(), testing::HasSubstr(row.echo_shows)) << "the echo came back";
        // Puts text on the clipboard first, because the action below runs in clipboard mode and
        // takes its input from there.
        app.clipboard->copy_by_user({.text = "Some text to rewrite"});
        const auto run = app.call("execute_action", {{"actionId", "default_rewrite"},
                                                     {"request", {{"execution_mode", "clipboard"}}}});
        // Here the refusal makes the command fail, so the echo has to be looked for in the error
        // text.
        ASSERT_FALSE(run);
        EXPECT_THAT(run.error(), testing::HasSubstr(row.echo_shows));
        const auto history = app.ok("get_history").dump();
        // Shows that the failed run was recorded, so the search below covers a history entry that
        // really exists.
        EXPECT_THAT(history, testing::HasSubstr("Some text to rewrite"));
        // The app is stopped before the log and files are collected, so that what it writes while
        // shutting down is searched too.
        app.stop();

        const std::string everything = tested.dump() + run.error() + history +
                                       app.shell->everything_emitted() + log.text() +
                                       all_files(app.home.path());
        // Searches for each form that forms_of gives for the secrets, not just for the text as it
        // was typed in.
        for (const auto& form : forms_of(row.secrets))
            EXPECT_EQ(everything.find(form), std::string::npos) << form;
    }
}

}  // namespace
}  // namespace bw
