#pragma once

// Programs that the contract tests start, one of each kind on every system. On Windows the test program
// itself plays them.
#include "platform/folders.h"
#include "platform/native.h"

#include <string>
#include <vector>

namespace bw::contract {

struct Command {
    Path program;
    std::vector<std::string> arguments;
};

#ifdef _WIN32
inline Path test_program() {
    return native::make_folders()->find(KnownFolder::program).value() / "platform_windows_tests.exe";
}
/// Writes each further argument in brackets, and nothing else.
inline Command echo() {
    return {test_program(), {"--echo-arguments"}};
}
/// Runs until it is ended.
inline Command long_running() {
    return {test_program(), {"--hang"}};
}
#else
inline Command echo() {
    return {"/usr/bin/printf", {"[%s]"}};
}
inline Command long_running() {
    return {"/bin/sleep", {"600"}};
}
#endif

}  // namespace bw::contract
