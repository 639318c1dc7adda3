#pragma once

#include "platform/windows/win32.h"

#include <string>
#include <vector>

namespace bw::native {

/// A job that ends every process in it when its last handle closes, also when our process ends by a crash.
Result<Handle> kill_on_close_job();

struct Child {
    Handle process;
    Handle thread;
};

/// Starts `program` suspended, so that it can join a job before any of its code runs, and without a
/// console. With `output`, which takes its standard output and error, it is a hidden run, and its windows
/// are hidden too.
Result<Child> launch(const std::wstring& program, const std::vector<std::wstring>& arguments, HANDLE input,
                     HANDLE output);

std::vector<std::wstring> widened(const std::vector<std::string>& arguments);

}  // namespace bw::native
