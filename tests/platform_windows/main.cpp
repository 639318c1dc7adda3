// The test program is also the child that the process tests start, so that what a child sees of its
// command line comes from the system's own parser.
#include "platform/child_processes.h"
#include "platform/native.h"
#include "platform/windows/win32.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

int child_main(int count, wchar_t** arguments) {
    const std::wstring mode = arguments[1];
    // Text mode would turn each line end into two bytes.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    if (mode == L"--echo-arguments") {
        std::string echo;
        for (int index = 2; index < count; ++index) echo += "[" + bw::native::narrow(arguments[index]) + "]";
        std::fwrite(echo.data(), 1, echo.size(), stdout);
    } else if (mode == L"--write-streams") {
        std::fputs("out\n", stdout);
        std::fflush(stdout);
        std::fputs("err\n", stderr);
        std::fflush(stderr);
        std::fputs(
            "a\xFF"
            "b\n",
            stdout);
        // Standard input reads nothing at once.
        std::fputs(std::getchar() == EOF ? "no input\n" : "input\n", stdout);
    } else if (mode == L"--hang") {
        ::Sleep(INFINITE);
    } else if (mode == L"--hold-clipboard") {
        // Another program that keeps the clipboard open for its window.
        const HWND window =
            ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        // The system's own clipboard service may hold it for a moment after a write.
        while (!::OpenClipboard(window)) ::Sleep(10);
        ::Sleep(INFINITE);
    } else if (mode == L"--start-hanging-child") {
        const auto hanging =
            bw::native::make_child_processes()->start(*bw::native::program_path(), {"--hang"});
        if (hanging) ::Sleep(INFINITE);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (count >= 2 && std::wstring_view(arguments[1]).starts_with(L"--") &&
        !std::wstring_view(arguments[1]).starts_with(L"--gtest"))
        return child_main(count, arguments);
    ::LocalFree(arguments);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
