#include "platform/windows/launch.h"

#include "platform/windows/command_line.h"

#include <algorithm>
#include <optional>

namespace bw::native {
namespace {

/// Inheritable handles: the child gets these and no other.
class Inherited {
public:
    explicit Inherited(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        // The system refuses a list that names a handle twice, as when input and output are one file.
        std::ranges::sort(handles_);
        handles_.erase(std::ranges::unique(handles_).begin(), handles_.end());
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* const list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            error_ = ::GetLastError();
            return;
        }
        list_ = list;
        if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                         handles_.size() * sizeof(HANDLE), nullptr, nullptr))
            error_ = ::GetLastError();
    }
    Inherited(const Inherited&) = delete;
    Inherited& operator=(const Inherited&) = delete;
    ~Inherited() {
        if (list_) ::DeleteProcThreadAttributeList(list_);
    }

    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }
    /// Set when the list could not be made: without it the child would get every inheritable handle.
    DWORD error() const { return error_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<std::byte> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    DWORD error_ = ERROR_SUCCESS;
};

}  // namespace

/// A job that ends every process in it when its last handle closes, so that neither a stopped child
/// nor one of its own children outlives the run.
Result<Handle> kill_on_close_job() {
    Handle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job) return fail("CreateJobObjectW failed (child may leak on crash): {}", last_error_text());
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return fail("SetInformationJobObject failed: {}", last_error_text());
    return job;
}

/// Starts `program` suspended and without a console. With `output`, which takes its standard output and
/// error, it is a hidden run, and its windows are hidden too.
Result<Child> launch(const std::wstring& program, const std::vector<std::wstring>& arguments, HANDLE input,
                     HANDLE output) {
    std::wstring line = command_line(program, arguments);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    if (output) {
        startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
        startup.StartupInfo.wShowWindow = SW_HIDE;
    }
    std::optional<Inherited> inherited;
    if (output) {
        startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = input;
        startup.StartupInfo.hStdOutput = output;
        startup.StartupInfo.hStdError = output;
        inherited.emplace(std::vector<HANDLE>{input, output});
        if (inherited->error())
            return fail("could not limit the handles it inherits: {}", error_text(inherited->error()));
        startup.lpAttributeList = inherited->list();
    }
    PROCESS_INFORMATION started{};
    const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                        (startup.lpAttributeList ? EXTENDED_STARTUPINFO_PRESENT : 0);
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, output ? TRUE : FALSE, flags,
                          nullptr, nullptr, &startup.StartupInfo, &started))
        return fail(last_error_text());
    return Child{Handle(started.hProcess), Handle(started.hThread)};
}

std::vector<std::wstring> widened(const std::vector<std::string>& arguments) {
    std::vector<std::wstring> wide;
    for (const auto& argument : arguments) wide.push_back(widen(argument));
    return wide;
}

}  // namespace bw::native
