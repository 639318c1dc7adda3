#pragma once

#include "base/record.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bw {

class HttpClient;

struct CatalogModel {
    std::string id;
    std::vector<std::string> caps;  ///< "llm", "vision", "audio"
};

Fields<CatalogModel> json_fields(Tag<CatalogModel>);

/// model_catalog.json: the newest models of each provider, from the public model list.
struct StoredModelCatalog {
    std::int32_t catalog_version = 1;
    std::string updated_at;
    std::map<std::string, std::vector<CatalogModel>> providers;

    [[nodiscard]] std::size_t model_count() const;
};

Fields<StoredModelCatalog> json_fields(Tag<StoredModelCatalog>);

/// A missing or unreadable file counts as empty.
StoredModelCatalog load_model_catalog(const Path& path);

struct RefreshOutcome {
    std::size_t total_models = 0;
    std::size_t providers_updated = 0;
    StoredModelCatalog catalog;
};

/// Keeps model_catalog.json and refreshes it from the public model list. Refreshes run one at a time.
class ModelCatalogService {
public:
    /// `models_url` is the public list; tests pass a loopback one.
    ModelCatalogService(Path path, std::string models_url);

    [[nodiscard]] const Path& path() const { return path_; }

    /// Downloads, filters and saves the list. A failure changes nothing and answers the error's text.
    Result<RefreshOutcome> refresh(HttpClient& http, Files& files) const;

private:
    Path path_;
    std::string models_url_;
};

inline constexpr std::string_view public_models_url = "https://openrouter.ai/api/v1/models";

}  // namespace bw
