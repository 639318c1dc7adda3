#include "domain/prompt_library.h"

#include <nlohmann/json.hpp>

namespace bw {
namespace {

JsonRead read_metadata(const Json& json, std::string& metadata) {
    metadata = dump_json(json);
    return {};
}

void write_metadata(const std::string& metadata, Json& json) {
    // The text was made from a JSON value, or is the default.
    json = parse_json(metadata).value_or(Json::object());
}

}  // namespace

Fields<PromptLibraryEntry> json_fields(Tag<PromptLibraryEntry>) {
    using E = PromptLibraryEntry;
    return {"PromptLibraryEntry",
            field("id", &E::id).required(),
            field("category", &E::category).required(),
            field("label", &E::label).required(),
            field("prompt_text", &E::prompt_text).required(),
            field("is_default", &E::is_default),
            field("metadata", &E::metadata).read_with(read_metadata).write_with(write_metadata)};
}

}  // namespace bw
