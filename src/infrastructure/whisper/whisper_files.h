#pragma once

#include "base/enum_names.h"
#include "base/file_io.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

/// What the local speech server is made of on disk: a model file and a build of the server.
namespace bw {

enum class WhisperModel { small, medium, large_v3 };

constexpr auto enum_names(Tag<WhisperModel>) {
    return std::array{"small", "medium", "large_v3"};
}

struct WhisperModelFile {
    std::string_view file_name;
    std::string_view display_name;
    /// A file this large counts as complete when the server does not say how large it is.
    std::uint64_t expected_size;
    std::string_view sha256;
};

/// The published files, in the order of `WhisperModel`.
const std::array<WhisperModelFile, 3>& published_models();
const WhisperModelFile& model_file(WhisperModel model);

enum class WhisperServerVariant { cpu, cuda, open_blas };

constexpr auto enum_names(Tag<WhisperServerVariant>) {
    return std::array{"cpu", "cuda", "open_blas"};
}

/// "cuda" and "openblas" or "open_blas"; anything else, the empty text included, is cpu.
WhisperServerVariant parse_whisper_server_variant(std::string_view text);

struct WhisperServerArchive {
    std::string_view name;
    std::uint64_t size;
    std::string_view sha256;
};

/// The published archives, in the order of `WhisperServerVariant`.
const std::array<WhisperServerArchive, 3>& published_archives();

/// The folders below the data folder.
Path whisper_models_dir(const Path& data_dir);
Path whisper_server_dir(const Path& data_dir);

/// The largest model present, which is the one the server starts with.
std::optional<WhisperModel> detect_installed_model(const Path& data_dir);

/// Streams the file, so that a model of 3 GB costs no memory. False also when it cannot be read.
bool sha256_file(const Path& path, std::string_view expected_hex);

}  // namespace bw
