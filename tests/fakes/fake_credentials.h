/*
 * Keeps secrets in a map in memory under one combined text key. Reading, writing and removing
 * first ask reachable(), so while a test has switched the store off they fail before they touch
 * the map, and the entries are still there once it is switched on again.
 */
#pragma once

#include "base/guarded.h"
#include "platform/credentials.h"

#include <map>
#include <string>
#include <utility>

namespace bw {

/// A credential store in memory. A test can make it unreachable.
class FakeCredentials final : public Credentials {
public:
    Result<std::optional<std::string>> read(std::string_view service, std::string_view account) override {
        TRY(reachable());
        // Held until the return, because `found` points into the map and the secret is copied out
        // of it last.
        const auto entries = entries_.lock();
        const auto found = entries->find(key(service, account));
        // A missing entry is a success without a value, unlike the failure of an unreachable
        // store.
        if (found == entries->end()) return std::nullopt;
        return found->second;
    }

    Result<> write(std::string_view service, std::string_view account, std::string_view secret) override {
        TRY(reachable());
        (*entries_.lock())[key(service, account)] = std::string(secret);
        return {};
    }

    Result<bool> remove(std::string_view service, std::string_view account) override {
        TRY(reachable());
        // erase() gives the number of entries removed, here 0 or 1, so removing an absent entry
        // succeeds with false.
        return entries_.lock()->erase(key(service, account)) > 0;
    }

    /// By "service/account".
    std::map<std::string, std::string> entries() { return entries_.copy(); }

    void set_unreachable(bool unreachable) { *unreachable_.lock() = unreachable; }

private:
    static std::string key(std::string_view service, std::string_view account) {
        return std::string(service) + "/" + std::string(account);
    }

    Result<> reachable() {
        if (unreachable_.copy())
            return fail("The name org.freedesktop.secrets was not provided by any service");
        return {};
    }

    Guarded<std::map<std::string, std::string>> entries_{"Credential entries"};
    Guarded<bool> unreachable_{"Credential reachability", false};
};

}  // namespace bw
