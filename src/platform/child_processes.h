#pragma once

#include "base/file_io.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bw {

/// A program that runs beside ours, out of sight, until it is stopped. It never outlives our process,
/// even when that is killed.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;

    /// False once it has ended, by itself or otherwise.
    virtual bool running() = 0;

    /// Ends it and waits up to a second for it to go. Doing so twice is harmless.
    virtual void stop() = 0;
};

/// Starts child programs directly, never through a command interpreter.
class ChildProcesses {
public:
    virtual ~ChildProcesses() = default;

    /// Standard input reads nothing and the output goes nowhere. Destroying the answer stops the child.
    virtual Result<std::unique_ptr<ChildProcess>> start(const Path& program,
                                                        const std::vector<std::string>& arguments) = 0;

    /// Whether a child could listen on this port of the loopback address now.
    virtual bool loopback_port_free(std::uint16_t port) = 0;
};

}  // namespace bw
