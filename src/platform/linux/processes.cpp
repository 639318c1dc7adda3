#include "platform/processes.h"

#include "base/log.h"
#include "base/tasks.h"
#include "base/text.h"
#include "platform/linux/descriptor.h"
#include "platform/native.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace bw::native {
namespace {

using namespace std::chrono_literals;

constexpr int poll_interval_ms = 100;

/// The desktop's handler for addresses, files and folders.
constexpr const char* opener = "xdg-open";

/// What `posix_spawn` needs, released on every path.
class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
        // Ignored signals and a blocked mask survive exec; a child should start as from a terminal.
        sigset_t signals;
        sigemptyset(&signals);
        ::posix_spawnattr_setsigmask(&attributes_, &signals);
        for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&signals, signal);
        ::posix_spawnattr_setsigdefault(&attributes_, &signals);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }

    /// Standard input reads nothing; standard output and standard error go to `output`, or nowhere.
    void connect(int output) {
        ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (output < 0) {
            ::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            ::posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
        } else {
            ::posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO);
            ::posix_spawn_file_actions_adddup2(&actions_, output, STDERR_FILENO);
        }
        // A browser that the opener starts would otherwise keep our files and sockets open for its lifetime.
        ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    }

    Result<pid_t> start(const std::string& program, const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid_t child = 0;
        if (const int error =
                ::posix_spawnp(&child, program.c_str(), &actions_, &attributes_, argv.data(), environ);
            error != 0)
            return fail("Could not start '{}': {}", program, std::generic_category().message(error));
        return child;
    }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
};

void wait_for(pid_t child) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

/// Collects the children that nobody waits for, so that none lingers as a zombie.
class Reaper {
public:
    Reaper() : thread_([this](const std::stop_token& stop) { run(stop); }) {}

    void adopt(pid_t child) {
        {
            const std::scoped_lock lock(mutex_);
            children_.push_back(child);
        }
        wake_.notify_one();
    }

private:
    void run(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            if (children_.empty())
                wake_.wait(lock, stop, [&] { return !children_.empty(); });
            else
                wake_.wait_for(lock, stop, 100ms, [] { return false; });
            std::erase_if(children_, [](pid_t child) { return ::waitpid(child, nullptr, WNOHANG) != 0; });
        }
    }

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::vector<pid_t> children_;
    std::jthread thread_;  // last, so that it ends before the rest goes
};

class LinuxProcesses final : public Processes {
public:
    Result<std::string> run_hidden(const std::string& program,
                                   const std::vector<std::string>& arguments) override {
        std::array<int, 2> ends{};
        if (::pipe2(ends.data(), O_CLOEXEC) != 0)
            return fail("Could not make a pipe: {}", last_system_error());
        const Descriptor reading(ends[0]);
        Descriptor writing(ends[1]);

        SpawnSetup setup;
        setup.connect(writing.get());
        const auto child = setup.start(program, arguments);
        // Reading ends only once no copy of the writing end is open.
        writing = Descriptor();
        if (!child) return fail(child.error());

        std::string output;
        std::array<char, 4096> chunk{};
        for (;;) {
            // Looks up now and then, so that exit need not wait for a child that hangs.
            pollfd ready{.fd = reading.get(), .events = POLLIN, .revents = 0};
            if (this_task::stop_requested()) {
                ::kill(*child, SIGKILL);
                wait_for(*child);
                return fail("'{}' was stopped", program);
            }
            if (const int events = ::poll(&ready, 1, poll_interval_ms);
                events == 0 || (events < 0 && errno == EINTR))
                continue;
            const auto count = ::read(reading.get(), chunk.data(), chunk.size());
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (count <= 0) break;
            output.append(chunk.data(), static_cast<std::size_t>(count));
        }
        wait_for(*child);
        return to_valid_utf8(output);
    }

    Result<> open_url(const std::string& url) override {
        // The opener would take a leading dash for an option of its own.
        if (url.starts_with('-')) return fail("not an address: {}", first_chars(url, 100));
        return start_detached(opener, {url});
    }

    Result<> open_path(const Path& path) override {
        return start_detached(opener, {to_text(std::filesystem::absolute(path))});
    }

    Result<> reveal_file(const Path& file) override {
        return open_path(std::filesystem::absolute(file).parent_path());
    }

    Result<> start(const std::string& program, const std::vector<std::string>& arguments) override {
        return start_detached(program, arguments);
    }

private:
    Result<> start_detached(const std::string& program, const std::vector<std::string>& arguments) {
        SpawnSetup setup;
        setup.connect(-1);
        TRY_ASSIGN(const pid_t child, setup.start(program, arguments));
        reaper_.adopt(child);
        return {};
    }

    Reaper reaper_;
};

}  // namespace

std::shared_ptr<Processes> make_processes() {
    return std::make_shared<LinuxProcesses>();
}

}  // namespace bw::native
