#pragma once

#include "base/result.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

using namespace std::chrono_literals;

inline constexpr std::size_t mebibyte = 1024 * 1024;

/// One part of a multipart form: a text field, or a file when `file_name` is set.
struct FormPart {
    std::string name;
    std::string value;
    std::optional<std::string> file_name;
    std::optional<std::string> content_type;
};

struct HttpResponse;

/// Takes the body of a successful reply piece by piece. `head` holds the status and the headers.
/// Answering false ends the transfer as `aborted`.
using BodySink = std::function<bool(const HttpResponse& head, std::string_view piece)>;

/// Whether a redirect may lead to `url`; a failure's text becomes the call's failure detail.
using RedirectRule = std::function<Result<>(std::string_view url)>;

struct HttpRequest {
    std::string method = "POST";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// Sent instead of `body` when there are parts.
    std::vector<FormPart> form;
    /// HTTP Basic authentication, user and password.
    std::optional<std::pair<std::string, std::string>> basic_auth;
    /// For the whole call, every redirect included.
    std::chrono::milliseconds timeout = 300s;
    std::size_t max_reply_bytes = 10 * mebibyte;
    /// Redirects followed before the call fails; none answers a redirect as it stands. A redirect keeps the
    /// method and the body, except that 303, and 301 or 302 after a POST, go on as a GET without a body.
    int max_redirects = 0;
    /// Where a redirect may lead; unset, `check_redirect_target` of the address of the call.
    RedirectRule redirect_rule;
    /// The call's secrets, in every form in which they go out. A redirect to another origin forwards no
    /// header that holds one, nor Authorization, Cookie or the Basic authentication.
    std::vector<std::string> secrets;
    /// When set, the body of a 2xx reply goes here instead of into `body`, however large it is; the
    /// body of any other reply is still kept, within `max_reply_bytes`.
    BodySink body_sink;
};

struct HttpResponse {
    long status = 0;
    /// The status line's words, such as "Not Found"; empty over HTTP/2.
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    /// The first header of that name, ignoring case.
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
    [[nodiscard]] bool ok() const { return status >= 200 && status <= 299; }
    /// The number and, where the server sent them, the status line's words: "404 Not Found".
    [[nodiscard]] std::string status_text() const;
};

enum class HttpFailureKind {
    invalid_request,  ///< the request could not be built, such as a header with a line break
    timeout,
    no_connection,  ///< refused, unreachable, or no such host
    too_large,
    aborted,           ///< exit or the task's stop request
    redirect_refused,  ///< a redirect that the call's rule refuses, or one that cannot be read
    transport,
};

struct HttpFailure {
    HttpFailureKind kind = HttpFailureKind::transport;
    std::string detail;  ///< the transfer library's words; holds nothing of the request
};

struct HttpClientOptions {
    /// Trusted instead of the system's certificates.
    std::optional<std::filesystem::path> ca_file;
    std::chrono::milliseconds connect_timeout = 10s;
    /// Caps the time-out of every call.
    std::chrono::milliseconds longest_call = 300s;
};

/// HTTPS calls, one at a time per thread and any number of threads at once. Connections stay open
/// between calls. Certificates are verified, redirects are followed only as far as a call asks, and
/// nothing is retried.
class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {});
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

    /// Blocks until the reply, a failure, the task's stop request or `abort_all`.
    Result<HttpResponse, HttpFailure> send(const HttpRequest& request);

    /// Ends every transfer under way, and every later one, with `aborted`. For exit.
    void abort_all();

private:
    struct Hop;
    class Pool;
    Result<HttpResponse, HttpFailure> transfer(const HttpRequest& request, const Hop& hop);
    HttpClientOptions options_;
    std::unique_ptr<Pool> pool_;
};

}  // namespace bw
