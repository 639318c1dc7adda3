#pragma once

#include "base/json_codec.h"

#include <string>
#include <string_view>

namespace bw {

/// The windows and the pages in them. Callable from any thread; hold no lock across a call.
class Shell {
public:
    virtual ~Shell() = default;

    /// Sends an event to every page, without waiting. `payload` is JSON text.
    virtual void emit_json(std::string_view event, std::string payload) = 0;

    void emit_event(std::string_view event) { emit_json(event, "null"); }

    template <class Payload>
    void emit_event(std::string_view event, const Payload& payload) {
        emit_json(event, to_json_text(payload));
    }
};

}  // namespace bw
