#pragma once

#include <optional>
#include <string>

namespace bw {

/// The language and region that the user's account is set to.
class UserLocale {
public:
    virtual ~UserLocale() = default;

    /// The system's own name for it, such as "de_DE.UTF-8" or "pt-BR"; nothing when it names none.
    virtual std::optional<std::string> name() = 0;
};

}  // namespace bw
