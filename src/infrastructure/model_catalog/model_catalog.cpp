/*
 * Turns a public model list into the stored catalog, and reads that catalog back. A refresh
 * downloads the list, keeps the entries that a known provider serves under an id of its own, then
 * sorts and trims each provider's models. Checks on the count of listed entries, of providers and
 * of the preferred providers' models all return before the write, so a thin or malformed list
 * leaves the stored file as it was. Loading is lenient instead: a file that cannot be read or
 * parsed gives a default catalog and a log line.
 */
#include "infrastructure/model_catalog/model_catalog.h"

#include "base/dates.h"
#include "base/log.h"
#include "base/text.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/model_catalog/service_model_ids.h"
#include "locale/translate.h"
#include "platform/stored_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>

namespace bw {
namespace {

// Counted on the raw list, before any entry is filtered out; the two minimums below count what the
// filter kept.
constexpr std::size_t minimum_models = 20;
constexpr std::size_t minimum_providers = 3;
constexpr std::size_t minimum_preferred_models = 3;
constexpr std::size_t kept_per_provider = 30;

// Each of these needs minimum_preferred_models of its own; the other providers may be absent
// altogether.
constexpr std::array preferred_providers{"openai", "anthropic", "google"};

/// The public list's vendor prefixes, and our provider ids.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> vendor_prefixes{{
    {"openai", "openai"},
    {"anthropic", "anthropic"},
    {"google", "google"},
    {"mistralai", "mistral"},
    {"deepseek", "deepseek"},
}};

// The whole prefix must match, case included: "mistralai" gives "mistral", while "mistral" gives
// nothing.
std::optional<std::string_view> provider_of_prefix(std::string_view prefix) {
    for (const auto& [vendor, provider] : vendor_prefixes)
        if (vendor == prefix) return provider;
    return std::nullopt;
}

// False as well when the entry has no "architecture", or when the named list is absent or no
// array, so an entry that doesn't state its modalities is taken to lack them.
bool lists(const Json& entry, std::string_view list, std::string_view value) {
    const auto* architecture = find_member(entry, "architecture");
    const auto* values = architecture ? find_member(*architecture, list) : nullptr;
    return values && values->is_array() &&
           std::ranges::any_of(*values, [&](const Json& item) { return item == value; });
}

// The creation time serves only to order the models and stays out of the stored catalog; an entry
// without a numeric one keeps 0 and sorts behind the dated ones.
struct Candidate {
    CatalogModel model;
    double created = 0;
};

}  // namespace

Fields<CatalogModel> json_fields(Tag<CatalogModel>) {
    return {"CatalogModel", field("id", &CatalogModel::id).required(), field("caps", &CatalogModel::caps)};
}

Fields<StoredModelCatalog> json_fields(Tag<StoredModelCatalog>) {
    return {"StoredModelCatalog", field("catalog_version", &StoredModelCatalog::catalog_version),
            field("updated_at", &StoredModelCatalog::updated_at),
            field("providers", &StoredModelCatalog::providers)};
}

std::size_t StoredModelCatalog::model_count() const {
    std::size_t count = 0;
    for (const auto& [provider, models] : providers) count += models.size();
    return count;
}

StoredModelCatalog load_model_catalog(const Path& path) {
    auto text = read_file(path, catalog_size_limit);
    if (!text) {
        // A file that isn't there yet is no cause for a warning; one that exists but cannot be
        // read is.
        if (path_exists(path))
            log::warn("[model_catalog] Ignoring an unreadable model catalog: {}", text.error());
        return {};
    }
    auto catalog = from_json_text<StoredModelCatalog>(*text);
    if (!catalog) {
        log::warn("[model_catalog] Ignoring an unreadable model catalog: {}", catalog.error());
        return {};
    }
    return *std::move(catalog);
}

ModelCatalogService::ModelCatalogService(Path path, std::string models_url)
    : path_(std::move(path)), models_url_(std::move(models_url)) {}

Result<RefreshOutcome> ModelCatalogService::refresh(HttpClient& http, Files& files) const {
    const auto fetch_failed = [](std::string error) {
        return fail(translate("error.catalog_fetch_failed", {{"error", error}}));
    };
    auto response = http.send({.method = "GET", .url = models_url_, .timeout = std::chrono::seconds(30)});
    if (!response) return fetch_failed(response.error().detail);
    if (!response->ok()) return fetch_failed(fmt::format("status {}", response->status));
    auto reply = parse_json(response->body);
    if (!reply) return fetch_failed(reply.error());
    const auto* data = find_member(*reply, "data");
    // A missing or non-array "data" counts as 0 entries and so fails the minimum below, which is
    // also what makes dereferencing `data` in the loop valid.
    const std::size_t listed = data && data->is_array() ? data->size() : 0;
    if (listed < minimum_models)
        return fail(translate("error.catalog_too_few_models", {{"count", std::to_string(listed)},
                                                               {"minimum", std::to_string(minimum_models)}}));

    // A provider gets a key only when a model of it is kept, so the map's size is the number of
    // providers with at least one usable model.
    std::map<std::string, std::vector<Candidate>> found;
    for (const auto& entry : *data) {
        const auto id = string_member(entry, "id");
        if (!id) continue;
        const auto slash = id->find('/');
        if (slash == std::string::npos) continue;
        const auto provider = provider_of_prefix(std::string_view(*id).substr(0, slash));
        const std::string_view listed_name = std::string_view(*id).substr(slash + 1);
        // Names with a colon are passed over, as are models that don't list text output; that
        // second test is why each candidate can start with "llm".
        if (!provider || listed_name.empty() || listed_name.find(':') != std::string_view::npos ||
            !lists(entry, "output_modalities", "text"))
            continue;
        // "anthropic/claude-sonnet-4.5" arrives here as "claude-sonnet-4.5" and becomes
        // "claude-sonnet-4-5"; a name that fits none of the provider's id patterns gives nothing
        // and is dropped.
        auto name = service_model_id(*provider, listed_name);
        if (!name) continue;
        Candidate candidate{{*std::move(name), {"llm"}}, 0};
        if (lists(entry, "input_modalities", "image")) candidate.model.caps.emplace_back("vision");
        if (lists(entry, "input_modalities", "audio")) candidate.model.caps.emplace_back("audio");
        // The type test comes first because get<double>() throws on a string or null.
        if (const auto* created = find_member(entry, "created"); created && created->is_number())
            candidate.created = created->get<double>();
        found[std::string(*provider)].push_back(std::move(candidate));
    }

    if (found.size() < minimum_providers) {
        std::vector<std::string> names;
        for (const auto& [provider, models] : found) names.push_back(fmt::format("\"{}\"", provider));
        return fail(
            translate("error.catalog_too_few_providers", {{"count", std::to_string(found.size())},
                                                          {"minimum", std::to_string(minimum_providers)},
                                                          {"found", "{" + join(names, ", ") + "}"}}));
    }
    // Enough providers in total is not sufficient: with anthropic, deepseek and openai found, the
    // count of 3 passes above, but google has 0 models and the refresh fails here.
    for (const std::string_view provider : preferred_providers) {
        const auto models = found.find(std::string(provider));
        const std::size_t count = models == found.end() ? 0 : models->second.size();
        if (count < minimum_preferred_models)
            return fail(translate("error.catalog_provider_too_few",
                                  {{"provider", provider},
                                   {"count", std::to_string(count)},
                                   {"minimum", std::to_string(minimum_preferred_models)}}));
    }

    RefreshOutcome outcome;
    outcome.catalog.updated_at = to_rfc3339(std::chrono::system_clock::now());
    for (auto& [provider, candidates] : found) {
        // Newest first, and this must precede the cut: of 45 candidates the 15 oldest go. The
        // stable sort leaves models with equal times in the list's order.
        std::ranges::stable_sort(candidates, std::greater{}, &Candidate::created);
        if (candidates.size() > kept_per_provider) candidates.resize(kept_per_provider);
        auto& models = outcome.catalog.providers[provider];
        for (auto& candidate : candidates) models.push_back(std::move(candidate.model));
    }
    if (auto saved = write_file_atomic(files, path_, to_json_text(outcome.catalog, JsonStyle::pretty));
        !saved)
        return fail(translate("error.catalog_save_failed", {{"error", saved.error()}}));
    // Counted after the cut, so providers with 45, 12 and 8 candidates report 30 + 12 + 8 = 50
    // models.
    outcome.total_models = outcome.catalog.model_count();
    outcome.providers_updated = outcome.catalog.providers.size();
    log::info("[model_catalog] Stored {} models of {} providers", outcome.total_models,
              outcome.providers_updated);
    return outcome;
}

}  // namespace bw
