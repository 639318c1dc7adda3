/*
 * Prepares the list of user prompts at start-up and lets callers replace it as a whole. When its
 * own file is absent, the prompts come from the older library, or from one embedded example if
 * there is no library either. Repeated ids are then dropped, the list is saved, and only after
 * that does the older file lose its entries. An empty list is a valid state: the example is not
 * added to a library that held no user prompts, nor on later starts.
 */
#include "infrastructure/catalogs/user_prompts.h"

#include "base/embedded.h"
#include "infrastructure/catalogs/prompt_library_file.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

std::string text_member(const Json& entry, std::string_view key) {
    return string_member(entry, key).value_or("");
}

UserPromptDefinition from_library_entry(const Json& entry) {
    // The type is checked before get<bool>, which throws for anything but a boolean; a member such
    // as "true" in quotes counts as false.
    const Json* const is_default = find_member(entry, "is_default");
    return {.id = text_member(entry, "id"),
            .label = text_member(entry, "label"),
            .prompt_text = text_member(entry, "prompt_text"),
            .is_default = is_default && is_default->is_boolean() && is_default->get<bool>()};
}

UserPromptDefinition first_user_prompt() {
    return from_json_text<UserPromptDefinition>(read_resource("prompts/first_user_prompt.json")).value();
}

// Passed to strip so that it removes entries only and keeps every id in "deleted_default_ids".
bool no_deleted_ids(std::string_view) {
    return false;
}

}  // namespace

Fields<UserPromptDefinition> json_fields(Tag<UserPromptDefinition>) {
    using U = UserPromptDefinition;
    return {"UserPromptDefinition", field("id", &U::id).required(), field("label", &U::label).required(),
            field("prompt_text", &U::prompt_text).required(), field("is_default", &U::is_default)};
}

Fields<UserPromptCatalog> json_fields(Tag<UserPromptCatalog>) {
    return {"UserPromptCatalog", field("catalog_version", &UserPromptCatalog::catalog_version),
            field("prompts", &UserPromptCatalog::prompts)};
}

UserPromptCatalogService::UserPromptCatalogService(Files& files, const Path& data_dir)
    : Catalog(files, data_dir / "user_prompts.json", "UserPrompts") {
    std::optional<PromptLibraryFile> library;
    if (load_outcome() == LoadOutcome::absent) {
        library.emplace(data_dir, "user prompt migration");
        if (!library->exists()) {
            log::info("Fresh install: seeding default user prompts");
            content.prompts.push_back(first_user_prompt());
        } else {
            // An unreadable library gives no entries, so the list stays empty and is saved that
            // way.
            for (const Json* entry : library->entries_of("user"))
                content.prompts.push_back(from_library_entry(*entry));
            // The document check keeps this message for a library that was read; a failed read has
            // been logged already.
            if (library->document() && content.prompts.empty())
                log::info("No user prompts found in prompt_library.json");
        }
    }

    drop_repeated_ids(content.prompts, display_name());

    // Left as it is for the user to recover.
    if (load_outcome() == LoadOutcome::preserved) return;
    if (const auto saved = save(); !saved) {
        log::error("Failed to save user_prompts.json on init — user prompts may not persist: {}",
                   saved.error());
        return;
    }

    // Only now that the prompts have a home of their own may the older file lose them.
    const auto migrated = library ? library->entries_of("user").size() : 0;
    // The count comes from the library's copy in memory, which still has the repeated ids dropped
    // from content.prompts. Zero covers a missing library as well, so library holds a value below
    // this line.
    if (migrated == 0) return;
    if (const auto stripped = library->strip(files, "user", no_deleted_ids); !stripped)
        log::error("Failed to strip user prompts from prompt_library.json: {}", stripped.error());
    else if (*stripped)
        log::info("Stripped user prompt entries from prompt_library.json");
    log::info("Migrated {} user prompts from prompt_library.json", migrated);
}

// Repeated ids are not looked for here; those that reach the file are dropped at the next start.
Result<> UserPromptCatalogService::replace_user_prompts(std::vector<UserPromptDefinition> prompts) {
    content.prompts = std::move(prompts);
    if (const auto saved = save(); !saved) return fail("Failed to save user prompts: {}", saved.error());
    return {};
}

}  // namespace bw
