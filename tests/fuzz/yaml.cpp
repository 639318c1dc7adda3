// A custom service's configuration, pasted or imported as YAML or JSON.
#include "domain/custom_api.h"
#include "infrastructure/custom_api_engine/custom_api_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)bw::parse_custom_api_config_yaml(text);
    (void)bw::parse_custom_api_config_json(text);
    return 0;
}
