#include "base/text.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/http/url.h"
#include "locale/translate.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

constexpr std::size_t max_manifest_bytes = 1024 * 1024;
constexpr std::size_t max_template_bytes = 512 * 1024;

struct Download {
    std::string_view failed;       ///< the request fails
    std::string_view bad_status;   ///< the status is outside 200-299
    std::string_view read_failed;  ///< the body cannot be read
    std::string_view too_large;
    std::size_t limit;
};

Result<std::string> download(HttpClient& http, std::string url, bool accept_json, const Download& texts) {
    HttpRequest request{.method = "GET", .url = std::move(url), .timeout = std::chrono::seconds(10)};
    if (accept_json) request.headers.emplace_back("Accept", "application/json");
    // One byte over tells a body at the limit from a longer one; the read stops there.
    request.max_reply_bytes = texts.limit + 1;
    auto reply = http.send(request);
    if (!reply) {
        const auto& failure = reply.error();
        if (failure.kind == HttpFailureKind::too_large)
            return fail(fmt::format("{} (more than {} bytes, max {})", translate(texts.too_large),
                                    texts.limit, texts.limit));
        const auto key = failure.kind == HttpFailureKind::timeout ? texts.read_failed : texts.failed;
        return fail(fmt::format("{}: {}", translate(key), failure.detail));
    }
    if (!reply->ok()) return fail(fmt::format("{} {}", translate(texts.bad_status), reply->status));
    if (reply->body.size() > texts.limit)
        return fail(fmt::format("{} ({} bytes, max {})", translate(texts.too_large), reply->body.size(),
                                texts.limit));
    return std::move(reply->body);
}

/// JSON of the gallery: valid UTF-8 throughout, repeated keys refused.
template <class T>
Result<T> read_download(std::string_view body, std::string_view parse_key) {
    if (!is_valid_utf8(body))
        return fail(fmt::format("{}: invalid unicode code point", translate(parse_key)));
    auto read = from_located_json_text<T>(body);
    if (!read) return fail(fmt::format("{}: {}", translate(parse_key), read.error()));
    return read;
}

}  // namespace

Fields<CustomApiTemplateEntry> json_fields(Tag<CustomApiTemplateEntry>) {
    using R = CustomApiTemplateEntry;
    return {"CustomApiTemplateEntry",
            field("id", &R::id).required(),
            field("name", &R::name).required(),
            field("description", &R::description).required(),
            field("author", &R::author).required(),
            field("tags", &R::tags),
            field("url", &R::url).required()};
}

Fields<CustomApiTemplateManifest> json_fields(Tag<CustomApiTemplateManifest>) {
    return {"CustomApiTemplateManifest", field("version", &CustomApiTemplateManifest::version).required(),
            field("templates", &CustomApiTemplateManifest::templates).required()};
}

Result<std::string> TemplateGallery::entries() const {
    TRY_ASSIGN(const auto body,
               download(http, base_url + "manifest.json", true,
                        {"error.template.fetch_gallery", "error.template.gallery_http_status",
                         "error.template.read_gallery_body", "error.template.response_too_large",
                         max_manifest_bytes}));
    TRY_ASSIGN(const auto manifest,
               read_download<CustomApiTemplateManifest>(body, "error.template.parse_manifest"));
    return to_json_text(manifest.templates);
}

Result<CustomApiConfig> TemplateGallery::fetch(std::string_view url) const {
    const auto parsed = parse_url(url);
    const auto base = parse_url(base_url);
    if (!parsed || !url.contains("://") || !base)
        return fail(fmt::format("{}: not an absolute address", translate("error.template.url_invalid")));
    if (parsed->scheme != base->scheme || parsed->host != base->host)
        return fail(fmt::format("{} '{}'", translate("error.template.url_domain_mismatch"), base->host));
    TRY_ASSIGN(const auto body,
               download(http, std::string(url), false,
                        {"error.template.fetch", "error.template.fetch_http_status",
                         "error.template.read_body", "error.template.too_large", max_template_bytes}));
    TRY_ASSIGN(auto config, read_download<CustomApiConfig>(body, "error.template.parse"));
    if (config.steps.empty()) return fail(translate("error.custom_api.no_steps_in_template"));
    if (config.steps.size() > max_custom_api_steps)
        return fail(fmt::format("{} ({}/{})", translate("error.template.too_many_steps"), config.steps.size(),
                                max_custom_api_steps));
    return config;
}

}  // namespace bw
