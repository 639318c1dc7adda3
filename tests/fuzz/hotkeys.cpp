// Hotkey and mouse trigger texts from the settings.
#include "domain/hotkey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)bw::parse_hotkey(text, "fuzz");
    (void)bw::parse_mouse_trigger(text, "fuzz");
    return 0;
}
