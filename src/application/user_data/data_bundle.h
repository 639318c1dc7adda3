#pragma once

#include "base/json.h"
#include "base/record.h"
#include "domain/action_catalog.h"
#include "infrastructure/catalogs/user_prompts.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace bw {

/// The user's configuration in one JSON document, to carry it to another home. Only the files of this
/// folder and its tests see the record, because it holds untyped JSON. It never holds a secret:
/// those stay in the credential store. Only the actions and the user prompts are ever read back; the rest
/// is there for the user's own record.
/// The most that a bundle may hold: all catalogs at their largest, far more than a real one.
inline constexpr std::uintmax_t max_data_bundle_bytes = 32 << 20;

struct DataBundle {
    std::int32_t export_version = 1;
    std::string exported_at;
    std::string app_version;
    std::optional<ActionCatalog> actions;
    std::optional<UserPromptCatalog> user_prompts;
    std::optional<Json> connections;
    std::optional<Json> quick_prompts;
    std::optional<Json> settings;
};
Fields<DataBundle> json_fields(Tag<DataBundle>);

/// Pretty-printed, with every member written, an absent one as null.
std::string write_data_bundle(const DataBundle& bundle);
Result<DataBundle> read_data_bundle(std::string_view text);

}  // namespace bw
