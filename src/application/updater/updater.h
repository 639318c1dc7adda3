#pragma once

#include "base/record.h"
#include "base/result.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

struct AppState;
class HttpClient;

/// Where releases come from and what vouches for them. The program uses the maker's site and the key fixed
/// at build time; tests pass a loopback host and a key of their own.
struct UpdateSource {
    /// Such as "https://brindlewharf.example", without a trailing "/".
    std::string base_url;
    /// Installers are fetched only from this host or its subdomains.
    std::string trusted_domain;
    /// Base64 of the raw Ed25519 public key; empty: nothing is installed.
    std::string public_key;
    std::shared_ptr<HttpClient> http;
};

UpdateSource default_update_source(AppState& state);

struct UpdatePolicy {
    bool allow_unsigned = false;
    /// Read, but never trusted: only the key fixed at build time checks an installer.
    std::string pubkey_override;
};
Fields<UpdatePolicy> json_fields(Tag<UpdatePolicy>);

struct UpdatePlatformEntry {
    /// Base64 of the Ed25519 signature over the installer's bytes.
    std::string signature;
    std::string url;
};
Fields<UpdatePlatformEntry> json_fields(Tag<UpdatePlatformEntry>);

struct UpdateManifest {
    std::string version;
    std::string notes;
    std::string pub_date;
    std::map<std::string, UpdatePlatformEntry, std::less<>> platforms;
};
Fields<UpdateManifest> json_fields(Tag<UpdateManifest>);

struct UpdateCheckResult {
    std::string version;
    std::string notes;
    std::string date;
    std::string download_url;
    bool allow_unsigned = false;
    /// Whether this build holds the key that checks an installer, and so can install the release itself.
    bool installable = false;
};
Fields<UpdateCheckResult> json_fields(Tag<UpdateCheckResult>);

/// The key of this system's installer in the manifest, so that no system is offered another's.
std::string_view update_platform_key();

using VersionTriple = std::array<std::uint64_t, 3>;
std::optional<VersionTriple> parse_version_triple(std::string_view text);

const UpdatePlatformEntry* update_platform_entry(const UpdateManifest& manifest);

/// A newer release to offer, at most once in 14 days and only while automatic checks are on. Every
/// failure is logged and answers nothing.
std::optional<UpdateCheckResult> check_for_update(AppState& state, const UpdateSource& source);

/// Whether the source's key can check an installer's signature.
bool can_verify_installers(const UpdateSource& source);

/// Downloads the installer, checks its signature against the source's key, starts it and ends the
/// program. `allow_unsigned` never lets an installer run unchecked; without a key nothing is installed.
Result<> install_update(AppState& state, const UpdateSource& source, const std::string& download_url,
                        bool allow_unsigned);

/// The download address test: https, no user information, and a host that is the trusted domain or
/// lies under it, as the HTTP client itself parses the address.
Result<> check_download_url(std::string_view url, std::string_view trusted_domain);

}  // namespace bw
