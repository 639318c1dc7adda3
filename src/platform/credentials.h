#pragma once

#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace bw {

/// The system's store of secrets, kept for this user on this machine. An entry is named by a service and
/// an account. A call may wait on the store (a locked keyring asks for its password), so it gives up after
/// a time-out; never call it from the GUI thread.
class Credentials {
public:
    virtual ~Credentials() = default;

    /// Nothing when there is no such entry; an error when the store cannot be asked.
    virtual Result<std::optional<std::string>> read(std::string_view service, std::string_view account) = 0;
    /// Creates or replaces the entry.
    virtual Result<> write(std::string_view service, std::string_view account, std::string_view secret) = 0;
    /// Answers false when there was no such entry.
    virtual Result<bool> remove(std::string_view service, std::string_view account) = 0;
};

}  // namespace bw
