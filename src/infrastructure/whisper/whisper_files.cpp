/*
 * Holds the fixed tables of published models and server archives, and answers questions about the
 * files on disk. The tables are indexed by the enumerators, and the folder functions give the one
 * layout that the lookup of an installed model relies on. Finding a model and checking its digest
 * are separate steps.
 */
#include "infrastructure/whisper/whisper_files.h"

#include "base/crypto.h"
#include "base/log.h"

#include <fstream>

namespace bw {
namespace {

constexpr std::size_t digest_block = 64 * 1024;

// model_file takes the enumerator as the index, so medium is row 1. A row out of order would pair
// a model with another's name and digest.
constexpr std::array<WhisperModelFile, 3> model_files{{
    {"ggml-small.bin", "Small", 488'000'000,
     "1be3a9b2063867b937e64e2ec7483364a79917e157fa98c5d94b5c1fffea987b"},
    {"ggml-medium.bin", "Medium", 1'530'000'000,
     "6c14d5adee5f86394037b4e4e8b59f1673b6cee10e3cf0b11bbdbee79c156208"},
    {"ggml-large-v3.bin", "Large v3", 3'095'000'000,
     "64d182b440b98d5203c4f9bd541544d84c605196c4f7b845dfa11fb23594d1e2"},
}};

constexpr std::array<WhisperServerArchive, 3> server_archives{{
    {"whisper-bin-x64.zip", 4'078'768, "74f973345cb52ef5ba3ec9e7e7af8e48cc8c71722d1528603b80588a11f82e3e"},
    {"whisper-cublas-12.4.0-bin-x64.zip", 457'024'596,
     "b07cff4e59831b227896018facbb6334907bf324a342c84597c44f087823d252"},
    {"whisper-blas-bin-x64.zip", 16'645'654,
     "d85e60bdba2dcb35cf42fd07c0cd1481ef6ca631f81872c1f2204ea8cdb7d001"},
}};

}  // namespace

const std::array<WhisperModelFile, 3>& published_models() {
    return model_files;
}

const WhisperModelFile& model_file(WhisperModel model) {
    return model_files.at(static_cast<std::size_t>(model));
}

WhisperServerVariant parse_whisper_server_variant(std::string_view text) {
    if (text == "cuda") return WhisperServerVariant::cuda;
    if (text == "openblas" || text == "open_blas") return WhisperServerVariant::open_blas;
    return WhisperServerVariant::cpu;
}

const std::array<WhisperServerArchive, 3>& published_archives() {
    return server_archives;
}

Path whisper_models_dir(const Path& data_dir) {
    return data_dir / "whisper-models";
}

Path whisper_server_dir(const Path& data_dir) {
    return data_dir / "whisper-server";
}

// Tries the largest first and stops at the first hit. Only the name is looked for; nothing is
// hashed, so a damaged file is found as well.
std::optional<WhisperModel> detect_installed_model(const Path& data_dir) {
    for (const auto model : {WhisperModel::large_v3, WhisperModel::medium, WhisperModel::small}) {
        const auto& file = model_file(model);
        if (path_exists(whisper_models_dir(data_dir) / to_path(file.file_name))) {
            log::info("Detected installed Whisper model: {} ({})", file.display_name, file.file_name);
            return model;
        }
    }
    return std::nullopt;
}

bool sha256_file(const Path& path, std::string_view expected_hex) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        log::warn("Cannot open file for SHA-256 check: {}", to_text(path));
        return false;
    }
    Sha256 digest;
    std::string block(digest_block, '\0');
    // The last read comes up short and ends the loop, yet its bytes count: 100,000 bytes arrive as
    // 65,536 and then 34,464, which is why gcount and not the block size is added.
    while (file) {
        file.read(block.data(), static_cast<std::streamsize>(block.size()));
        digest.add(std::string_view(block.data(), static_cast<std::size_t>(file.gcount())));
    }
    // Reaching the end also sets the fail state, so only bad() tells a real read error apart.
    if (file.bad()) {
        log::warn("Read error during SHA-256: {}", to_text(path));
        return false;
    }
    return to_hex(digest.finish()) == expected_hex;
}

}  // namespace bw
