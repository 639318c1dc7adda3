/*
 * These tests send real requests to servers on this machine. The first fixture has a server that
 * can hold a call open, which shows how quickly the client lets go of it, and the second has two
 * origins that redirect to each other or onward. The server side records what it received, so the
 * tests judge redirects by the request that arrived and not only by the reply. Refusals are
 * checked by kind and, where the reason matters, by their detail text.
 */
#include "infrastructure/http/http_client.h"

#include "base/guarded.h"
#include "base/tasks.h"
#include "infrastructure/http/url.h"
#include "support/checks.h"
#include "support/loopback_server.h"

namespace bw {
namespace {

class HttpClientTest : public testing::Test {
public:
    // Releases the held handlers before the members go. The server is declared last and so
    // destroyed first, while the mutex and condition the handlers wait on still exist.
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
            // Counts arrivals and never goes down, so a test with two held calls in turn waits for
            // 1 and then for 2.
            ++held_;
            changed_.notify_all();
            changed_.wait_for(lock, 30s, [this] { return released_; });
            response.set_content("late", "text/plain");
        });
        server_.server().Get("/port", [](const httplib::Request& request, httplib::Response& response) {
            // The client's port identifies its connection: two replies with the same number came
            // over the same one.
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
        // The handlers need this mutex to count themselves and to wake, so it is not kept during
        // the sleep.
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
    // The optional tells "not ended yet" from "ended with a failure". It is read only after the
    // caller has been joined, so it needs no lock.
    std::optional<Result<HttpResponse, HttpFailure>> ended;
    std::thread caller([&] { ended = http.send({.method = "GET", .url = server_.url("/held")}); });
    ASSERT_TRUE(holding(1));
    // The bound of 500 ms is shorter than the library's own checks, so the abort has to wake the
    // transfer rather than wait to be noticed.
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
    // An aborted client refuses all later calls, so the second half needs a new one.
    HttpClient fresh;
    std::atomic<bool> stopped = false;
    tasks.spawn("call", [&] {
        const auto reply = fresh.send({.method = "GET", .url = server_.url("/held")});
        stopped = !reply && reply.error().kind == HttpFailureKind::aborted;
    });
    ASSERT_TRUE(holding(2));
    bool all_ended = false;
    // Nobody aborts this client. The send must see the stop request of the task it runs in and end
    // with the same kind of failure.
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
    // No redirect limit is set here, so the redirect itself is the reply: a success that carries
    // status 302.
    const auto moved = http.send({.method = "GET", .url = server_.url("/moved")});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 302);
    // A line break inside a value would begin a second header, so the request is refused as
    // invalid instead of being sent.
    const auto injected = http.send(
        {.method = "GET", .url = server_.url("/moved"), .headers = {{"X-Key", "a\r\nHost: evil.example"}}});
    ASSERT_FALSE(injected);
    EXPECT_EQ(injected.error().kind, HttpFailureKind::invalid_request);
    EXPECT_EQ(http.send({.url = "file:///etc/passwd"}).error().kind, HttpFailureKind::invalid_request);
}

/// Two origins on this machine: "here" sends its callers on, "there" answers what it was sent.
class Redirects : public testing::Test {
protected:
    Redirects() {
        auto& here = here_.server();
        here.Get("/to-there", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(there_url("/echo"));
        });
        here.Get("/scheme-relative", [this](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(fmt::format("//localhost:{}/echo", there_.port()));
        });
        here.Get("/same-origin", [](const httplib::Request&, httplib::Response& response) {
            // A relative address without a leading slash: from /same-origin it leads to /echo with
            // the query kept.
            response.set_redirect("echo?from=here");
        });
        here.Get("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            echo(request, response);
        });
        here.Post("/see-other", [](const httplib::Request&, httplib::Response& response) {
            // The two codes differ in what follows: 303 turns the POST into a GET, 307 repeats it
            // with its method and body.
            response.set_redirect("/echo", 303);
        });
        here.Post("/temporary", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/echo-post", 307);
        });
        here.Post("/echo-post", [this](const httplib::Request& request, httplib::Response& response) {
            echo(request, response);
        });
        // Each hop takes a while before it sends the caller on, without end.
        here.Get(R"(/slow/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            std::this_thread::sleep_for(300ms);
            response.set_redirect(fmt::format("/slow/{}", std::stoi(request.matches[1]) + 1));
        });
        here.Get("/away", [](const httplib::Request& request, httplib::Response& response) {
            // The caller names the target in the query, so one handler can send it to any address
            // a test needs.
            response.set_redirect(request.get_param_value("to"));
        });
        there_.server().Get("/echo", [this](const httplib::Request& request, httplib::Response& response) {
            echo(request, response);
        });
        here_.start();
        there_.start();
    }

    void echo(const httplib::Request& request, httplib::Response& response) {
        *seen_.lock() = request;
        response.set_content(request.method + " " + request.body, "text/plain");
    }
    [[nodiscard]] std::string there_url(std::string_view path) const {
        return fmt::format("http://localhost:{}{}", there_.port(), path);
    }
    HttpRequest get(std::string_view path) const {
        return {.method = "GET", .url = here_.url(path), .max_redirects = 3};
    }

    HttpClient http_;
    LoopbackServer<> here_;
    LoopbackServer<> there_;
    Guarded<httplib::Request> seen_{"Seen request"};
};

TEST_F(Redirects, AnotherOriginGetsNoHeaderThatCarriesASecret) {
    const std::string key = "sk-live-0123456789";
    auto request = get("/to-there");
    // Authorization and Cookie go by their names. X-Api-Key holds the listed secret as its whole
    // value and X-Signed holds it in the middle, so a comparison of whole values would let the
    // latter through.
    request.headers = {{"Authorization", "Bearer " + key}, {"Cookie", "session=1"}, {"X-Api-Key", key},
                       {"X-Signed", "v1:" + key + ":sig"}, {"Range", "bytes=0-"},   {"Accept", "text/plain"}};
    request.secrets = {key};
    request.basic_auth = std::pair{"user", "password"};
    const auto moved = http_.send(request);
    ASSERT_TRUE(moved) << moved.error().detail;
    EXPECT_TRUE(moved->ok()) << moved->status;
    {
        // Copies the request and releases the lock at the end of the statement; the handler needs
        // that lock for the next call.
        const auto seen = *seen_.lock();
        EXPECT_EQ(seen.get_header_value("Host"), fmt::format("localhost:{}", there_.port()));
        for (const auto* dropped : {"Authorization", "Cookie", "X-Api-Key", "X-Signed"})
            EXPECT_FALSE(seen.has_header(dropped)) << dropped;
        EXPECT_EQ(seen.get_header_value("Range"), "bytes=0-") << "a resumed download goes on resuming";
        EXPECT_EQ(seen.get_header_value("Accept"), "text/plain");
    }

    // Within the origin everything goes along.
    request.url = here_.url("/same-origin");
    ASSERT_TRUE(http_.send(request));
    const auto seen = *seen_.lock();
    EXPECT_EQ(seen.get_param_value("from"), "here");
    EXPECT_EQ(seen.get_header_value("X-Api-Key"), key);
    EXPECT_TRUE(seen.has_header("Authorization"));
}

TEST_F(Redirects, LocationIsReadAsABrowserReadsIt) {
    const auto moved = http_.send(get("/scheme-relative"));
    ASSERT_TRUE(moved) << moved.error().detail;
    EXPECT_EQ(moved->body, "GET ");
    EXPECT_EQ(seen_.lock()->get_header_value("Host"), fmt::format("localhost:{}", there_.port()));

    // No method is given: the default is POST, as the "POST form" reply below shows.
    HttpRequest post{.url = here_.url("/see-other"),
                     .headers = {{"Content-Type", "text/plain"}},
                     .body = "form",
                     .max_redirects = 3};
    EXPECT_EQ(http_.send(post).value().body, "GET ") << "303 goes on as a GET without the body";
    // The header described a body that is no longer sent, so it goes too.
    EXPECT_FALSE(seen_.lock()->has_header("Content-Type"));
    post.url = here_.url("/temporary");
    EXPECT_EQ(http_.send(post).value().body, "POST form") << "307 keeps both";

    auto unfollowed = get("/to-there");
    // With 0 the redirect is handed back to the caller instead of failing as one too many.
    unfollowed.max_redirects = 0;
    EXPECT_EQ(http_.send(unfollowed).value().status, 302);
}

TEST_F(Redirects, AChainOfRedirectsHasOneTimeOutAndAnEnd) {
    auto slow = get("/slow/0");
    // Each hop takes 300 ms, well under the limit, so only a time-out over the whole chain can
    // strike: two hops end at 600 ms and the third is cut off at 700 ms.
    slow.timeout = 700ms;
    const auto start = std::chrono::steady_clock::now();
    const auto timed_out = http_.send(slow);
    ASSERT_FALSE(timed_out);
    EXPECT_EQ(timed_out.error().kind, HttpFailureKind::timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1200ms);

    // Now the count ends it: /slow/0 to /slow/2 use up the three redirects allowed, and the one
    // sent by /slow/3 is refused after about 1.2 s.
    slow.timeout = 10s;
    const auto endless = http_.send(slow);
    ASSERT_FALSE(endless);
    EXPECT_EQ(endless.error().detail, "too many redirects");
}

TEST_F(Redirects, EveryHopIsChecked) {
    // Apart from the first and last, the targets use HTTPS, so they get past the check for plain
    // HTTP and are refused for their address or user name.
    for (const auto& [target, reason] : std::vector<std::pair<std::string, std::string>>{
             {"http://models.example/file", "a redirect to a plain-HTTP address"},
             {"https://10.1.2.3/file", "a redirect to a private network address"},
             {"https://169.254.169.254/latest/meta-data", "a redirect to a private network address"},
             {"https://[fd00::1]/file", "a redirect to a private network address"},
             {"https://user@models.example/file", "a redirect to an address with a user name in it"},
             {"file:///etc/passwd", "a redirect to an address that is not HTTP"},
         }) {
        auto away = get("/away");
        // Encoding keeps the target's own colons, slashes and @ inside the one query value.
        away.url += "?to=" + percent_encode(target);
        const auto refused = http_.send(away);
        ASSERT_FALSE(refused) << target;
        EXPECT_EQ(refused.error().kind, HttpFailureKind::redirect_refused) << target;
        EXPECT_EQ(refused.error().detail, reason) << target;
    }
    // A caller's own rule stands in for the default one.
    auto ruled = get("/to-there");
    // The default rule lets this redirect pass, as the tests above show, so the refusal proves
    // that the caller's rule was asked. It receives the full resolved address, and its message
    // becomes the failure's detail.
    ruled.redirect_rule = [](std::string_view url) -> Result<> { return fail("not {}", url); };
    EXPECT_EQ(http_.send(ruled).error().detail, fmt::format("not {}", there_url("/echo")));
}

}  // namespace
}  // namespace bw
