#pragma once

#include <utility>

namespace bw {

/// Runs a clean-up on every way out of a scope.
template <class Cleanup>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Cleanup cleanup) : cleanup_(std::move(cleanup)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { cleanup_(); }

private:
    Cleanup cleanup_;
};

}  // namespace bw
