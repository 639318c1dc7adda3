/*
 * Stands in for launching programs: no process starts, each accepted request is appended to a
 * list, and the child handed back is only a flag. The list entry and the child share that flag, so
 * a test that sets it to false makes running() report the end, and a stop() by the child's owner
 * shows in the list.
 */
#pragma once

#include "platform/child_processes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace bw {

/// Records what would start, and lets a test end a child as if it had crashed.
class FakeChildProcesses final : public ChildProcesses {
public:
    struct Started {
        Path program;
        std::vector<std::string> arguments;
        std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    };

    Result<std::unique_ptr<ChildProcess>> start(const Path& program,
                                                const std::vector<std::string>& arguments) override {
        const std::scoped_lock lock(mutex_);
        // Checked before the push, so a refused start leaves no entry in `started`.
        if (!start_error.empty()) return fail(start_error);
        started.push_back({program, arguments});
        return std::make_unique<Child>(started.back().alive);
    }

    bool loopback_port_free(std::uint16_t port) override {
        const std::scoped_lock lock(mutex_);
        return !taken_ports.contains(port);
    }

    std::vector<Started> started;
    std::set<std::uint16_t> taken_ports;
    std::string start_error;

private:
    class Child final : public ChildProcess {
    public:
        explicit Child(std::shared_ptr<std::atomic<bool>> alive) : alive_(std::move(alive)) {}
        bool running() override { return *alive_; }
        void stop() override { *alive_ = false; }

    private:
        // Shared ownership, because `started` may move its entries as it grows and the child may
        // outlive them.
        std::shared_ptr<std::atomic<bool>> alive_;
    };

    std::mutex mutex_;
};

}  // namespace bw
