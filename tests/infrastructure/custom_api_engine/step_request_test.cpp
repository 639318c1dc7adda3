/*
 * Sends custom API steps to two loopback servers and checks both the request that arrived and the
 * values or error that came back. Most tests build a step, run it directly as step 1, then read
 * the recorded request and the variable context, where extracted values stand under names such as
 * steps.1.v. The later tests go through a whole provider instead: they write a configuration as
 * JSON into a custom field of the connection and count calls of the callback given to the
 * provider.
 */
#include "infrastructure/custom_api_engine/custom_api_engine.h"
#include "infrastructure/http/http_client.h"
#include "support/loopback_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace bw {
namespace {

using testing::HasSubstr;
using testing::Not;

// Holds a space and an ampersand, so a key put into a query unencoded would not come back whole.
const std::vector<std::string> secrets{"sk-secret-value 1&2"};

// GoogleTest builds a new fixture for each test, so servers and recorded request never carry over.
// Steps start at origin_; other_ listens on its own port and so counts as another origin.
class StepRequest : public testing::Test {
protected:
    StepRequest() {
        auto& server = origin_.server();
        server.Get("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            *seen_.lock() = request;
            // The text x lies at a.0.b, the path that step() extracts.
            response.set_content(R"({"a":[{"b":"x"}]})", "application/json");
        });
        server.Post("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            *seen_.lock() = request;
            // Returning the body unchanged lets a test extract values from what it sent itself.
            response.set_content(request.body, "application/json");
        });
        server.Get("/away", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(other_.url("/echo"));
        });
        // The target has no scheme but names a host. Code that took every leading slash for a path
        // would stay on origin_.
        server.Get("/scheme-relative", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(fmt::format("//localhost:{}/echo", other_.port()));
        });
        // Three hops of 400 ms each before the answer.
        server.Get(R"(/hop/(\d))", [](const httplib::Request& request, httplib::Response& response) {
            // Starting at /hop/0, hops 0, 1 and 2 redirect and hop 3 answers. All four sleep, so
            // the whole chain takes at least 1.6 seconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            const int hop = std::stoi(request.matches[1]);
            if (hop < 3)
                response.set_redirect(fmt::format("/hop/{}", hop + 1));
            else
                response.set_content("{}", "application/json");
        });
        // Never gives an answer, so only a limit on redirects or time can end the step.
        server.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/loop");
        });
        server.Get("/fail", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            // Puts the key into the error text on purpose, so that a test can see it removed from
            // the message.
            response.set_content(fmt::format("bad key {}", secrets[0]), "text/plain");
        });
        server.Get("/index", [](const httplib::Request& request, httplib::Response& response) {
            // The parameter is a string, so index 0 is answered as {"i":"0"}, with the digit in
            // quotes.
            response.set_content(nlohmann::json{{"i", request.get_param_value("i")}}.dump(),
                                 "application/json");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            response.set_content("{}", "application/json");
        });
        other_.server().Get("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            *seen_.lock() = request;
            response.set_content("{}", "application/json");
        });
        // The redirect handlers ask other_ for its address only when a request arrives, by which
        // time both servers have been started.
        origin_.start();
        other_.start();
    }

    // Runs the step as number 1, which fixes both the steps.1 prefix of extracted values and the
    // "Step 1" in error messages. The context is passed by reference, so the caller reads the
    // results there.
    ProviderResult<StepReply> run(const CustomApiStep& step, VariableContext& context,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        KnownSecrets known{secrets[0]};
        return execute_custom_api_step({.number = 1, .http = http_, .timeout = timeout, .secrets = known},
                                       step, context);
    }

    // Leaves the method at its default, and the tests that post set it themselves. The one
    // extraction fits the answer of GET /echo.
    CustomApiStep step(std::string url) const {
        return {
            .name = "s", .url = std::move(url), .extract = {{"v", CustomApiExtractionSource::body, "a.0.b"}}};
    }

    HttpClient http_;
    LoopbackServer<> origin_;
    LoopbackServer<> other_;
    // Written by the echo handlers of both servers and read by the test, hence the guard. It holds
    // the last request that reached an echo route; local_port tells which server took it.
    Guarded<httplib::Request> seen_{"Seen request"};
};

TEST_F(StepRequest, RefusesAddressesThatLeaveThisMachineInClearOrClimbOut) {
    VariableContext context{{"api_key", secrets[0]}};
    // In the first address localhost:1 is user information, and the host is what follows the @. In
    // the fourth, %2e%2e is the encoded form of two dots.
    for (const auto* url :
         {"http://localhost:1@evil.example/", "http://evil.example/", "HTTPS://evil.example/",
          "https://h/a/%2e%2e/b", "https://h/a\\..\\b", "https://h/a/.."}) {
        const auto reply = run(step(url), context);
        ASSERT_FALSE(reply) << url;
        EXPECT_EQ(reply.error().category, ErrorCategory::auth_missing) << url;
    }
    auto broken = step(origin_.url("/echo"));
    // The line break in the value would end this header and begin a second one, X-Injected.
    broken.headers = {{"X-A", "a\r\nX-Injected: 1"}};
    EXPECT_FALSE(run(broken, context));
    // The echo route would have supplied a.0.b, so a missing value shows that nothing was
    // extracted from an answer.
    EXPECT_TRUE(context.find("steps.1.v") == context.end());
}

TEST_F(StepRequest, SendsTheUserTextAsOneQueryValueAndExtractsByEitherPath) {
    // Pasted in unencoded, this text would give q the value a, add a parameter b and lose d to the
    // fragment.
    VariableContext context{{"prompt", "a&b=c#d"}};
    const auto reply = run(step(origin_.url("/echo?q={{prompt}}")), context);
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(seen_.lock()->get_param_value("q"), "a&b=c#d");
    EXPECT_EQ(context.at("steps.1.v"), "x");
}

TEST_F(StepRequest, SortsAJsonBodyAndSendsItsContentTypeOnce) {
    auto post = step(origin_.url("/echo"));
    post.method = CustomApiHttpMethod::post;
    // The keys stand out of order and the prompt contains quotes: the body must arrive sorted,
    // with the quotes escaped and 1.0 not shortened to 1.
    post.body = R"({"z": "{{prompt}}", "a": 1.0})";
    VariableContext context{{"prompt", "say \"hi\""}};
    ASSERT_TRUE(run(post, context));
    const auto seen = *seen_.lock();
    EXPECT_EQ(seen.body, R"({"a":1.0,"z":"say \"hi\""})");
    // Counts the header, since a mere check for its presence would miss a duplicate.
    EXPECT_EQ(seen.get_header_value_count("Content-Type"), 1u);
}

TEST_F(StepRequest, AJsonBodyKeepsEveryNumberAsTheTemplateRenderedIt) {
    auto post = step(origin_.url("/echo"));
    post.method = CustomApiHttpMethod::post;
    // These numbers change if they pass through ordinary number types: the 30 digits of n fit
    // neither 64 bits nor a double, -9223372036854775809 is one below the smallest signed 64-bit
    // integer, 1E5 could be rewritten, and an integer -0 would lose its sign.
    post.body = R"({"big": {{n}}, "f": [0.1, 1E5, 1.0, -2.50, 5e-324, -0.0, 1E2],)"
                R"( "i": [-7, 18446744073709551615, -9223372036854775809, {{zero}}, 0]})";
    // The service answers what it got; a value taken from the answer keeps its digits too.
    post.extract = {{"big", CustomApiExtractionSource::body, "big"},
                    {"f", CustomApiExtractionSource::body, "f"}};
    // Indexes count from zero, so i.3 is the fourth element, the one rendered from {{zero}}.
    post.extract.push_back({"zero", CustomApiExtractionSource::body, "i.3"});
    VariableContext context{{"n", "123456789012345678901234567890"}, {"zero", "-0"}};
    ASSERT_TRUE(run(post, context));
    // Only the blanks differ from the template, because big, f and i already stand in sorted
    // order.
    EXPECT_EQ(seen_.lock()->body,
              R"({"big":123456789012345678901234567890,"f":[0.1,1E5,1.0,-2.50,5e-324,-0.0,1E2],)"
              R"("i":[-7,18446744073709551615,-9223372036854775809,-0,0]})");
    EXPECT_EQ(context.at("steps.1.big"), "123456789012345678901234567890");
    EXPECT_EQ(context.at("steps.1.f"), "[0.1,1E5,1.0,-2.50,5e-324,-0.0,1E2]");
    EXPECT_EQ(context.at("steps.1.zero"), "-0");
}

TEST_F(StepRequest, AQueryKeyGoesIntoTheQueryBeforeAFragment) {
    VariableContext context{{"api_key", secrets[0]}};
    // A key appended at the very end would land in the fragment, which is not sent to a server.
    // The question mark in the second path belongs to the fragment, while its real query already
    // holds q and must be extended.
    for (const auto* path : {"/echo#part", "/echo?q=1#part?x", "/echo"}) {
        auto keyed = step(origin_.url(path));
        keyed.auth = CustomApiAuth{{CustomApiAuthKind::api_key_query, "key"}, "{{api_key}}"};
        ASSERT_TRUE(run(keyed, context)) << path;
        EXPECT_EQ(seen_.lock()->get_param_value("key"), secrets[0]) << path;
    }
    // Looks at the last request of the loop, whose path has no q. Reordering the paths would
    // change this result.
    EXPECT_EQ(seen_.lock()->get_param_value("q"), "");
}

TEST_F(StepRequest, AFormWithoutPartsSendsNoBodyAndNoContentType) {
    // A missing list and an empty one must behave alike, and the plain body must not be sent in
    // their place.
    for (const auto& parts : {std::optional<std::vector<CustomApiMultipartPart>>(),
                              std::optional(std::vector<CustomApiMultipartPart>{})}) {
        auto post = step(origin_.url("/echo"));
        post.method = CustomApiHttpMethod::post;
        post.body_content_type = "multipart/form-data";
        post.body = "unused";
        post.multipart_parts = parts;
        VariableContext context;
        ASSERT_TRUE(run(post, context));
        const auto seen = *seen_.lock();
        EXPECT_EQ(seen.body, "");
        EXPECT_FALSE(seen.has_header("Content-Type")) << seen.get_header_value("Content-Type");
    }
}

TEST_F(StepRequest, RedirectsAreCheckedAndCarryNoKeyToAnotherOrigin) {
    auto away = step(origin_.url("/away"));
    // The token is not among the known secrets, so X-Auth cannot be recognised by its value; it
    // has to be dropped because it carries the step's auth. X-Trace holds no key and must survive
    // the redirect.
    away.auth = CustomApiAuth{{CustomApiAuthKind::api_key_header, "X-Auth"}, "{{token}}"};
    away.headers = {{"X-Goog-Api-Key", "{{api_key}}"}, {"X-Trace", "t-1"}};
    VariableContext context{{"api_key", secrets[0]}, {"token", "tok-not-listed"}};
    ASSERT_TRUE(run(away, context));
    {
        const auto seen = *seen_.lock();
        // Proves that the redirect was followed to the other server, without which the missing
        // headers would mean nothing.
        EXPECT_EQ(seen.local_port, other_.port());
        EXPECT_FALSE(seen.has_header("X-Auth"));
        EXPECT_FALSE(seen.has_header("X-Goog-Api-Key")) << "a key in the step's own headers stays behind too";
        EXPECT_EQ(seen.get_header_value("X-Trace"), "t-1");
    }

    // Read as a browser reads it: another host, not a path on this one.
    auto relative = step(origin_.url("/scheme-relative"));
    relative.headers = {{"X-Goog-Api-Key", "{{api_key}}"}};
    ASSERT_TRUE(run(relative, context));
    EXPECT_EQ(seen_.lock()->local_port, other_.port());
    EXPECT_FALSE(seen_.lock()->has_header("X-Goog-Api-Key"));

    const auto loop = run(step(origin_.url("/loop")), context);
    ASSERT_FALSE(loop);
    EXPECT_THAT(loop.error().message, HasSubstr("too many redirects"));
}

TEST_F(StepRequest, AStepWaitsNoLongerThanItsTimeOutAcrossRedirects) {
    VariableContext context;
    EXPECT_TRUE(run(step(origin_.url("/hop/0")), context, std::chrono::seconds(5)));
    const auto start = std::chrono::steady_clock::now();
    // Each hop takes 400 ms, so a limit that began anew at every redirect would never run out.
    // Counted over the chain, 1000 ms ends during the third hop.
    const auto late = run(step(origin_.url("/hop/0")), context, std::chrono::milliseconds(1000));
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message, step_timed_out);
    // The bound lies below the 1.6 seconds of the full chain, so waiting for the end and only then
    // reporting a time-out would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

TEST_F(StepRequest, ErrorsNeverCarryTheKey) {
    VariableContext context{{"api_key", secrets[0]}};
    const auto reply = run(step(origin_.url("/fail")), context);
    ASSERT_FALSE(reply);
    // The status and the words around the key stay readable; only the key itself must go.
    EXPECT_THAT(reply.error().message, HasSubstr("Step 1 's' API Error (500): bad key"));
    EXPECT_THAT(reply.error().message, Not(HasSubstr("sk-secret")));
    const auto slow = run(step(origin_.url("/slow")), context, std::chrono::milliseconds(200));
    ASSERT_FALSE(slow);
    EXPECT_EQ(slow.error().message, step_timed_out);
}

TEST_F(StepRequest, ARunContinuesPastAFailedStepAndAnswersTheNamedValue) {
    auto provider =
        make_custom_api_provider(std::make_shared<HttpClient>(), [] { return ProviderResult<>{}; });
    CustomApiConfig config{.steps = {step(origin_.url("/fail")), step(origin_.url("/echo"))},
                           .result_from = "steps.2.v"};
    // Without this the failure of step 1 would be the answer. Step 2 then sends the recorded error
    // on in a header, which shows that later steps can read it.
    config.steps[0].on_error = CustomApiOnError::continue_run;
    config.steps[1].headers = {{"X-Earlier", "{{steps.1.__error}}"}};
    ProviderConfig connection{.api_key = secrets[0]};
    connection.custom_fields.push_back(
        {std::string(custom_api_config_field), write_custom_api_config_json(config)});
    const auto reply = provider->chat({{.role = "user", .content = "hi"}}, connection);
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(reply->text, "x");
    EXPECT_THAT(seen_.lock()->get_header_value("X-Earlier"), HasSubstr("API Error (500)"));

    int counted = 0;
    auto limited = make_custom_api_provider(std::make_shared<HttpClient>(), [&]() -> ProviderResult<> {
        // Allows one call and refuses the second. The failed first step uses up the allowance, so
        // the refusal meets step 2 and becomes the error of the whole chat.
        if (++counted > 1) return provider_failure(ErrorCategory::api_limit_error, "limit");
        return {};
    });
    config.steps[0].on_error = CustomApiOnError::skip;
    // The provider reads the configuration from this text, so a change to config has no effect
    // until it is written again.
    connection.custom_fields.back().value = write_custom_api_config_json(config);
    const auto refused = limited->chat({{.role = "user", .content = "hi"}}, connection);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().category, ErrorCategory::api_limit_error);
}

TEST_F(StepRequest, ALoopCollectsUpToItsCapAndStopsWhereItsBreakTurnsTrue) {
    int requests = 0;
    auto provider = make_custom_api_provider(std::make_shared<HttpClient>(), [&] {
        ++requests;
        return ProviderResult<>{};
    });
    // Runs one looping step and returns its text. A failure comes back as text too, so a
    // comparison that fails prints the reason.
    const auto answer = [&](CustomApiLoopConfig loop, std::string result_from = "steps.1.v") {
        CustomApiStep looping{.name = "s",
                              .url = origin_.url("/index?i={{loop_index}}"),
                              .extract = {{"v", CustomApiExtractionSource::body, "i"}},
                              .loop_config = std::move(loop)};
        CustomApiConfig config{.steps = {std::move(looping)}, .result_from = std::move(result_from)};
        ProviderConfig connection;
        connection.custom_fields.push_back(
            {std::string(custom_api_config_field), write_custom_api_config_json(config)});
        // Starts the count afresh, so that a check after a call sees only the requests of that
        // call.
        requests = 0;
        const auto reply = provider->chat({{.role = "user", .content = "hi"}}, connection);
        return reply ? reply->text : "error: " + reply.error().message;
    };
    std::string up_to_29;
    for (int i = 0; i < 30; ++i) up_to_29 += (i ? "\n" : "") + std::to_string(i);

    // Forty iterations are asked for but the loop stops after 30, giving 0 to 29 joined by line
    // breaks.
    EXPECT_EQ(answer({.max_iterations = 40, .result_mode = ResultMode::append}), up_to_29);
    EXPECT_EQ(requests, 30);
    EXPECT_EQ(answer({.max_iterations = 3, .result_mode = ResultMode::last}), "2");
    // "0" counts as false, "1" as true: the iteration that breaks is still collected.
    EXPECT_EQ(answer({.max_iterations = 5, .break_when = "{{steps.1.v}}", .result_mode = ResultMode::append}),
              "0\n1");
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(answer({.max_iterations = 2}, "loop_index"), "") << "the index lives only while the loop runs";
}

TEST_F(StepRequest, AFalseConditionSkipsTheStepWithoutCountingIt) {
    int requests = 0;
    auto provider = make_custom_api_provider(std::make_shared<HttpClient>(), [&] {
        ++requests;
        return ProviderResult<>{};
    });
    // Blanks around null are ignored, whereas False with a capital counts as true. The chat has no
    // image, so {{has_image}} must come out false.
    for (auto [condition, runs] : {std::pair{"{{has_image}}", false},
                                   {" null ", false},
                                   {"0", false},
                                   {"False", true},
                                   {"{{prompt}}", true}}) {
        CustomApiConfig config{.steps = {step(origin_.url("/echo"))}, .result_from = "steps.1.v"};
        config.steps[0].condition = condition;
        ProviderConfig connection;
        connection.custom_fields.push_back(
            {std::string(custom_api_config_field), write_custom_api_config_json(config)});
        requests = 0;
        const auto reply = provider->chat({{.role = "user", .content = "hi"}}, connection);
        ASSERT_TRUE(reply) << condition;
        // A skipped step leaves steps.1.v unset, and naming it as the result then gives an empty
        // text, not an error.
        EXPECT_EQ(reply->text, runs ? "x" : "") << condition;
        EXPECT_EQ(requests, runs ? 1 : 0) << condition;
    }
}

}  // namespace
}  // namespace bw
