#pragma once

#include "base/record.h"
#include "infrastructure/catalogs/catalog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bw {

/// A prompt that the user wrote for reuse.
struct UserPromptDefinition {
    std::string id;
    std::string label;
    std::string prompt_text;
    /// The example that a new home starts with.
    bool is_default = false;

    friend bool operator==(const UserPromptDefinition&, const UserPromptDefinition&) = default;
};

Fields<UserPromptDefinition> json_fields(Tag<UserPromptDefinition>);

/// The content of user_prompts.json.
struct UserPromptCatalog {
    std::int32_t catalog_version = 1;
    std::vector<UserPromptDefinition> prompts;
};

Fields<UserPromptCatalog> json_fields(Tag<UserPromptCatalog>);

/// user_prompts.json. On its first start it takes over the user prompts of the older prompt library, or
/// one example prompt; on every start it drops repeated ids and saves.
class UserPromptCatalogService : public Catalog<UserPromptCatalog> {
public:
    UserPromptCatalogService(Files& files, const Path& data_dir);

    /// The list changes only as a whole. It holds in memory also when the save fails.
    Result<> replace_user_prompts(std::vector<UserPromptDefinition> prompts);
};

}  // namespace bw
