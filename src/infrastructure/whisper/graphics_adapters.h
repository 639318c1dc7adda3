#pragma once

#include "base/file_io.h"
#include "infrastructure/whisper/whisper_files.h"

#include <optional>
#include <string>
#include <vector>

namespace bw {

struct ServerRecommendation {
    std::optional<std::string> gpu_name;
    WhisperServerVariant recommended_variant = WhisperServerVariant::open_blas;
};

/// An NVIDIA adapter asks for the CUDA build; anything else, or nothing, for OpenBLAS.
ServerRecommendation recommend_server_variant(const std::vector<std::string>& adapter_names);

/// The graphics adapters that the kernel lists below `drm_folder` (normally /sys/class/drm), named by
/// their vendor, in the order of their cards.
std::vector<std::string> list_graphics_adapters(const Path& drm_folder);

}  // namespace bw
