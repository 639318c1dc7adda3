#pragma once

#include "base/record.h"

#include <string>

namespace bw {

struct StatusResponse {
    std::string status;
};

inline Fields<StatusResponse> json_fields(Tag<StatusResponse>) {
    return {"StatusResponse", field("status", &StatusResponse::status)};
}

}  // namespace bw
