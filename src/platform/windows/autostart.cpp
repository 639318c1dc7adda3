#include "platform/autostart.h"

#include "platform/native.h"
#include "platform/windows/command_line.h"
#include "platform/windows/win32.h"

namespace bw::native {
namespace {

constexpr const wchar_t* run_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* value_name = L"Brindlewharf";
/// Where the Task Manager keeps the user's own switch for each Run value.
constexpr const wchar_t* approved_key =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

/// A switch turned off in the Task Manager would otherwise outlast the user's choice in the program.
void forget_task_manager_choice() {
    (void)::RegDeleteKeyValueW(HKEY_CURRENT_USER, approved_key, value_name);
}

/// A value in the user's Run key, which the shell starts at login.
class RegistryAutostart final : public Autostart {
public:
    Result<bool> is_enabled() override {
        const LSTATUS status =
            ::RegGetValueW(HKEY_CURRENT_USER, run_key, value_name, RRF_RT_REG_SZ, nullptr, nullptr, nullptr);
        if (status == ERROR_SUCCESS) return true;
        if (status == ERROR_FILE_NOT_FOUND) return false;
        return fail("cannot read the start at login: {}", error_text(static_cast<DWORD>(status)));
    }

    Result<> enable() override {
        const auto program = program_path();
        if (!program) return fail("cannot find the program: {}", last_error_text());
        const std::wstring command = command_line(*program, {L"--minimized"});
        const LSTATUS status =
            ::RegSetKeyValueW(HKEY_CURRENT_USER, run_key, value_name, REG_SZ, command.c_str(),
                              static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
        if (status != ERROR_SUCCESS)
            return fail("cannot register the start at login: {}", error_text(static_cast<DWORD>(status)));
        forget_task_manager_choice();
        return {};
    }

    Result<> disable() override {
        const LSTATUS status = ::RegDeleteKeyValueW(HKEY_CURRENT_USER, run_key, value_name);
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            return fail("cannot remove the start at login: {}", error_text(static_cast<DWORD>(status)));
        forget_task_manager_choice();
        return {};
    }
};

}  // namespace

std::shared_ptr<Autostart> make_autostart() {
    return std::make_shared<RegistryAutostart>();
}

}  // namespace bw::native
