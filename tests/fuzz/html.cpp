// Copied HTML, turned into Markdown.
#include "infrastructure/transforms/html_to_markdown.h"

// The bytes go in as they come, not NUL-terminated and perhaps not valid UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)bw::html_to_markdown(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
