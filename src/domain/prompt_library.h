#pragma once

#include "base/record.h"

#include <string>

namespace bw {

/// Where a prompt of the library comes from.
enum class PromptCategory { quick, action, connection, user };

constexpr auto enum_names(Tag<PromptCategory>) {
    return std::array{"quick", "action", "connection", "user"};
}

/// One prompt as the prompt library lists it; also an element of the older prompt_library.json.
struct PromptLibraryEntry {
    std::string id;
    PromptCategory category = PromptCategory::user;
    std::string label;
    std::string prompt_text;
    bool is_default = false;
    /// Details of the source, as compact JSON text.
    std::string metadata = "{}";
};

Fields<PromptLibraryEntry> json_fields(Tag<PromptLibraryEntry>);

}  // namespace bw
