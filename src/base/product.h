#pragma once

#include <string_view>

namespace bw {

inline constexpr std::string_view product_name = "Brindlewharf";
inline constexpr std::string_view product_identifier = "com.corvenmoor.ai";

std::string_view product_version();

/// The host name under which the maker's pages and services live; a build setting.
std::string_view maker_site();

/// Base64 of the raw Ed25519 key under which every installer must verify; empty in a build without one.
std::string_view update_public_key();

}  // namespace bw
