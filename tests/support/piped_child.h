#pragma once

#include "base/file_io.h"

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace bw {

/// A program that a test runs beside itself, with pipes to its standard input and output. It ends with its
/// owner at the latest.
class PipedChild {
public:
    /// How the owner ends a child that is still running.
    enum class Ending {
        /// Close its input, give it two seconds to end by itself, then kill it.
        when_input_closes,
        /// Send it SIGTERM at once and wait for it, as for a daemon.
        by_terminate,
    };

    /// `words` are the program, looked up on PATH, and its arguments; `environment` holds `NAME=value`
    /// lines that go before the test's own; an empty `folder` keeps the test's working folder.
    explicit PipedChild(std::vector<std::string> words, const std::vector<std::string>& environment = {},
                        const Path& folder = {}, Ending ending = Ending::when_input_closes);
    PipedChild(const PipedChild&) = delete;
    PipedChild& operator=(const PipedChild&) = delete;
    ~PipedChild();

    [[nodiscard]] bool started() const { return pid_ > 0; }

    /// Writes `text` to the child's input and closes it.
    void send_and_close(std::string_view text);
    /// The next line of the child's output, without its newline; empty at the end of the output.
    [[nodiscard]] std::string read_line() const;
    /// Closes the input, reads the output to its end and waits for the child: its exit code, or -1 when
    /// it did not start or did not exit by itself.
    int finish(std::string& output);
    /// Ends the child now, in the way its `Ending` says.
    void end();

private:
    void close_input();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    Ending ending_;
};

}  // namespace bw
