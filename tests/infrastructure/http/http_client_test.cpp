#include "infrastructure/http/http_client.h"

#include "base/tasks.h"
#include "support/checks.h"
#include "support/loopback_server.h"

namespace bw {
namespace {

class HttpClientTest : public testing::Test {
public:
    ~HttpClientTest() override {
        const std::scoped_lock lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

protected:
    HttpClientTest() {
        // Holds every call until the test ends, so that only the client can end it sooner.
        server_.server().Get("/held", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            ++held_;
            changed_.notify_all();
            changed_.wait_for(lock, 30s, [this] { return released_; });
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

    /// Waits until the server holds `count` calls, then leaves them idle past the transfer library's
    /// own checks, which come about once a second.
    [[nodiscard]] bool holding(int count) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, 30s, [&] { return held_ >= count; })) return false;
        lock.unlock();
        std::this_thread::sleep_for(300ms);
        return true;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool released_ = false;
    LoopbackServer<> server_;
};

/// How long `end` takes.
template <class End>
std::chrono::steady_clock::duration time_of(End end) {
    const auto start = std::chrono::steady_clock::now();
    end();
    return std::chrono::steady_clock::now() - start;
}

TEST_F(HttpClientTest, ExitAndStopRequestsEndATransferAtOnce) {
    HttpClient http;
    std::optional<Result<HttpResponse, HttpFailure>> ended;
    std::thread caller([&] { ended = http.send({.method = "GET", .url = server_.url("/held")}); });
    ASSERT_TRUE(holding(1));
    EXPECT_LT(time_of([&] {
                  http.abort_all();
                  caller.join();
              }),
              500ms);
    ASSERT_TRUE(ended && !*ended);
    EXPECT_EQ(ended->error().kind, HttpFailureKind::aborted);
    EXPECT_EQ(http.send({.method = "GET", .url = server_.url("/held")}).error().kind,
              HttpFailureKind::aborted)
        << "and every later one";

    Tasks tasks;
    HttpClient fresh;
    std::atomic<bool> stopped = false;
    tasks.spawn("call", [&] {
        const auto reply = fresh.send({.method = "GET", .url = server_.url("/held")});
        stopped = !reply && reply.error().kind == HttpFailureKind::aborted;
    });
    ASSERT_TRUE(holding(2));
    bool all_ended = false;
    EXPECT_LT(time_of([&] { all_ended = tasks.stop(30s); }), 500ms);
    EXPECT_TRUE(all_ended && stopped);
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
