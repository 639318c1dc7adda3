#pragma once

#include "base/file_io.h"

#include <string>
#include <vector>

namespace bw {

/// Child programs, started directly and never through a command interpreter, so no argument can
/// change what runs.
class Processes {
public:
    virtual ~Processes() = default;

    /// Runs `program` with `arguments`, out of sight, and waits for it to end, however long that takes,
    /// unless the calling task is asked to stop: then the child is ended. Answers what it wrote to its
    /// standard output and standard error, in the order it wrote them, with bytes that are not UTF-8
    /// replaced. Its exit code does not matter; only a failed start is an error.
    virtual Result<std::string> run_hidden(const std::string& program,
                                           const std::vector<std::string>& arguments) = 0;

    /// Starts `program` with `arguments` and does not wait for it.
    virtual Result<> start(const std::string& program, const std::vector<std::string>& arguments) = 0;

    /// Hands a web or mail address to the program that the user's desktop opens it with.
    virtual Result<> open_url(const std::string& url) = 0;

    /// Opens a file or a folder as the user's desktop would on a double click.
    virtual Result<> open_path(const Path& path) = 0;

    /// Shows the folder that holds `file`, with the file selected where the file manager can do that.
    virtual Result<> reveal_file(const Path& file) = 0;
};

}  // namespace bw
