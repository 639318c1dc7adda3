// Settings and actions as they are read from the data folder.
#include "base/json.h"
#include "base/json_codec.h"
#include "config/settings.h"
#include "domain/action.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto value = bw::parse_json(text)) (void)bw::settings_from_value(*value);
    (void)bw::from_json_text<std::vector<bw::ActionDefinition>>(text);
    return 0;
}
