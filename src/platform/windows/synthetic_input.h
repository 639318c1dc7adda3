#pragma once

#include <windows.h>

namespace bw::native {

/// Marks the keys and clicks that we send, so that our own hooks can tell them from the user's.
inline constexpr ULONG_PTR synthetic_input_marker = 0x4257'4B59;  // "BWKY"

}  // namespace bw::native
