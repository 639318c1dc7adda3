// A child that the server manager starts ends with our process, however that ends.
#include "platform/child_processes.h"

#include "platform/native.h"
#include "platform/windows/command_line.h"
#include "platform/windows/win32.h"
#include "support/checks.h"

#include <tlhelp32.h>
#include <winsock2.h>

namespace bw {
namespace {

std::optional<DWORD> child_of(DWORD parent) {
    const native::Handle snapshot = native::file_handle(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{.dwSize = sizeof(PROCESSENTRY32W)};
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry))
        if (entry.th32ParentProcessID == parent) return entry.th32ProcessID;
    return std::nullopt;
}

TEST(WindowsChildProcesses, AChildEndsWhenTheProgramThatStartedItIsKilled) {
    // A copy of this program, outside any job of ours, starts a hanging child and is then killed, as by a
    // crash or the task manager.
    const std::wstring program = native::program_path().value();
    std::wstring line = native::command_line(program, {L"--start-hanging-child"});
    STARTUPINFOW startup{.cb = sizeof(STARTUPINFOW)};
    PROCESS_INFORMATION parent{};
    ASSERT_TRUE(::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &parent));
    const native::Handle parent_process(parent.hProcess), parent_thread(parent.hThread);
    std::optional<DWORD> child;
    ASSERT_TRUE(eventually([&] { return (child = child_of(parent.dwProcessId)).has_value(); }));
    const native::Handle hanging(::OpenProcess(SYNCHRONIZE, FALSE, *child));
    ASSERT_TRUE(hanging);
    EXPECT_EQ(::WaitForSingleObject(hanging.get(), 300), static_cast<DWORD>(WAIT_TIMEOUT));

    ::TerminateProcess(parent_process.get(), 1);
    EXPECT_EQ(::WaitForSingleObject(hanging.get(), 5000), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST(WindowsChildProcesses, APortThatSomeoneListensOnIsNotFree) {
    const auto children = native::make_child_processes();
    ASSERT_TRUE(children->loopback_port_free(0));
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    int size = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const auto port = ::ntohs(address.sin_port);
    EXPECT_FALSE(children->loopback_port_free(port));
    ::closesocket(listener);
    EXPECT_TRUE(children->loopback_port_free(port));
}

}  // namespace
}  // namespace bw
