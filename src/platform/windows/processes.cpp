#include "platform/processes.h"

#include "base/tasks.h"
#include "platform/native.h"
#include "platform/windows/command_line.h"
#include "platform/windows/launch.h"
#include "platform/windows/win32.h"

#include <shellapi.h>

#include <array>
#include <cwctype>
#include <optional>

namespace bw::native {
namespace {

constexpr DWORD poll_interval_ms = 100;
/// How long a stopped run waits for its child to end.
constexpr DWORD stop_patience_ms = 1000;

bool is_file(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

/// The absolute path of `program`. A bare name is looked up in the system folders and then in the
/// absolute folders of PATH, never in the current folder, where anyone may have put a program of that name.
std::optional<std::wstring> find_program(const std::string& program) {
    const Path given = to_path(program);
    if (given.is_absolute()) return given.native();
    if (given.has_parent_path()) return std::nullopt;

    std::vector<std::wstring> names{given.native()};
    if (!given.has_extension()) names.insert(names.begin(), given.native() + L".exe");
    std::vector<std::wstring> folders{system_program(L""), windows_program(L"")};
    const DWORD size = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(size, L'\0');
    path.resize(::GetEnvironmentVariableW(L"PATH", path.data(), size));
    for (std::size_t start = 0; start <= path.size();) {
        const auto end = std::min(path.find(L';', start), path.size());
        const Path folder(path.substr(start, end - start));
        if (folder.is_absolute()) folders.push_back(folder.native() + L"\\");
        start = end + 1;
    }
    for (const auto& folder : folders)
        for (const auto& name : names)
            if (is_file(folder + name)) return folder + name;
    return std::nullopt;
}

/// Bytes that are not UTF-8 become U+FFFD.
std::string valid_utf8(const std::string& bytes) {
    return narrow(widen(bytes));
}

/// An address with a scheme of its own: no path, which the shell would run if it named a program.
bool is_address(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    const auto scheme = url.substr(0, colon);
    if (!std::iswalpha(static_cast<wint_t>(scheme.front()))) return false;
    for (const char c : scheme)
        if (!std::iswalnum(static_cast<wint_t>(c)) && c != '+' && c != '-' && c != '.') return false;
    std::string lower;
    for (const char c : scheme) lower += static_cast<char>(std::towlower(static_cast<wint_t>(c)));
    return lower != "file";
}

Result<> shell_open(const std::wstring& target, const std::string& shown) {
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) return fail("Could not open '{}': {}", shown, error_text(static_cast<DWORD>(result)));
    return {};
}

class WindowsProcesses final : public Processes {
public:
    Result<std::string> run_hidden(const std::string& program,
                                   const std::vector<std::string>& arguments) override {
        const auto path = find_program(program);
        if (!path) return fail("Could not start '{}': no such program", program);

        SECURITY_ATTRIBUTES inheritable{
            .nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
        HANDLE read_end = nullptr, write_end = nullptr;
        if (!::CreatePipe(&read_end, &write_end, &inheritable, 0))
            return fail("Could not make a pipe: {}", last_error_text());
        const Handle reading(read_end);
        Handle writing(write_end);
        ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
        const Handle nothing =
            file_handle(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                      OPEN_EXISTING, 0, nullptr));
        if (!nothing) return fail("Could not start '{}': {}", program, last_error_text());

        const auto job = kill_on_close_job();
        auto child = launch(*path, widened(arguments), nothing.get(), writing.get());
        // Reading ends only once no copy of the writing end is open.
        writing.reset();
        if (!child) return fail("Could not start '{}': {}", program, child.error());
        if (job) ::AssignProcessToJobObject(job->get(), child->process.get());
        ::ResumeThread(child->thread.get());

        const auto stopped = [&] {
            ::TerminateProcess(child->process.get(), 1);
            ::WaitForSingleObject(child->process.get(), stop_patience_ms);
            return fail("'{}' was stopped", program);
        };
        std::string output;
        std::array<char, 4096> chunk{};
        for (bool ended = false;;) {
            if (this_task::stop_requested()) return stopped();
            DWORD available = 0;
            if (!::PeekNamedPipe(reading.get(), nullptr, 0, nullptr, &available, nullptr)) break;
            if (available > 0) {
                DWORD count = 0;
                if (!::ReadFile(reading.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &count,
                                nullptr))
                    break;
                output.append(chunk.data(), count);
                continue;
            }
            // What it wrote before it ended is read first; what its own children write later is not awaited.
            if (ended) break;
            ended = ::WaitForSingleObject(child->process.get(), poll_interval_ms) == WAIT_OBJECT_0;
        }
        // It may have closed its output and still run.
        while (::WaitForSingleObject(child->process.get(), poll_interval_ms) == WAIT_TIMEOUT)
            if (this_task::stop_requested()) return stopped();
        return valid_utf8(output);
    }

    Result<> start(const std::string& program, const std::vector<std::string>& arguments) override {
        const auto path = find_program(program);
        if (!path) return fail("Could not start '{}': no such program", program);
        const auto child = launch(*path, widened(arguments), nullptr, nullptr);
        if (!child) return fail("Could not start '{}': {}", program, child.error());
        ::ResumeThread(child->thread.get());
        return {};
    }

    Result<> open_url(const std::string& url) override {
        if (!is_address(url)) return fail("not an address: {}", url.substr(0, 100));
        return shell_open(widen(url), url);
    }

    Result<> open_path(const Path& path) override {
        return shell_open(std::filesystem::absolute(path).native(), to_text(path));
    }

    Result<> reveal_file(const Path& file) override {
        const std::wstring explorer = windows_program(L"explorer.exe");
        // Explorer reads its own command line: the path follows the comma, in quotes.
        std::wstring line =
            command_line(explorer, {}) + L" /select,\"" + std::filesystem::absolute(file).native() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (!::CreateProcessW(explorer.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &started))
            return fail("Could not show '{}': {}", to_text(file), last_error_text());
        ::CloseHandle(started.hThread);
        ::CloseHandle(started.hProcess);
        return {};
    }
};

}  // namespace

std::shared_ptr<Processes> make_processes() {
    return std::make_shared<WindowsProcesses>();
}

}  // namespace bw::native
