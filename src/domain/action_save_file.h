#pragma once

#include "base/record.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bw {

enum class SaveMode { dialog, auto_folder };

constexpr auto enum_names(Tag<SaveMode>) {
    return std::array{"dialog", "auto_folder"};
}

inline constexpr const char* default_filename_template = "{text}_{name}_{date}_{time}";

/// Where an action's output is saved, and under which name. The template's placeholders are rendered
/// by the save step; the record keeps it as the user typed it.
struct SaveFileConfig {
    SaveMode save_mode = SaveMode::dialog;
    std::optional<std::string> folder_path;
    std::string filename_template = default_filename_template;
    std::uint64_t filename_text_max_chars = 20;
    std::optional<std::string> filename_custom_text;

    bool operator==(const SaveFileConfig&) const = default;
};

Fields<SaveFileConfig> json_fields(Tag<SaveFileConfig>);

}  // namespace bw
