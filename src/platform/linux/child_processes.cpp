#include "platform/child_processes.h"

#include "base/text.h"
#include "platform/linux/descriptor.h"
#include "platform/native.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>

namespace bw::native {
namespace {

using namespace std::chrono_literals;

constexpr auto stop_patience = 1000ms;

/// Runs in the new process, where only async-signal-safe calls are allowed. Reports a failed exec
/// through `report`, which closes by itself when the exec succeeds.
[[noreturn]] void become(const char* program, char* const* argv, pid_t parent, int report) {
    // The kernel kills the child when the thread that forked it ends, so the forking thread lives as
    // long as our process does.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal) (void)::signal(signal, SIG_DFL);
    const int nothing = ::open("/dev/null", O_RDWR);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(nothing, stream);
    ::execv(program, argv);
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

/// The one thread that forks children, alive until the program ends.
class Forker {
public:
    Forker() : thread_([this](const std::stop_token& stop) { run(stop); }) {}

    Result<pid_t> launch(std::vector<std::string> command) {
        Request request{std::move(command), {}};
        auto answer = request.answer.get_future();
        {
            const std::scoped_lock lock(mutex_);
            queue_.push_back(&request);
        }
        wake_.notify_one();
        return answer.get();
    }

private:
    struct Request {
        std::vector<std::string> command;
        std::promise<Result<pid_t>> answer;
    };

    void run(const std::stop_token& stop) {
        for (;;) {
            Request* request = nullptr;
            {
                std::unique_lock lock(mutex_);
                if (!wake_.wait(lock, stop, [&] { return !queue_.empty(); })) return;
                request = queue_.front();
                queue_.pop_front();
            }
            request->answer.set_value(fork_one(request->command));
        }
    }

    static Result<pid_t> fork_one(const std::vector<std::string>& command) {
        std::vector<char*> argv;
        for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
        argv.push_back(nullptr);
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0) return fail("Could not make a pipe: {}", last_system_error());
        const Descriptor reading(ends[0]);
        Descriptor writing(ends[1]);
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child < 0) return fail("Could not start '{}': {}", command[0], last_system_error());
        if (child == 0) become(argv[0], argv.data(), parent, writing.get());
        writing = Descriptor();
        int error = 0;
        ssize_t count = 0;
        while ((count = ::read(reading.get(), &error, sizeof error)) < 0 && errno == EINTR) {
        }
        if (count <= 0) return child;
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return fail("Could not start '{}': {}", command[0], std::generic_category().message(error));
    }

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Request*> queue_;
    std::jthread thread_;  // last, so that it ends before the rest goes
};

class LinuxChildProcess final : public ChildProcess {
public:
    explicit LinuxChildProcess(pid_t pid) : pid_(pid) {}
    LinuxChildProcess(const LinuxChildProcess&) = delete;
    LinuxChildProcess& operator=(const LinuxChildProcess&) = delete;
    ~LinuxChildProcess() override { stop(); }

    bool running() override {
        const std::scoped_lock lock(mutex_);
        return !collected();
    }

    void stop() override {
        const std::scoped_lock lock(mutex_);
        if (collected()) return;
        ::kill(pid_, SIGKILL);
        const auto deadline = std::chrono::steady_clock::now() + stop_patience;
        while (!collected() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    }

private:
    bool collected() {
        if (!ended_ && ::waitpid(pid_, nullptr, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }

    std::mutex mutex_;
    pid_t pid_;
    bool ended_ = false;
};

class LinuxChildProcesses final : public ChildProcesses {
public:
    Result<std::unique_ptr<ChildProcess>> start(const Path& program,
                                                const std::vector<std::string>& arguments) override {
        std::vector<std::string> command{to_text(program)};
        command.insert(command.end(), arguments.begin(), arguments.end());
        TRY_ASSIGN(const pid_t child, forker().launch(std::move(command)));
        return std::make_unique<LinuxChildProcess>(child);
    }

    bool loopback_port_free(std::uint16_t port) override {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto* const where = reinterpret_cast<const sockaddr*>(&address);
        // Address reuse, as the server binds, gets past the connections of a just-stopped server that
        // wait out TIME_WAIT; it would also share the port with a live server that allows reuse, so a
        // server that answers a connection holds the port.
        const Descriptor caller(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!caller) return false;
        // A server too busy to take the connection makes the call wait until this, and holds the port.
        const timeval patience{.tv_sec = 0, .tv_usec = 500'000};
        ::setsockopt(caller.get(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        if (::connect(caller.get(), where, sizeof address) == 0 || errno != ECONNREFUSED) return false;
        const Descriptor probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!probe) return false;
        const int on = 1;
        ::setsockopt(probe.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(probe.get(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        return ::bind(probe.get(), where, sizeof address) == 0 && ::listen(probe.get(), 128) == 0;
    }

private:
    static Forker& forker() {
        static Forker instance;
        return instance;
    }
};

}  // namespace

std::shared_ptr<ChildProcesses> make_child_processes() {
    return std::make_shared<LinuxChildProcesses>();
}

}  // namespace bw::native
