#pragma once

#include "base/file_io.h"
#include "support/piped_child.h"

#include <string>
#include <vector>

namespace bw {

/// The project's own folder, for the test scripts and node_modules.
Path source_dir();

/// A helper script run with Node for the length of a test: it prints one line (its addresses, as JSON)
/// once it is ready, and ends when its standard input closes.
class NodeService {
public:
    /// `script` is relative to the project's folder.
    explicit NodeService(const std::string& script, const std::vector<std::string>& arguments = {});
    NodeService(const NodeService&) = delete;
    NodeService& operator=(const NodeService&) = delete;

    /// The line that the script printed when ready; empty when it failed to start.
    [[nodiscard]] const std::string& ready_line() const { return ready_line_; }

private:
    PipedChild node_;
    std::string ready_line_;
};

/// Runs a script with Node to its end; answers its exit code and fills `output` with what it printed.
int run_node_script(const std::string& script, const std::vector<std::string>& arguments,
                    std::string& output);

}  // namespace bw
