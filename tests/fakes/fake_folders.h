/*
 * Maps each known folder to a fixed place under the home given at construction, so code that asks
 * for user folders stays within it. Only paths are built; no directory is created here.
 */
#pragma once

#include "platform/folders.h"

#include <utility>

namespace bw {

/// Every known folder lies under one throwaway home.
class FakeFolders final : public Folders {
public:
    explicit FakeFolders(Path home) : home_(std::move(home)) {}

    std::optional<Path> find(KnownFolder folder) override {
        switch (folder) {
            case KnownFolder::profile: return home_;
            case KnownFolder::desktop: return home_ / "Desktop";
            case KnownFolder::local_app_data: return home_ / "Local";
            case KnownFolder::roaming_app_data: return home_ / "Roaming";
            case KnownFolder::temporary: return home_ / "Temp";
            case KnownFolder::program: return home_ / "Program";
        }
        // Reached only by a value outside the cases above; without a default, a compiler can warn
        // about an enumerator that has no case.
        return std::nullopt;
    }

private:
    Path home_;
};

}  // namespace bw
