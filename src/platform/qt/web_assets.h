#pragma once

#include "base/embedded.h"

#include <span>
#include <string>
#include <string_view>

namespace bw {

/// The built front end, embedded. Generated at build time from build/web.
std::span<const EmbeddedFile> web_assets();

/// The placeholders that the pages carry in their nonce attributes. Each is replaced on every load.
inline constexpr std::string_view style_nonce_placeholder = "__STYLE_NONCE__";
inline constexpr std::string_view script_nonce_placeholder = "__SCRIPT_NONCE__";

struct AssetResponse {
    std::string mime_type;
    std::string body;
};

/// Serves the front end from memory. Every page gets our content security policy with fresh nonces,
/// and an unknown path gets the main document.
class AssetServer {
public:
    explicit AssetServer(std::span<const EmbeddedFile> files) : files_(files) {}

    /// `path` is the request's path, still percent-encoded.
    [[nodiscard]] Result<AssetResponse> serve(std::string_view path) const;

    /// The table's key that answers `path`, or nothing.
    [[nodiscard]] const EmbeddedFile* find(std::string_view path) const;

private:
    [[nodiscard]] std::string with_policy(std::string page) const;

    std::span<const EmbeddedFile> files_;
};

}  // namespace bw
