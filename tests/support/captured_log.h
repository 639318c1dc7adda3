#pragma once

#include "base/guarded.h"
#include "base/log.h"

#include <string>

namespace bw {

/// Collects the log at every level while it lives.
class CapturedLog {
public:
    CapturedLog() {
        log::set_writer(log::Level::debug, [this](log::Level, std::string_view message) {
            lines_.lock()->append(message) += '\n';
        });
    }
    ~CapturedLog() { log::set_writer(log::Level::info, nullptr); }

    std::string text() { return lines_.copy(); }

private:
    Guarded<std::string> lines_{"Captured log"};
};

}  // namespace bw
