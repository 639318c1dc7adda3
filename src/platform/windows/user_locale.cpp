#include "platform/user_locale.h"

#include "platform/native.h"
#include "platform/windows/win32.h"

namespace bw::native {
namespace {

class WindowsLocale final : public UserLocale {
public:
    /// A name such as "pt-BR".
    std::optional<std::string> name() override {
        wchar_t buffer[LOCALE_NAME_MAX_LENGTH];
        const int length = ::GetUserDefaultLocaleName(buffer, LOCALE_NAME_MAX_LENGTH);
        if (length <= 1) return std::nullopt;
        return narrow(std::wstring_view(buffer, static_cast<std::size_t>(length - 1)));
    }
};

}  // namespace

std::shared_ptr<UserLocale> make_user_locale() {
    return std::make_shared<WindowsLocale>();
}

}  // namespace bw::native
