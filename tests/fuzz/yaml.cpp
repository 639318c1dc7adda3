// A custom service's configuration, imported as YAML: whatever reads must write and read back the same.
#include "domain/custom_api.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto config = bw::parse_custom_api_config_yaml(text);
    if (!config) return 0;
    const auto written = bw::write_custom_api_config_yaml(*config);
    if (!written || bw::parse_custom_api_config_yaml(*written) != config) std::abort();
    return 0;
}
