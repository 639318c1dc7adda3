#include "platform/linux/graphics_adapters.h"

#include "base/text.h"
#include "platform/graphics_adapters.h"
#include "platform/native.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

namespace bw::native {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> vendors{{
    {"0x10de", "NVIDIA"},
    {"0x1002", "AMD Radeon"},
    {"0x8086", "Intel"},
}};

class LinuxGraphicsAdapters final : public GraphicsAdapters {
public:
    Result<std::vector<std::string>> names() override { return adapters_below("/sys/class/drm"); }
};

}  // namespace

std::vector<std::string> adapters_below(const Path& drm_folder) {
    std::vector<Path> cards;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(drm_folder, error)) {
        const std::string name = to_text(entry.path().filename());
        // card0 is an adapter; card0-HDMI-A-1 is one of its outputs.
        if (name.starts_with("card") && name.find('-') == std::string::npos) cards.push_back(entry.path());
    }
    std::ranges::sort(cards);
    std::vector<std::string> names;
    for (const auto& card : cards) {
        const auto vendor = read_text_file(card / "device/vendor", 64);
        const auto device = read_text_file(card / "device/device", 64);
        if (!vendor) continue;
        const std::string id(trim(*vendor));
        std::string name = id;
        for (const auto& [known, label] : vendors)
            if (known == id) name = std::string(label);
        if (device) name += fmt::format(" ({})", trim(*device));
        names.push_back(name);
    }
    return names;
}

std::shared_ptr<GraphicsAdapters> make_graphics_adapters() {
    return std::make_shared<LinuxGraphicsAdapters>();
}

}  // namespace bw::native
