#include "domain/action_transform.h"

namespace bw {

Fields<LocalTransformConfig> json_fields(Tag<LocalTransformConfig>) {
    return {"LocalTransformConfig", field("type", &LocalTransformConfig::type).required(),
            field("pattern", &LocalTransformConfig::pattern).required(),
            field("replacement", &LocalTransformConfig::replacement).required()};
}

Fields<CapabilityRequirement> json_fields(Tag<CapabilityRequirement>) {
    return {"CapabilityRequirement", field("capability", &CapabilityRequirement::capability).required(),
            field("min_sequence", &CapabilityRequirement::min_sequence)};
}

}  // namespace bw
