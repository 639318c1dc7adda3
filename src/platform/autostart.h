#pragma once

#include "base/result.h"

namespace bw {

/// Starting the program when the user logs in. The registered start passes "--minimized".
class Autostart {
public:
    virtual ~Autostart() = default;

    virtual Result<bool> is_enabled() = 0;
    virtual Result<> enable() = 0;
    virtual Result<> disable() = 0;
};

}  // namespace bw
