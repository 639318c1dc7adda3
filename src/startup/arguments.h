#pragma once

#include <span>

namespace bw {

/// Whether the program was started at login, which passes exactly "--minimized".
bool started_at_login(std::span<char* const> arguments);

}  // namespace bw
