// A user's regular expression transform: pattern, replacement and text, separated by NUL bytes.
#include "infrastructure/transforms/regex_transform.h"

#include <algorithm>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const auto take = [&] {
        const auto end = std::min(rest.find('\0'), rest.size());
        const auto part = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        return part;
    };
    const auto pattern = take();
    const auto replacement = take();
    (void)bw::preview_regex_transform(pattern, replacement, rest);
    return 0;
}
