#pragma once

#include "base/guarded.h"
#include "platform/shell.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace bw {

class FakeShell final : public Shell {
public:
    void emit_json(std::string_view event, std::string payload) override {
        events_.lock()->emplace_back(event, std::move(payload));
    }

    /// The payloads of the events of one name, oldest first.
    std::vector<Json> emitted(std::string_view event) {
        std::vector<Json> payloads;
        for (const auto& [name, payload] : events_.copy())
            if (name == event) payloads.push_back(parse_json(payload).value());
        return payloads;
    }

private:
    Guarded<std::vector<std::pair<std::string, std::string>>> events_{"Events"};
};

}  // namespace bw
