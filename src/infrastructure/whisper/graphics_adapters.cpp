#include "infrastructure/whisper/graphics_adapters.h"

#include "base/text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

namespace bw {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> vendors{{
    {"0x10de", "NVIDIA"},
    {"0x1002", "AMD Radeon"},
    {"0x8086", "Intel"},
}};

bool names_any(const std::string& name, std::initializer_list<std::string_view> words) {
    const std::string lower = to_ascii_lower(name);
    return std::ranges::any_of(
        words, [&](std::string_view word) { return lower.find(to_ascii_lower(word)) != std::string::npos; });
}

}  // namespace

ServerRecommendation recommend_server_variant(const std::vector<std::string>& adapter_names) {
    ServerRecommendation recommendation;
    for (const auto& name : adapter_names)
        if (names_any(name, {"NVIDIA"})) {
            recommendation.gpu_name = name;
            recommendation.recommended_variant = WhisperServerVariant::cuda;
            return recommendation;
        }
    for (const auto& name : adapter_names)
        if (names_any(name, {"AMD", "RADEON"})) {
            recommendation.gpu_name = name;
            break;
        }
    return recommendation;
}

std::vector<std::string> list_graphics_adapters(const Path& drm_folder) {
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

}  // namespace bw
