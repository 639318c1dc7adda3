#pragma once

#include "base/record.h"
#include "infrastructure/catalogs/catalog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bw {

/// Which kind of content the prompt bar offers a quick prompt for.
enum class PromptContentType { image, text_language, text_general, audio };

constexpr auto enum_names(Tag<PromptContentType>) {
    return std::array{"image", "text_language", "text_general", "audio"};
}

/// What one side of a quick prompt's button does: fill the prompt bar, or run and copy or paste the result.
enum class QuickPromptAction { fill, execute_copy, execute_paste };

constexpr auto enum_names(Tag<QuickPromptAction>) {
    return std::array{"fill", "execute_copy", "execute_paste"};
}

struct QuickPromptDefinition {
    std::string id;
    std::string label;
    std::string description;
    std::string prompt_text;
    /// One that the program supplies.
    bool is_default = false;
    bool enabled = false;
    PromptContentType for_content_type = PromptContentType::image;
    QuickPromptAction left_action = QuickPromptAction::fill;
    QuickPromptAction right_action = QuickPromptAction::execute_copy;

    friend bool operator==(const QuickPromptDefinition&, const QuickPromptDefinition&) = default;
};

Fields<QuickPromptDefinition> json_fields(Tag<QuickPromptDefinition>);

/// The content of quick_prompts.json.
struct QuickPromptCatalog {
    std::int32_t catalog_version = 1;
    std::vector<QuickPromptDefinition> prompts;
    /// Built-in quick prompts that the user deleted, so that they do not come back.
    std::vector<std::string> deleted_default_ids;
};

Fields<QuickPromptCatalog> json_fields(Tag<QuickPromptCatalog>);

/// The 27 quick prompts that the program ships, in their fixed order.
std::vector<QuickPromptDefinition> builtin_default_quick_prompts();

/// Appends each built-in quick prompt that the list lacks and the user did not delete.
void merge_default_quick_prompts(QuickPromptCatalog& catalog);

/// quick_prompts.json. On its first start it takes over the quick prompts of the older prompt library, or
/// the built-in ones; on every start it drops repeated ids, adds missing built-ins and saves.
class QuickPromptCatalogService : public Catalog<QuickPromptCatalog> {
public:
    QuickPromptCatalogService(Files& files, const Path& data_dir);
};

}  // namespace bw
