#include "application/updater/updater.h"

#include "application/shutdown.h"
#include "base/clock.h"
#include "base/crypto.h"
#include "base/dates.h"
#include "base/json_codec.h"
#include "base/log.h"
#include "base/product.h"
#include "base/text.h"
#include "config/settings.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/http/url.h"
#include "locale/translate.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "state/app_state.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace bw {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::seconds check_interval = std::chrono::days(14);
constexpr std::int64_t seconds_per_day = 86'400;
constexpr std::string_view policy_path = "/updates/update-policy.json";
constexpr std::string_view manifest_path = "/updates/latest.json";
constexpr int most_redirects = 5;
constexpr std::size_t largest_installer = 1024 * mebibyte;

#ifdef _WIN32
constexpr std::string_view platform_key = "windows-x86_64";
constexpr std::string_view installer_name = "Brindlewharf_update_setup.exe";
#else
constexpr std::string_view platform_key = "linux-x86_64";
constexpr std::string_view installer_name = "brindlewharf-update-setup";
#endif

std::string triple_text(const VersionTriple& triple) {
    return fmt::format("({}, {}, {})", triple[0], triple[1], triple[2]);
}

Result<HttpResponse, HttpFailure> get(HttpClient& http, const std::string& url, std::size_t max_bytes) {
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.max_reply_bytes = max_bytes;
    return http.send(request);
}

/// The document at `path` of the update host; the log line names `what` when it cannot be had.
template <class Document>
std::optional<Document> fetch_document(const UpdateSource& source, std::string_view path,
                                       std::string_view what) {
    const auto response = get(*source.http, source.base_url + std::string(path), 10 * mebibyte);
    if (!response) {
        log::warn("[updater] Failed to fetch {}: {}", what, response.error().detail);
        return std::nullopt;
    }
    auto document = from_json_text<Document>(response->body);
    if (!document) {
        log::warn("[updater] Failed to parse {}: {}", what, document.error());
        return std::nullopt;
    }
    return std::move(*document);
}

/// Whether a check completed less than the interval ago. A stored time in the future counts as recent.
bool checked_recently(const std::optional<std::string>& last_check, WallTime now) {
    if (!last_check) return false;
    const auto last = parse_rfc3339(*last_check);
    if (!last) return false;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - *last);
    if (elapsed >= check_interval) return false;
    log::info("[updater] Last check was {} days ago, skipping (interval={})",
              elapsed.count() / seconds_per_day, check_interval / std::chrono::days(1));
    return true;
}

std::string url_error(std::string_view detail) {
    return translate("error.update_url_invalid", {{"error", std::string(detail)}});
}

/// The installer's bytes, following redirects only to addresses that pass the same test.
Result<std::string> download(HttpClient& http, std::string url, std::string_view trusted_domain) {
    HttpRequest request{.method = "GET", .url = std::move(url)};
    request.max_reply_bytes = largest_installer;
    request.max_redirects = most_redirects;
    request.redirect_rule = [&](std::string_view next) { return check_download_url(next, trusted_domain); };
    auto response = http.send(request);
    if (!response) {
        if (response.error().kind == HttpFailureKind::redirect_refused) return fail(response.error().detail);
        return fail("{}: {}", translate("error.download_failed"), response.error().detail);
    }
    if (!response->ok())
        return fail("{} {} {}", translate("error.download_failed_status"), response->status,
                    response->reason.empty() ? "<unknown status code>" : response->reason);
    return std::move(response->body);
}

/// A new folder that only the current user can enter, so that nobody can swap the installer between
/// its check and its start.
Result<Path> private_folder(Folders& folders) {
    const auto temporary = folders.find(KnownFolder::temporary);
    if (!temporary) return fail("{}: no temporary folder", translate("error.installer_write"));
    std::error_code error;
    std::filesystem::create_directories(*temporary, error);
    auto folder = *temporary / ("brindlewharf-update-" + to_hex(random_bytes(8)));
    if (!std::filesystem::create_directory(folder, error) || error)
        return fail("{}: {}", translate("error.installer_write"),
                    error ? error.message() : "the folder exists already");
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    if (error) return fail("{}: {}", translate("error.installer_write"), error.message());
    return folder;
}

Result<Path> write_installer(AppState& state, std::string_view bytes) {
    TRY_ASSIGN(const auto folder, private_folder(*state.platform.folders));
    auto installer = folder / installer_name;
    if (const auto written = state.platform.files->create_private(installer, bytes); !written)
        return fail("{}: {}", translate("error.installer_write"), written.error());
    std::error_code error;
    std::filesystem::permissions(installer, std::filesystem::perms::owner_all, error);
    if (error) return fail("{}: {}", translate("error.installer_write"), error.message());
    return installer;
}

/// The signature that the manifest gives for exactly this address of this system's installer.
Result<std::string> signature_for(const UpdateSource& source, std::string_view download_url) {
    const auto manifest = fetch_document<UpdateManifest>(source, manifest_path, "update manifest");
    if (!manifest)
        return fail("{}: the release manifest could not be read", translate("error.download_failed"));
    const auto* entry = update_platform_entry(*manifest);
    if (!entry || entry->url != download_url) return fail(translate("error.update_signature_invalid"));
    auto signature = from_base64(entry->signature);
    if (!signature) return fail(translate("error.update_signature_invalid"));
    return std::move(*signature);
}

}  // namespace

Fields<UpdatePolicy> json_fields(Tag<UpdatePolicy>) {
    return {"UpdatePolicy", field("allow_unsigned", &UpdatePolicy::allow_unsigned),
            field("pubkey_override", &UpdatePolicy::pubkey_override)};
}

Fields<UpdatePlatformEntry> json_fields(Tag<UpdatePlatformEntry>) {
    return {"UpdatePlatformEntry", field("signature", &UpdatePlatformEntry::signature),
            field("url", &UpdatePlatformEntry::url).required()};
}

Fields<UpdateManifest> json_fields(Tag<UpdateManifest>) {
    using M = UpdateManifest;
    return {"UpdateManifest", field("version", &M::version).required(), field("notes", &M::notes),
            field("pub_date", &M::pub_date), field("platforms", &M::platforms)};
}

Fields<UpdateCheckResult> json_fields(Tag<UpdateCheckResult>) {
    using R = UpdateCheckResult;
    return {"UpdateCheckResult",
            field("version", &R::version),
            field("notes", &R::notes),
            field("date", &R::date),
            field("download_url", &R::download_url),
            field("allow_unsigned", &R::allow_unsigned),
            field("installable", &R::installable)};
}

UpdateSource default_update_source(AppState& state) {
    return {.base_url = "https://" + std::string(maker_site()),
            .trusted_domain = std::string(maker_site()),
            .public_key = std::string(update_public_key()),
            .http = state.http};
}

std::string_view update_platform_key() {
    return platform_key;
}

std::optional<VersionTriple> parse_version_triple(std::string_view text) {
    const auto parts = split(text, '.');
    if (parts.size() != 3) return std::nullopt;
    VersionTriple triple{};
    for (std::size_t i = 0; i < 3; ++i) {
        auto part = parts[i];
        if (part.starts_with('+')) part.remove_prefix(1);
        if (part.empty() || part.starts_with('+') || part.starts_with('-')) return std::nullopt;
        const auto* end = part.data() + part.size();
        const auto [stop, error] = std::from_chars(part.data(), end, triple.at(i));
        if (error != std::errc() || stop != end) return std::nullopt;
    }
    return triple;
}

const UpdatePlatformEntry* update_platform_entry(const UpdateManifest& manifest) {
    const auto found = manifest.platforms.find(platform_key);
    return found == manifest.platforms.end() ? nullptr : &found->second;
}

std::optional<UpdateCheckResult> check_for_update(AppState& state, const UpdateSource& source) {
    const auto app = state.settings->lock()->app;
    if (!app.auto_update) return std::nullopt;
    auto& clock = *state.platform.clock;
    if (checked_recently(app.last_update_check, clock.wall_time())) return std::nullopt;

    log::info("[updater] Checking for updates...");
    const auto policy = fetch_document<UpdatePolicy>(source, policy_path, "update policy");
    if (!policy) return std::nullopt;
    const auto manifest = fetch_document<UpdateManifest>(source, manifest_path, "update manifest");
    if (!manifest) return std::nullopt;

    {
        const auto settings = state.settings->lock();
        settings->app.last_update_check = to_rfc3339(clock.wall_time());
        // Unsaved, the time still holds for this run of the program.
        (void)save_settings(*settings, *state.platform.files, settings_path(state.data_dir));
    }

    const auto current = parse_version_triple(product_version());
    const auto remote = parse_version_triple(manifest->version);
    if (!current || !remote) return std::nullopt;
    if (*remote <= *current) {
        log::info("[updater] Up to date (current={}, remote={})", triple_text(*current),
                  triple_text(*remote));
        return std::nullopt;
    }
    if (app.skipped_update_version == manifest->version) {
        log::info("[updater] Version {} was skipped by user", manifest->version);
        return std::nullopt;
    }
    const auto* entry = update_platform_entry(*manifest);
    if (!entry) {
        log::warn("[updater] No platform entry for {}", platform_key);
        return std::nullopt;
    }
    log::info("[updater] Update available: {} -> {}", triple_text(*current), triple_text(*remote));
    return UpdateCheckResult{.version = manifest->version,
                             .notes = manifest->notes,
                             .date = manifest->pub_date,
                             .download_url = entry->url,
                             .allow_unsigned = policy->allow_unsigned,
                             .installable = can_verify_installers(source)};
}

bool can_verify_installers(const UpdateSource& source) {
    constexpr std::size_t ed25519_key_size = 32;
    const auto key = from_base64(source.public_key);
    return key && key->size() == ed25519_key_size;
}

Result<> check_download_url(std::string_view url, std::string_view trusted_domain) {
    constexpr std::string_view scheme = "https://";
    if (!url.starts_with(scheme)) return fail(translate("error.update_url_not_https"));
    const auto authority = url.substr(scheme.size(), url.find_first_of("/?#", scheme.size()) - scheme.size());
    if (authority.empty() || authority.starts_with(':')) return fail(url_error("empty host"));
    const auto parsed = parse_url(url);
    if (!parsed || parsed->scheme != "https") return fail(url_error("unreadable address"));
    if (parsed->has_user) return fail(url_error("user information in the address"));
    const auto& host = parsed->host;
    if (host != trusted_domain && !host.ends_with("." + std::string(trusted_domain)))
        return fail(translate("error.update_url_untrusted_host", {{"host", host}}));
    return {};
}

Result<> install_update(AppState& state, const UpdateSource& source, const std::string& download_url,
                        bool /*allow_unsigned*/) {
    // The policy's permission cannot stand in for the key: an installer runs only once it is checked.
    if (!can_verify_installers(source)) return fail(translate("error.update_not_signed"));
    log::info("[updater] Installing update from {}", download_url);
    TRY(check_download_url(download_url, source.trusted_domain));
    const auto key = from_base64(source.public_key);

    TRY_ASSIGN(const auto signature, signature_for(source, download_url));
    TRY_ASSIGN(const auto installer_bytes, download(*source.http, download_url, source.trusted_domain));
    if (!verify_ed25519(*key, installer_bytes, signature))
        return fail(translate("error.update_signature_invalid"));

    TRY_ASSIGN(const auto installer, write_installer(state, installer_bytes));
    log::info("[updater] Installer saved to {}, launching...", to_text(installer));
    if (const auto started = state.platform.processes->start(to_text(installer), {"/S"}); !started)
        return fail("{}: {}", translate("error.installer_launch"), started.error());

    stop_services_and_exit(state);
    return {};
}

}  // namespace bw
