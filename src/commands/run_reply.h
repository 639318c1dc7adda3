#pragma once

#include "base/record.h"

#include <string>

namespace bw {

/// The answer of a command that runs an action: the text delivered, or where its output was saved.
struct RunReply {
    std::string result;
};

inline Fields<RunReply> json_fields(Tag<RunReply>) {
    return {"RunReply", field("result", &RunReply::result)};
}

}  // namespace bw
