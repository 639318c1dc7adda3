/*
 * Carries out blocking HTTP calls over libcurl and follows redirects itself instead of leaving
 * them to the library. A call starts in `send`, which keeps one deadline and one `Hop` of
 * changeable request state, and runs `transfer` once per hop. `transfer` leases a connection from
 * the pool, sets its options, lets `Pool::perform` drive it, and gives it back once the status has
 * been read. While libcurl runs, `on_header` and `on_body` fill a `Transfer` on the stack, and its
 * flags later decide which failure is reported. Threads share the pool alone: a mutex guards its
 * two lists, and an atomic flag ends the transfers.
 */
#include "infrastructure/http/http_client.h"

#include "base/c_handle.h"
#include "base/log.h"
#include "base/tasks.h"
#include "base/text.h"
#include "infrastructure/http/url.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <stop_token>

namespace bw {

namespace {

/// A transfer's handle with the multi handle that drives it. The multi handle keeps the connections
/// open, and can be woken from any thread.
struct Connection {
    // Members are destroyed in reverse order, so the easy handle goes before the multi handle that
    // may hold its connection.
    CHandle<CURLM, curl_multi_cleanup> multi;
    CHandle<CURL, curl_easy_cleanup> easy;
};

}  // namespace

// Lends each connection to one transfer at a time, so the handles themselves need no lock while in
// use. The one call made on them from other threads is the wake-up.
class HttpClient::Pool {
public:
    /// Ends every transfer under way, and every later one.
    void abort_all();
    [[nodiscard]] bool aborted() const { return aborted_; }

    /// An idle connection, or a new one; either handle is empty when the library could not make it.
    Connection lease();
    void give_back(Connection connection);
    /// Runs the transfer set up on `connection` to its end, or until exit or the task's stop request.
    CURLcode perform(const Connection& connection);

private:
    // Guards `idle_` and `busy_`. `aborted_` is atomic instead, because the loop in `perform`
    // reads it without the lock.
    std::mutex mutex_;
    std::atomic<bool> aborted_ = false;
    /// Idle connections stay open for the next call.
    std::vector<Connection> idle_;
    /// The multi handles of the transfers under way, for `abort_all` to wake.
    std::vector<CURLM*> busy_;
};

namespace {

void init_curl_once() {
    // The initializer of a static local runs once even when two threads create clients at the same
    // moment, so the library's global set-up is not entered twice.
    static const bool ready = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)ready;
}

bool has_line_break(std::string_view text) {
    // The length 3 is spelled out because the set itself contains a NUL, at which a plain literal
    // would end. A NUL counts as a break too: the header goes to libcurl as a C string and would
    // be cut there.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool append_header(CHandle<curl_slist, curl_slist_free_all>& list, const std::string& line) {
    // On failure libcurl returns null and leaves the old list as it was, so `list` still owns it
    // and frees it.
    curl_slist* const longer = curl_slist_append(list.get(), line.c_str());
    if (!longer) return false;
    (void)list.release();
    // The returned head is the old head again when the list was not empty. Without the release
    // before this, the reset would free the very list that it is about to own.
    list.reset(longer);
    return true;
}

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What the two callbacks and `transfer` share for one hop. libcurl holds a pointer to it, so it
// has to stay in place until `perform` returns.
struct Transfer {
    HttpResponse response;
    std::size_t limit = 0;
    bool over_limit = false;
    // Points into the caller's request, which outlives the transfer because `send` blocks.
    const BodySink* sink = nullptr;
    bool sink_stopped = false;
    /// The body of a redirect that is to be followed says nothing that the call needs.
    bool following = false;
};

// Relies on `on_header` having read the status and headers before the first piece of body.
// Returning `bytes` tells libcurl to go on; returning 0 for a piece that is not empty makes it end
// the transfer with a write error, and the flag set beforehand tells `transfer` the real cause.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    if (transfer.following && is_redirect(transfer.response.status) && transfer.response.header("Location"))
        return bytes;
    // A sink sees pieces of 2xx replies only. An error reply falls through to the buffer, so the
    // caller can still read its text, and the size limit holds there alone.
    if (*transfer.sink && transfer.response.ok()) {
        if ((*transfer.sink)(transfer.response, std::string_view(data, bytes))) return bytes;
        transfer.sink_stopped = true;
        return 0;
    }
    // Tested before the append, so the kept body never exceeds the limit: with a limit of 100 and
    // 90 bytes held, a piece of 10 fits and a piece of 11 ends the transfer.
    if (transfer.response.body.size() + bytes > transfer.limit) {
        transfer.over_limit = true;
        return 0;
    }
    transfer.response.body.append(data, bytes);
    return bytes;
}

// Called by libcurl with one complete header line at a time, which is not NUL-terminated. The
// blank line that closes the headers has no colon and is passed over.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* context) {
    auto& response = static_cast<Transfer*>(context)->response;
    auto& headers = response.headers;
    const std::string_view line(data, size * count);
    // An interim reply, such as 100 Continue, starts the list again.
    if (line.starts_with("HTTP/")) {
        headers.clear();
        const auto code = line.find(' ');
        if (code != std::string_view::npos) {
            // In "HTTP/1.1 404 Not Found" the first space is at 8, so the digits are the three
            // characters from 9, and the space at 12 starts the reason "Not Found".
            const auto digits = line.substr(code + 1, 3);
            std::from_chars(digits.data(), digits.data() + digits.size(), response.status);
        }
        const auto reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
        response.reason = reason == std::string_view::npos ? "" : std::string(trim(line.substr(reason + 1)));
        return size * count;
    }
    if (const auto colon = line.find(':'); colon != std::string_view::npos)
        headers.emplace_back(std::string(trim(line.substr(0, colon))),
                             std::string(trim(line.substr(colon + 1))));
    return size * count;
}

// Sorts libcurl's codes into the kinds that callers tell apart. The write error caused by
// `on_body` would land in `transport`, which is why `transfer` looks at its flags first.
HttpFailureKind kind_of(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return HttpFailureKind::timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailureKind::no_connection;
        // This code comes from `Pool::perform`, which starts with it and keeps it when exit or a
        // stop request ends the loop.
        case CURLE_ABORTED_BY_CALLBACK: return HttpFailureKind::aborted;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return HttpFailureKind::invalid_request;
        default: return HttpFailureKind::transport;
    }
}

std::unexpected<HttpFailure> failure(HttpFailureKind kind, std::string detail) {
    return std::unexpected(HttpFailure{kind, std::move(detail)});
}

// Catches headers that are credentials by name. A key in a header of another name is caught by
// `holds_secret`, provided that the caller listed it in `secrets`.
bool is_credential_header(std::string_view name) {
    return equals_ignoring_ascii_case(name, "Authorization") || equals_ignoring_ascii_case(name, "Cookie") ||
           equals_ignoring_ascii_case(name, "Proxy-Authorization");
}

bool holds_secret(std::string_view value, const std::vector<std::string>& secrets) {
    // Looks for the secret anywhere in the value, so "Bearer abc" matches the secret "abc". An
    // empty secret is skipped because every string contains it, and all headers would be dropped.
    return std::ranges::any_of(
        secrets, [&](const std::string& secret) { return !secret.empty() && value.contains(secret); });
}

}  // namespace

/// What one request of a call sends; a redirect changes it for the next.
struct HttpClient::Hop {
    std::string method;
    std::string url;
    // A copy of the request's headers, since a redirect may remove some and the request itself is
    // const.
    std::vector<std::pair<std::string, std::string>> headers;
    bool with_body = true;
    bool with_basic_auth = true;
    // What is left of the whole call's time, set anew before each hop.
    std::chrono::milliseconds time_left{};
    bool following = false;
};

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (equals_ignoring_ascii_case(key, name)) return value;
    return std::nullopt;
}

std::string HttpResponse::status_text() const {
    return reason.empty() ? std::to_string(status) : fmt::format("{} {}", status, reason);
}

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), pool_(std::make_unique<Pool>()) {
    init_curl_once();
}

// Defined here because destroying the `unique_ptr` needs the complete `Pool`, which the header
// only declares.
HttpClient::~HttpClient() = default;

void HttpClient::abort_all() {
    pool_->abort_all();
}

void HttpClient::Pool::abort_all() {
    // The flag is set before the lock is taken. A transfer already in `busy_` gets the wake-up;
    // one that registers later takes the mutex after this and sees the flag before its first step.
    // In the other order a transfer could slip between the two.
    aborted_ = true;
    const std::scoped_lock lock(mutex_);
    for (CURLM* const multi : busy_) curl_multi_wakeup(multi);
}

Connection HttpClient::Pool::lease() {
    {
        const std::scoped_lock lock(mutex_);
        if (!idle_.empty()) {
            // Takes the connection given back last. Moving it out of the list under the lock makes
            // this thread its sole owner.
            Connection connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    // Made outside the lock, so that other threads need not wait for it.
    Connection connection;
    connection.multi.reset(curl_multi_init());
    connection.easy.reset(curl_easy_init());
    return connection;
}

void HttpClient::Pool::give_back(Connection connection) {
    // A handle keeps nothing of this call after a reset, and the multi handle keeps its connections.
    curl_easy_reset(connection.easy.get());
    const std::scoped_lock lock(mutex_);
    idle_.push_back(std::move(connection));
}

// Registers the multi handle in `busy_`, steps the transfer until nothing runs, then collects the
// result and takes both registrations back. The easy handle must be off the multi handle
// afterwards, since the next lease adds it again.
CURLcode HttpClient::Pool::perform(const Connection& connection) {
    CURLM* const multi = connection.multi.get();
    CURL* const easy = connection.easy.get();
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    {
        const std::scoped_lock lock(mutex_);
        busy_.push_back(multi);
    }
    // Exit and a stop request wake the wait at once; one made before the wait began is seen by the loop.
    const std::stop_callback wake(this_task::stop_token(), [multi] { curl_multi_wakeup(multi); });
    // Stands unless the loop fails or libcurl reports a finished transfer, so leaving the loop
    // through the flag or a stop request needs no code of its own.
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (running > 0 && !aborted_ && !this_task::stop_requested()) {
        // `running` is updated by the first call, so the wait is skipped once the transfer has
        // ended. The wait lasts at most 1000 ms, and a wake-up sent just before it makes it return
        // at once.
        if (curl_multi_perform(multi, &running) != CURLM_OK ||
            (running > 0 && curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)) {
            code = CURLE_FAILED_INIT;
            break;
        }
    }
    int queued = 0;
    // A transfer that did finish reports its own result here, even if a stop request arrived at
    // the same moment.
    while (const CURLMsg* const message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE) code = message->data.result;
    curl_multi_remove_handle(multi, easy);
    const std::scoped_lock lock(mutex_);
    // Done before the caller can give the connection back or destroy it, so `abort_all` never
    // wakes a multi handle that is gone.
    std::erase(busy_, multi);
    return code;
}

Result<HttpResponse, HttpFailure> HttpClient::send(const HttpRequest& request) {
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole call: with a time-out of 60 s, a first hop of 45 s leaves 15 s
    // for the rest.
    const auto deadline = Clock::now() + std::min(request.timeout, options_.longest_call);
    Hop hop{.method = request.method, .url = request.url, .headers = request.headers};
    for (int redirects = 0;; ++redirects) {
        // Rounded up, because 0.4 ms cut to 0 would mean no time limit at all to libcurl. A
        // deadline that has passed gives zero or less and ends the call on the next line.
        hop.time_left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (hop.time_left <= 0ms) return failure(HttpFailureKind::timeout, "the call ran out of time");
        // With `max_redirects` 2, the requests numbered 0 and 1 may be followed; a redirect in
        // reply to number 2 fails the call.
        hop.following = redirects < request.max_redirects;
        TRY_ASSIGN(auto response, transfer(request, hop));
        const auto location = response.header("Location");
        // A redirect status without a Location is handed back as an ordinary reply, as is any
        // redirect when the caller asked for none.
        if (request.max_redirects == 0 || !is_redirect(response.status) || !location) return response;
        if (!hop.following) return failure(HttpFailureKind::transport, "too many redirects");

        const auto next = resolve_url(hop.url, *location);
        if (!next) return failure(HttpFailureKind::redirect_refused, "a redirect to an unreadable address");
        // The default rule is given the address at which the call began, not the previous hop, so
        // an earlier redirect cannot widen what a later one may reach.
        const auto allowed =
            request.redirect_rule ? request.redirect_rule(*next) : check_redirect_target(request.url, *next);
        if (!allowed) return failure(HttpFailureKind::redirect_refused, allowed.error());
        // Compared with the previous hop. What is dropped stays dropped, even if a later redirect
        // leads back to the first origin.
        if (origin_of(*next) != origin_of(hop.url)) {
            std::erase_if(hop.headers, [&](const auto& header) {
                return is_credential_header(header.first) || holds_secret(header.second, request.secrets);
            });
            hop.with_basic_auth = false;
        }
        // A POST answered with 302 goes on as a GET, while a PUT answered with 302, or any method
        // answered with 307 or 308, is repeated as it was. Headers that describe the body go with
        // the body.
        if (response.status == 303 ||
            ((response.status == 301 || response.status == 302) && hop.method == "POST")) {
            hop.method = "GET";
            hop.with_body = false;
            std::erase_if(hop.headers, [](const auto& header) {
                return equals_ignoring_ascii_case(header.first, "Content-Type") ||
                       equals_ignoring_ascii_case(header.first, "Content-Encoding");
            });
        }
        // Set last, because the steps above still compare with the old address.
        hop.url = *next;
    }
}

// Runs a single hop. A return before `perform` destroys the leased connection instead of giving it
// back, so a half-configured handle never reaches the idle list.
Result<HttpResponse, HttpFailure> HttpClient::transfer(const HttpRequest& request, const Hop& hop) {
    if (pool_->aborted()) return failure(HttpFailureKind::aborted, "the program is ending");

    Connection connection = pool_->lease();
    if (!connection.multi || !connection.easy)
        return failure(HttpFailureKind::invalid_request, "the transfer library could not start");
    CURL* const curl = connection.easy.get();

    // libcurl keeps a pointer to this list and does not copy it, so it must live until the
    // transfer ends.
    CHandle<curl_slist, curl_slist_free_all> headers;
    for (const auto& [name, value] : hop.headers) {
        if (name.empty() || has_line_break(name) || has_line_break(value))
            return failure(HttpFailureKind::invalid_request, "a header holds a line break");
        if (!append_header(headers, fmt::format("{}: {}", name, value)))
            return failure(HttpFailureKind::invalid_request, "out of memory");
    }
    // Some servers delay a large body for a "100 Continue" that never comes.
    if (!append_header(headers, "Expect:")) return failure(HttpFailureKind::invalid_request, "out of memory");
    // A request without a body has no type either; the transfer library would name a form's.
    const bool without_body = request.form.empty() && request.body.empty();
    const bool typed = std::ranges::any_of(request.headers, [](const auto& header) {
        return equals_ignoring_ascii_case(header.first, "Content-Type");
    });
    // A name with nothing after its colon tells libcurl to leave out the header that it would add
    // itself.
    if (without_body && !typed && !append_header(headers, "Content-Type:"))
        return failure(HttpFailureKind::invalid_request, "out of memory");

    Transfer transfer;
    transfer.limit = request.max_reply_bytes;
    transfer.sink = &request.body_sink;
    transfer.following = hop.following;
    char error_text[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // `send` follows redirects, since each target has to pass the rule and may cost the request
    // its credentials.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which does not work with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(hop.time_left.count()));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, in addition to the check of its
    // chain.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (options_.ca_file) curl_easy_setopt(curl, CURLOPT_CAINFO, options_.ca_file->c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    if (request.basic_auth && hop.with_basic_auth) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.basic_auth->first.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.basic_auth->second.c_str());
    }

    CHandle<curl_mime, curl_mime_free> form;
    // Decides how the body travels: none, a multipart form, or the plain bytes. A form takes
    // precedence over `body`.
    if (!hop.with_body || (request.form.empty() && hop.method == "GET")) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (!request.form.empty()) {
        form.reset(curl_mime_init(curl));
        for (const auto& part : request.form) {
            curl_mimepart* const field = curl_mime_addpart(form.get());
            if (!field || curl_mime_name(field, part.name.c_str()) != CURLE_OK ||
                curl_mime_data(field, part.value.data(), part.value.size()) != CURLE_OK ||
                (part.file_name && curl_mime_filename(field, part.file_name->c_str()) != CURLE_OK) ||
                (part.content_type && curl_mime_type(field, part.content_type->c_str()) != CURLE_OK))
                return failure(HttpFailureKind::invalid_request, "the form could not be built");
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form.get());
    } else {
        // The size is given explicitly so that a body may contain NUL bytes. libcurl does not copy
        // the data, so it reads from the caller's request while sending.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }
    // Replaces just the method's word; the body still goes as set above. A PUT is thus sent like a
    // POST under another name.
    if (hop.method != "GET" && hop.method != "POST")
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, hop.method.c_str());

    const CURLcode code = pool_->perform(connection);
    // Read before the connection is given back, since another thread may lease and reuse the
    // handle at once.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);
    pool_->give_back(std::move(connection));

    // Any complete reply counts as success here, a 404 or 500 included; callers look at the
    // status.
    if (code == CURLE_OK) return std::move(transfer.response);
    // Both flags come before the code, which is the same write error in either case.
    if (transfer.sink_stopped) return failure(HttpFailureKind::aborted, "the receiver stopped the transfer");
    if (transfer.over_limit) return failure(HttpFailureKind::too_large, "the reply is too large");
    // The buffer stays empty when libcurl has nothing specific to say; the code's general text
    // then stands in.
    const std::string detail = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
    log::debug("[http] transfer failed: {}", curl_easy_strerror(code));
    return failure(kind_of(code), detail);
}

}  // namespace bw
