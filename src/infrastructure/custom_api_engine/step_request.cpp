#include "base/crypto.h"
#include "base/log.h"
#include "base/redact.h"
#include "base/text.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/http/url.h"
#include "locale/translate.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>

namespace bw {
namespace {

constexpr std::size_t max_reply_bytes = 10 * mebibyte;
constexpr std::size_t error_text_chars = 500;
constexpr int max_redirects = 3;

/// application/x-www-form-urlencoded, as a form submission sends it.
std::string form_encode(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '*' || c == '-' || c == '.' || c == '_')
            out += c;
        else if (c == ' ')
            out += '+';
        else
            out += fmt::format("%{:02X}", byte);
    }
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

/// A ".." segment in the path, also when its dots are percent-encoded or its slashes are backslashes.
bool climbs_out(std::string_view url) {
    const auto authority = url.find("://");
    auto path = url.substr(authority == std::string_view::npos ? 0 : authority + 3);
    path = path.substr(std::min(path.size(), path.find_first_of("/\\")));
    path = path.substr(0, path.find_first_of("?#"));
    auto decoded = percent_decoded(path);
    std::ranges::replace(decoded, '\\', '/');
    return std::ranges::any_of(split(decoded, '/'), [](std::string_view segment) { return segment == ".."; });
}

bool has_line_break(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

struct Exchange {
    const StepCall& call;
    const CustomApiStep& step;

    /// The run's secrets replaced, then anything shaped like a key, then cut.
    [[nodiscard]] std::string redact(std::string_view text) const {
        return std::string(first_chars(call.secrets.redact(text), error_text_chars));
    }

    [[nodiscard]] std::unexpected<ProviderCallError> failed(
        std::string_view what, std::string_view detail,
        ErrorCategory category = ErrorCategory::provider_error) const {
        return provider_failure(category,
                                fmt::format("Step {} '{}' {}: {}", call.number, step.name, what, detail));
    }
};

ProviderResult<> check_address(const Exchange& exchange, std::string_view url) {
    if (climbs_out(url))
        return provider_failure(ErrorCategory::auth_missing, translate("error.url_path_traversal"));
    const auto parsed = parse_url(url);
    const bool secure =
        parsed && parsed->scheme == "https" && url.starts_with("https://") && !parsed->has_user;
    if (secure || is_local_url(url)) return {};
    return provider_failure(
        ErrorCategory::auth_missing,
        fmt::format("Step {} URL must use HTTPS (got: {}). HTTP is only allowed for localhost.",
                    exchange.call.number, first_chars(exchange.redact(url), 60)));
}

ProviderResult<> apply_auth(const Exchange& exchange, const CustomApiAuth& auth,
                            const VariableContext& context, HttpRequest& request) {
    const auto credential = render_template(auth.credential, context);
    if (has_line_break(credential))
        return exchange.failed("request failed", "the credential holds a line break");
    // Whatever the template made of it, the credential stays out of every error and does not follow a
    // redirect to another origin; the headers of the authentication itself never do.
    exchange.call.secrets.add(credential);
    const auto add = [&](std::string name, std::string value) {
        request.secrets.push_back(value);
        request.headers.emplace_back(std::move(name), std::move(value));
    };
    switch (auth.auth_type.kind) {
        case CustomApiAuthKind::bearer: add("Authorization", "Bearer " + credential); break;
        case CustomApiAuthKind::api_key_header: add(auth.auth_type.name, credential); break;
        case CustomApiAuthKind::api_key_query: {
            // Into the query, which ends where a fragment begins; a fragment never leaves this machine.
            const auto fragment = std::min(request.url.find('#'), request.url.size());
            const char separator =
                std::string_view(request.url).substr(0, fragment).contains('?') ? '&' : '?';
            request.url.insert(fragment, fmt::format("{}{}={}", separator, form_encode(auth.auth_type.name),
                                                     form_encode(credential)));
            break;
        }
        case CustomApiAuthKind::basic: {
            const auto colon = std::min(credential.find(':'), credential.size());
            const std::string_view user = std::string_view(credential).substr(0, colon);
            const std::string_view password =
                std::string_view(credential).substr(std::min(colon + 1, credential.size()));
            exchange.call.secrets.add_basic(user, password);
            add("Authorization", "Basic " + to_base64(fmt::format("{}:{}", user, password)));
            break;
        }
        case CustomApiAuthKind::none: break;
    }
    return {};
}

bool valid_media_type(std::string_view type) {
    const auto slash = type.find('/');
    if (slash == 0 || slash == std::string_view::npos || slash + 1 == type.size()) return false;
    const auto essence = type.substr(0, type.find(';'));
    return std::ranges::all_of(essence, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::string_view("/!#$&^_.+-").contains(c);
    });
}

bool has_header(const HttpRequest& request, std::string_view name) {
    return std::ranges::any_of(
        request.headers, [&](const auto& header) { return equals_ignoring_ascii_case(header.first, name); });
}

ProviderResult<> add_body(const Exchange& exchange, const VariableContext& context, HttpRequest& request) {
    const auto& step = exchange.step;
    const std::string content_type = step.body_content_type.value_or("application/json");
    if (content_type.contains("multipart/form-data")) {
        if (!step.multipart_parts) return {};
        for (const auto& part : *step.multipart_parts) {
            FormPart form{.name = render_template(part.name, context),
                          .value = render_template(part.value, context)};
            if (part.part_type == CustomApiMultipartPartType::file) {
                auto bytes = from_base64(form.value);
                if (!bytes)
                    return provider_failure(ErrorCategory::provider_error,
                                            fmt::format("Step {} failed to decode base64 for part '{}': {}",
                                                        exchange.call.number, form.name, "not valid Base64"));
                form.value = *std::move(bytes);
                form.file_name = part.filename ? render_template(*part.filename, context) : "file";
                if (part.content_type) {
                    if (!valid_media_type(*part.content_type))
                        return provider_failure(
                            ErrorCategory::provider_error,
                            fmt::format("Step {} invalid MIME type for part '{}': {}", exchange.call.number,
                                        form.name, "expected type/subtype"));
                    form.content_type = part.content_type;
                }
            }
            request.form.push_back(std::move(form));
        }
        return {};
    }
    if (!step.body) return {};
    if (content_type.contains("json")) {
        request.body = render_template(*step.body, context, TemplateEscape::json);
        if (auto compact = compact_json_text_with_sorted_keys(request.body)) {
            request.body = *std::move(compact);
            if (!has_header(request, "Content-Type"))
                request.headers.emplace_back("Content-Type", "application/json");
            return {};
        } else {
            log::warn("[CustomAPI] Step {} body JSON parse failed after interpolation: {}",
                      exchange.call.number, compact.error());
        }
    } else {
        request.body = render_template(*step.body, context);
    }
    request.headers.emplace_back("Content-Type", content_type);
    return {};
}

ProviderResult<HttpRequest> build_request(const Exchange& exchange, VariableContext& context) {
    const auto& step = exchange.step;
    HttpRequest request;
    request.method = std::string(name_of(step.method));
    request.url = render_template(step.url, context, TemplateEscape::url);
    TRY(check_address(exchange, request.url));
    request.timeout = exchange.call.timeout;
    request.max_reply_bytes = max_reply_bytes;
    request.max_redirects = max_redirects;
    if (step.auth) TRY(apply_auth(exchange, *step.auth, context, request));
    for (const auto& header : step.headers) {
        auto key = render_template(header.key, context);
        auto value = render_template(header.value, context);
        if (has_line_break(key) || has_line_break(value))
            return exchange.failed("request failed",
                                   fmt::format("the header '{}' holds a line break", exchange.redact(key)));
        if (names_credential(key)) exchange.call.secrets.add(value);
        request.headers.emplace_back(std::move(key), std::move(value));
    }
    TRY(add_body(exchange, context, request));
    std::ranges::copy(exchange.call.secrets.forms(), std::back_inserter(request.secrets));
    return request;
}

/// Follows up to three redirects, each checked like the first address, all within the step's one time-out.
ProviderResult<HttpResponse> send(const Exchange& exchange, HttpRequest request) {
    std::optional<ProviderCallError> refused;
    request.redirect_rule = [&](std::string_view url) -> Result<> {
        auto checked = check_address(exchange, url);
        if (checked) return {};
        refused = checked.error();
        return fail(refused->message);
    };
    auto reply = exchange.call.http.send(request);
    if (reply) return *std::move(reply);
    const auto& failure = reply.error();
    if (failure.kind == HttpFailureKind::redirect_refused && refused) return std::unexpected(*refused);
    if (failure.kind == HttpFailureKind::timeout)
        return provider_failure(ErrorCategory::provider_error, std::string(step_timed_out));
    if (failure.kind == HttpFailureKind::too_large)
        return provider_failure(
            ErrorCategory::provider_error,
            fmt::format("Step {} '{}' response exceeded maximum size ({}MB)", exchange.call.number,
                        exchange.step.name, max_reply_bytes / mebibyte));
    const auto detail = exchange.redact(failure.detail);
    log::error("[CustomAPI] Step {} request failed: {}", exchange.call.number, detail);
    return exchange.failed("request failed", detail);
}

std::string streamed_text(std::string_view body, std::string_view path) {
    std::string collected;
    for (auto line : split(body, '\n')) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.starts_with("data: ")) continue;
        const auto payload = line.substr(6);
        if (payload == "[DONE]") continue;
        const auto event = parse_json(payload);
        if (!event) continue;
        if (const Json* value = extract_json_path(*event, path); value && value->is_string())
            collected += value->get_ref<const std::string&>();
    }
    return collected;
}

bool visible_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

std::string extracted(const Exchange& exchange, const CustomApiExtraction& extraction,
                      const HttpResponse& reply, const std::string& body,
                      const std::optional<std::string>& streamed) {
    switch (extraction.source) {
        case CustomApiExtractionSource::status_code: return std::to_string(reply.status);
        case CustomApiExtractionSource::header: {
            const auto value = reply.header(extraction.path);
            return value && visible_ascii(*value) ? *value : std::string();
        }
        case CustomApiExtractionSource::body: break;
    }
    if (streamed) return *streamed;
    // A number keeps its digits: an id of 30 digits is passed on whole, never rounded to a float's.
    const auto document = parse_json_keeping_numbers(body);
    if (!document) {
        log::warn("[CustomAPI] Step {} response is not valid JSON, extraction '{}' yielded empty",
                  exchange.call.number, extraction.variable_name);
        return {};
    }
    const Json* value = extract_json_path(*document, extraction.path);
    if (!value) return {};
    if (const auto* text = plain_string(*value)) return *text;
    return compact_json_with_sorted_keys(*value);
}

}  // namespace

std::chrono::milliseconds step_timeout(const CustomApiStep& step) {
    constexpr std::uint64_t longest = 300;
    // No time at all would read as no limit to the transfer library.
    return std::max<std::chrono::milliseconds>(
        std::chrono::seconds(std::min(step.timeout_secs.value_or(30), longest)),
        std::chrono::milliseconds(1));
}

ProviderResult<StepReply> execute_custom_api_step(const StepCall& call, const CustomApiStep& step,
                                                  VariableContext& context) {
    const Exchange exchange{call, step};
    log::info("[CustomAPI] Executing step {} '{}': {} {}", call.number, step.name, name_of(step.method),
              exchange.redact(first_chars(step.url, 80)));
    TRY_ASSIGN(auto request, build_request(exchange, context));
    TRY_ASSIGN(const auto reply, send(exchange, std::move(request)));

    auto body = to_valid_utf8(reply.body);
    if (!reply.ok())
        return exchange.failed(fmt::format("API Error ({})", reply.status), exchange.redact(body));
    std::optional<std::string> streamed;
    if (step.stream_path) streamed = streamed_text(body, *step.stream_path);
    for (const auto& extraction : step.extract) {
        auto key = fmt::format("steps.{}.{}", call.number, extraction.variable_name);
        auto value = extracted(exchange, extraction, reply, body, streamed);
        log::info("[CustomAPI] Extracted {}: {} chars", key, value.size());
        context.insert_or_assign(std::move(key), std::move(value));
    }
    return StepReply{reply.status, std::move(body)};
}

}  // namespace bw
