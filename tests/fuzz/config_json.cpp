// A custom service's configuration, imported as JSON: whatever reads must write and read back the same.
#include "domain/custom_api.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto config = bw::parse_custom_api_config_json(text);
    if (config && bw::parse_custom_api_config_json(bw::write_custom_api_config_json(*config)) != config)
        std::abort();
    return 0;
}
