#include "platform/user_locale.h"

#include "platform/native.h"

#include <cstdlib>

namespace bw::native {
namespace {

class EnvironmentLocale final : public UserLocale {
public:
    /// The variables in the order in which they override each other.
    std::optional<std::string> name() override {
        for (const char* const variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* const value = std::getenv(variable); value && *value) return std::string(value);
        return std::nullopt;
    }
};

}  // namespace

std::shared_ptr<UserLocale> make_user_locale() {
    return std::make_shared<EnvironmentLocale>();
}

}  // namespace bw::native
