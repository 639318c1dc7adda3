#pragma once

#include <string_view>

namespace bw {

inline constexpr std::string_view product_name = "Brindlewharf";
inline constexpr std::string_view product_identifier = "com.corvenmoor.ai";

std::string_view product_version();

/// The host name under which the maker's pages and services live; a build setting.
std::string_view maker_site();

}  // namespace bw
