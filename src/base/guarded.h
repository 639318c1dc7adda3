#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace bw {

/// Thrown by `Guarded::lock`. The command or task boundary turns it into an answer or a log line.
class LockPoisoned : public std::runtime_error {
public:
    explicit LockPoisoned(const std::string& name)
        : std::runtime_error(name + " lock poisoned: poisoned lock: another task failed inside") {}
};

/// A value that can be reached only under its lock. Once an exception has unwound through a guard,
/// the value may be half changed, and it is never handed out again.
template <class T>
class Guarded {
public:
    class [[nodiscard]] Guard {
    public:
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() {
            if (std::uncaught_exceptions() > exceptions_at_entry_) owner_.poisoned_ = true;
        }

        T& operator*() const { return owner_.value_; }
        T* operator->() const { return &owner_.value_; }

    private:
        friend Guarded;
        Guard(Guarded& owner, std::unique_lock<std::mutex> lock) : owner_(owner), lock_(std::move(lock)) {}

        Guarded& owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_at_entry_ = std::uncaught_exceptions();
    };

    /// `name` opens the error text, as in "Settings lock poisoned: ...". The rest constructs the value.
    template <class... Args>
    explicit Guarded(std::string name, Args&&... args)
        : name_(std::move(name)), value_(std::forward<Args>(args)...) {}

    Guard lock() {
        std::unique_lock lock(mutex_);
        if (poisoned_) throw LockPoisoned(name_);
        return Guard(*this, std::move(lock));
    }

    [[nodiscard]] T copy() { return *lock(); }

    /// What `read` makes of the value, or `fallback` where `lock` would throw.
    template <class Read, class R = std::decay_t<std::invoke_result_t<Read, const T&>>>
    R read_or(std::type_identity_t<R> fallback, Read&& read) {
        if_sound([&](const T& value) { fallback = std::forward<Read>(read)(value); });
        return fallback;
    }

    /// Runs `use` on the value, or answers false where `lock` would throw. For steps that may be skipped.
    template <class Use>
    bool if_sound(Use&& use) {
        std::unique_lock lock(mutex_);
        if (poisoned_) return false;
        const Guard guard(*this, std::move(lock));
        std::forward<Use>(use)(*guard);
        return true;
    }

private:
    std::string name_;
    std::mutex mutex_;
    bool poisoned_ = false;
    T value_;
};

/// A guarded value with several holders. `T` may be incomplete where the handle is only passed on.
template <class T>
using Shared = std::shared_ptr<Guarded<T>>;

template <class T, class... Args>
Shared<T> make_guarded(std::string name, Args&&... args) {
    return std::make_shared<Guarded<T>>(std::move(name), std::forward<Args>(args)...);
}

}  // namespace bw
