#pragma once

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

}  // namespace bw
