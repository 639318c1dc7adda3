#pragma once

#include "base/record.h"
#include "domain/modes.h"

#include <cstdint>
#include <string>

namespace bw {

enum class LocalTransformType { regex, markdown, json };

constexpr auto enum_names(Tag<LocalTransformType>) {
    return std::array{"regex", "markdown", "json"};
}

/// A change made to the input on this machine, without any AI service. `pattern` and `replacement` are
/// kept for every type, so that switching the type in the editor loses nothing.
struct LocalTransformConfig {
    LocalTransformType type = LocalTransformType::regex;
    std::string pattern;
    std::string replacement;

    bool operator==(const LocalTransformConfig&) const = default;
};

Fields<LocalTransformConfig> json_fields(Tag<LocalTransformConfig>);

/// A capability that the connection of an action's run must have.
struct CapabilityRequirement {
    Capability capability = Capability::llm;
    /// Kept as stored; nothing decides by it.
    std::int32_t min_sequence = 0;

    bool operator==(const CapabilityRequirement&) const = default;
};

Fields<CapabilityRequirement> json_fields(Tag<CapabilityRequirement>);

}  // namespace bw
