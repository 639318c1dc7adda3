#pragma once

#include "platform/graphics_adapters.h"

namespace bw {

class FakeGraphicsAdapters final : public GraphicsAdapters {
public:
    Result<std::vector<std::string>> names() override {
        if (!refusal.empty()) return fail(refusal);
        return listed;
    }

    std::vector<std::string> listed;
    /// When set, the system could not be asked.
    std::string refusal;
};

}  // namespace bw
