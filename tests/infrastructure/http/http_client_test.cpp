#include "infrastructure/http/http_client.h"

#include "base/tasks.h"
#include "support/checks.h"
#include "support/loopback_server.h"

namespace bw {
namespace {

class HttpClientTest : public testing::Test {
protected:
    HttpClientTest() {
        server_.server().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(2s);
            response.set_content("late", "text/plain");
        });
        server_.server().Get("/port", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::to_string(request.remote_port), "text/plain");
        });
        server_.server().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/elsewhere");
        });
        server_.start();
    }

    LoopbackServer<> server_;
};

TEST_F(HttpClientTest, ExitAndStopRequestsEndATransferAtOnce) {
    HttpClient http;
    std::optional<Result<HttpResponse, HttpFailure>> ended;
    std::thread caller([&] { ended = http.send({.method = "GET", .url = server_.url("/slow")}); });
    std::this_thread::sleep_for(200ms);
    const auto aborted_at = std::chrono::steady_clock::now();
    http.abort_all();
    caller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - aborted_at, 1s);
    ASSERT_TRUE(ended && !*ended);
    EXPECT_EQ(ended->error().kind, HttpFailureKind::aborted);
    EXPECT_EQ(http.send({.method = "GET", .url = server_.url("/slow")}).error().kind,
              HttpFailureKind::aborted)
        << "and every later one";

    Tasks tasks;
    HttpClient fresh;
    std::atomic<bool> stopped = false;
    tasks.spawn("call", [&] {
        const auto reply = fresh.send({.method = "GET", .url = server_.url("/slow")});
        stopped = !reply && reply.error().kind == HttpFailureKind::aborted;
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(tasks.stop(1s));
    EXPECT_TRUE(stopped);
}

TEST_F(HttpClientTest, CallsShareTheOpenConnection) {
    HttpClient http;
    const auto first = http.send({.method = "GET", .url = server_.url("/port")});
    const auto second = http.send({.method = "GET", .url = server_.url("/port")});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->body, second->body) << "the same client port";
}

TEST_F(HttpClientTest, RedirectsAreNotFollowedAndHeadersCannotBeInjected) {
    HttpClient http;
    const auto moved = http.send({.method = "GET", .url = server_.url("/moved")});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 302);
    const auto injected = http.send(
        {.method = "GET", .url = server_.url("/moved"), .headers = {{"X-Key", "a\r\nHost: evil.example"}}});
    ASSERT_FALSE(injected);
    EXPECT_EQ(injected.error().kind, HttpFailureKind::invalid_request);
    EXPECT_EQ(http.send({.url = "file:///etc/passwd"}).error().kind, HttpFailureKind::invalid_request);
}

}  // namespace
}  // namespace bw
