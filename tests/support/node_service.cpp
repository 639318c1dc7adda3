/*
 * Runs the project's Node scripts as piped children started in the source folder, either beside a
 * test or to their end.
 */
#include "support/node_service.h"

namespace bw {
namespace {

std::vector<std::string> node_words(const std::string& script, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"node", script};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

}  // namespace

Path source_dir() {
    return BRINDLEWHARF_SOURCE_DIR;
}

NodeService::NodeService(const std::string& script, const std::vector<std::string>& arguments)
    : node_(node_words(script, arguments), {}, source_dir()) {
    // Blocks until the script prints a line or closes its output; a script that ends early also
    // leaves the line empty.
    if (node_.started()) ready_line_ = node_.read_line();
}

int run_node_script(const std::string& script, const std::vector<std::string>& arguments,
                    std::string& output) {
    PipedChild node(node_words(script, arguments), {}, source_dir());
    return node.finish(output);
}

}  // namespace bw
