#pragma once

#include "base/guarded.h"
#include "platform/input_hooks.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace bw {

/// Input that a test types. Each run waits for its stop; while it runs, `press`, `release` and `click`
/// reach its handlers on the test's thread. Held modifiers are whatever the test says.
class FakeInputHooks final : public InputHooks {
public:
    Result<> run(bool swallow, Handlers handlers, std::stop_token stop) override {
        {
            std::unique_lock lock(mutex_);
            runs_.push_back({swallow, std::move(handlers)});
            ++started_;
        }
        changed_.notify_all();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, stop, [] { return false; });
        return {};
    }

    void set_claimable_keys(std::vector<std::uint32_t> keys) override {
        *claimable_.lock() = std::move(keys);
    }
    HeldModifiers held_modifiers() override { return *held_.lock(); }

    /// Waits until `count` runs have started.
    bool wait_for_runs(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return started_ >= count; });
    }

    int runs() {
        const std::scoped_lock lock(mutex_);
        return started_;
    }

    /// Presses `key` in run `run` (the latest by default) and answers whether a handler claimed it.
    bool press(std::uint32_t key, std::optional<std::size_t> run = std::nullopt) {
        return handlers(run).key_pressed(key);
    }
    void release(std::uint32_t key, std::optional<std::size_t> run = std::nullopt) {
        handlers(run).key_released(key);
    }
    void click(MouseButton button) { handlers(std::nullopt).button_pressed(button); }
    bool swallowing(std::size_t run) {
        const std::scoped_lock lock(mutex_);
        return runs_.at(run).swallow;
    }

    std::vector<std::uint32_t> claimable() { return claimable_.copy(); }
    void hold(HeldModifiers held) { *held_.lock() = held; }

private:
    struct Run {
        bool swallow;
        Handlers handlers;
    };

    Handlers handlers(std::optional<std::size_t> run) {
        const std::scoped_lock lock(mutex_);
        return runs_.at(run.value_or(runs_.size() - 1)).handlers;
    }

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<Run> runs_;
    int started_ = 0;
    Guarded<std::vector<std::uint32_t>> claimable_{"Claimable keys"};
    Guarded<HeldModifiers> held_{"Held modifiers"};
};

}  // namespace bw
