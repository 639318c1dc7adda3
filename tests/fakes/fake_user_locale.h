/*
 * Answers with whatever the public field holds, so a test can set or clear it.
 */
#pragma once

#include "platform/user_locale.h"

namespace bw {

class FakeUserLocale final : public UserLocale {
public:
    std::optional<std::string> name() override { return locale_name; }

    std::optional<std::string> locale_name = "en_US.UTF-8";
};

}  // namespace bw
