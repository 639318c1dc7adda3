#include "startup/arguments.h"

#include <algorithm>
#include <string_view>

namespace bw {

bool started_at_login(std::span<char* const> arguments) {
    return std::ranges::any_of(
        arguments, [](const char* argument) { return std::string_view(argument) == "--minimized"; });
}

}  // namespace bw
