/*
 * Prepares the list of quick prompts at start-up and writes it to its own file. When that file is
 * absent, the prompts come from the older library or, failing that, from an embedded resource. The
 * list is then cleared of repeated ids, completed with missing built-ins and saved, and the older
 * file is stripped last. A failure at any step before the strip thus leaves the older file as it
 * was.
 */
#include "infrastructure/catalogs/quick_prompts.h"

#include "base/embedded.h"
#include "base/lists.h"
#include "infrastructure/catalogs/prompt_library_file.h"

#include <nlohmann/json.hpp>

#include <set>

namespace bw {
namespace {

// The same test picks the deleted ids to take over and those to strip, so the older file loses
// just the ids that were copied. Ids with another prefix stay there.
bool is_quick_prompt_id(std::string_view id) {
    return id.starts_with("qp-");
}

template <class T>
T member_or(const Json& object, std::string_view key, T fallback) {
    // The fallback serves both a missing member and one that read_json rejects. Reading into a
    // separate value keeps a failed read from showing in the result.
    const Json* const member = find_member(object, key);
    T value{};
    return member && read_json(*member, value) ? value : fallback;
}

/// Older files are read leniently: anything unexpected takes the default.
QuickPromptDefinition from_library_entry(const Json& entry) {
    // The description is not taken from the entry and stays empty.
    QuickPromptDefinition prompt{
        .id = member_or<std::string>(entry, "id", ""),
        .label = member_or<std::string>(entry, "label", ""),
        .prompt_text = member_or<std::string>(entry, "prompt_text", ""),
        .is_default = member_or(entry, "is_default", false),
    };
    const Json* const metadata = find_member(entry, "metadata");
    // Without a metadata object the defaults of the struct hold: disabled, for images, fill on the
    // left and execute_copy on the right.
    if (!metadata || !metadata->is_object()) return prompt;
    prompt.enabled = member_or(*metadata, "enabled", false);
    prompt.for_content_type = member_or(*metadata, "for_content_type", PromptContentType::image);
    // The two sides fall back differently: an unknown or missing action becomes fill on the left
    // but execute_copy on the right. That is why each chain tests for the other two names only.
    const auto left = string_member(*metadata, "left_action");
    prompt.left_action = left == "execute_paste"  ? QuickPromptAction::execute_paste
                         : left == "execute_copy" ? QuickPromptAction::execute_copy
                                                  : QuickPromptAction::fill;
    const auto right = string_member(*metadata, "right_action");
    prompt.right_action = right == "execute_paste" ? QuickPromptAction::execute_paste
                          : right == "fill"        ? QuickPromptAction::fill
                                                   : QuickPromptAction::execute_copy;
    return prompt;
}

}  // namespace

Fields<QuickPromptDefinition> json_fields(Tag<QuickPromptDefinition>) {
    using Q = QuickPromptDefinition;
    return {"QuickPromptDefinition",
            field("id", &Q::id).required(),
            field("label", &Q::label).required(),
            field("description", &Q::description),
            field("prompt_text", &Q::prompt_text).required(),
            field("is_default", &Q::is_default),
            field("enabled", &Q::enabled),
            field("for_content_type", &Q::for_content_type),
            field("left_action", &Q::left_action),
            field("right_action", &Q::right_action)};
}

Fields<QuickPromptCatalog> json_fields(Tag<QuickPromptCatalog>) {
    return {"QuickPromptCatalog", field("catalog_version", &QuickPromptCatalog::catalog_version),
            field("prompts", &QuickPromptCatalog::prompts),
            field("deleted_default_ids", &QuickPromptCatalog::deleted_default_ids)};
}

std::vector<QuickPromptDefinition> builtin_default_quick_prompts() {
    // The resource is parsed once, at the first call. Callers get a copy, so they may move prompts
    // out of it without harming the shared list.
    static const auto prompts = from_json_text<std::vector<QuickPromptDefinition>>(
                                    read_resource("prompts/builtin_quick_prompts.json"))
                                    .value();
    return prompts;
}

void merge_default_quick_prompts(QuickPromptCatalog& catalog) {
    std::set<std::string, std::less<>> present;
    // Ids alone decide, so a built-in that the user has edited keeps its changes. With A in the
    // list, B among the deleted ids and A, B and C built in, only C is appended.
    for (const auto& prompt : catalog.prompts) present.insert(prompt.id);
    for (auto& builtin : builtin_default_quick_prompts())
        if (!present.contains(builtin.id) && !contains(catalog.deleted_default_ids, builtin.id))
            catalog.prompts.push_back(std::move(builtin));
}

QuickPromptCatalogService::QuickPromptCatalogService(Files& files, const Path& data_dir)
    : Catalog(files, data_dir / "quick_prompts.json", "QuickPrompts") {
    // Declared outside the branch because the strip at the end needs it; it stays empty unless
    // quick_prompts.json was absent.
    std::optional<PromptLibraryFile> library;
    std::size_t migrated = 0;
    if (load_outcome() == LoadOutcome::absent) {
        library.emplace(data_dir, "QP migration");
        if (!library->exists()) {
            log::info("Fresh install: seeding default quick prompts");
            content.prompts = builtin_default_quick_prompts();
        } else if (!library->document()) {
            // The older file exists but could not be read or parsed, which its constructor has
            // logged. With no document it is not stripped later either.
            content.prompts = builtin_default_quick_prompts();
        } else {
            for (const Json* entry : library->entries_of("quick"))
                content.prompts.push_back(from_library_entry(*entry));
            // Must be filled before the merge below, or built-ins that the user deleted in the
            // older library would come back.
            content.deleted_default_ids = library->deleted_ids(is_quick_prompt_id);
            // Counted before repeated ids are dropped, so the number logged at the end can be
            // higher than the number kept.
            migrated = content.prompts.size();
            // No prompts are added at this point: the merge below does the seeding and leaves out
            // the deleted ids just taken over.
            if (migrated == 0) log::info("No quick prompts found in prompt_library.json, seeding defaults");
        }
    }

    drop_repeated_ids(content.prompts, display_name());
    // Runs after an ordinary load too, which is how built-ins new to this program reach an
    // existing list.
    merge_default_quick_prompts(content);

    // Left as it is for the user to recover.
    if (load_outcome() == LoadOutcome::preserved) return;
    if (const auto saved = save(); !saved) {
        log::error("Failed to save quick_prompts.json on init — quick prompts may not persist: {}",
                   saved.error());
        return;
    }

    // Only now that the prompts have a home of their own may the older file lose them.
    if (!library || !library->document() || (migrated == 0 && content.deleted_default_ids.empty())) return;
    // Also reached when only deleted ids were taken over. A failed strip is just logged, since the
    // prompts are already saved in their new file.
    if (const auto stripped = library->strip(files, "quick", is_quick_prompt_id); !stripped)
        log::error("Failed to strip quick prompts from prompt_library.json: {}", stripped.error());
    else if (*stripped)
        log::info("Stripped quick prompt entries from prompt_library.json");
    if (migrated > 0) log::info("Migrated {} quick prompts from prompt_library.json", migrated);
}

}  // namespace bw
