#include "platform/child_processes.h"

#include "base/log.h"
#include "platform/native.h"
#include "platform/windows/launch.h"

#include <winsock2.h>

#include <mutex>

namespace bw::native {
namespace {

constexpr DWORD stop_patience_ms = 1000;

/// One job for every child, never closed: the system closes it when our process ends, however that
/// happens, and so ends the children too.
HANDLE children_job() {
    static const HANDLE job = [] {
        auto made = kill_on_close_job();
        if (!made) {
            log::warn("{}", made.error());
            return HANDLE{nullptr};
        }
        return made->release();
    }();
    return job;
}

class WindowsChildProcess final : public ChildProcess {
public:
    explicit WindowsChildProcess(Handle process) : process_(std::move(process)) {}
    WindowsChildProcess(const WindowsChildProcess&) = delete;
    WindowsChildProcess& operator=(const WindowsChildProcess&) = delete;
    ~WindowsChildProcess() override { stop(); }

    bool running() override { return ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

    void stop() override {
        if (!running()) return;
        ::TerminateProcess(process_.get(), 1);
        ::WaitForSingleObject(process_.get(), stop_patience_ms);
    }

private:
    Handle process_;
};

/// Sockets need the library started once per process; it stays started until the process ends.
bool sockets_ready() {
    static const bool ready = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

class WindowsChildProcesses final : public ChildProcesses {
public:
    Result<std::unique_ptr<ChildProcess>> start(const Path& program,
                                                const std::vector<std::string>& arguments) override {
        const Handle nothing = file_handle(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                                         OPEN_EXISTING, 0, nullptr));
        if (!nothing) return fail("Could not start '{}': {}", to_text(program), last_error_text());
        auto child = launch(program.native(), widened(arguments), nothing.get(), nothing.get());
        if (!child) return fail("Could not start '{}': {}", to_text(program), child.error());
        // Still suspended, so that not even its first instruction runs outside the job.
        if (const HANDLE job = children_job(); !job || !::AssignProcessToJobObject(job, child->process.get()))
            log::warn("AssignProcessToJobObject failed (child may leak on crash): {}",
                      job ? last_error_text() : "there is no job");
        if (::ResumeThread(child->thread.get()) == static_cast<DWORD>(-1)) {
            const auto error = last_error_text();
            ::TerminateProcess(child->process.get(), 1);
            return fail("Could not start '{}': {}", to_text(program), error);
        }
        return std::make_unique<WindowsChildProcess>(std::move(child->process));
    }

    bool loopback_port_free(std::uint16_t port) override {
        if (!sockets_ready()) return false;
        const SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (probe == INVALID_SOCKET) return false;
        // Without it, Windows lets a second socket share a port whose first one allows reuse.
        BOOL exclusive = TRUE;
        ::setsockopt(probe, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                     sizeof exclusive);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = ::htons(port);
        address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        const bool free = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                          ::listen(probe, SOMAXCONN) == 0;
        ::closesocket(probe);
        return free;
    }

private:
    SECURITY_ATTRIBUTES inheritable{
        .nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
};

}  // namespace

std::shared_ptr<ChildProcesses> make_child_processes() {
    return std::make_shared<WindowsChildProcesses>();
}

}  // namespace bw::native
