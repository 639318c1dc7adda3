#include "support/node_service.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>

extern char** environ;

namespace bw {
namespace {

struct Child {
    int pid = -1;
    int input = -1;
    int output = -1;
};

Child spawn_node(const std::string& script, const std::vector<std::string>& arguments) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0) return {};
    if (pipe(from_child) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    posix_spawn_file_actions_addchdir_np(&actions, source_dir().c_str());

    std::vector<std::string> words{"node", script};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    Child child;
    if (posix_spawnp(&child.pid, "node", &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    child.input = to_child[1];
    child.output = from_child[0];
    return child;
}

}  // namespace

Path source_dir() {
    return BRINDLEWHARF_SOURCE_DIR;
}

NodeService::NodeService(const std::string& script, const std::vector<std::string>& arguments) {
    const Child child = spawn_node(script, arguments);
    pid_ = child.pid;
    input_ = child.input;
    if (pid_ < 0) return;
    char byte = 0;
    while (read(child.output, &byte, 1) == 1 && byte != '\n') ready_line_ += byte;
    close(child.output);
}

NodeService::~NodeService() {
    if (input_ >= 0) close(input_);
    if (pid_ > 0) {
        for (int waited = 0; waited < 100; ++waited) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            usleep(20'000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

int run_node_script(const std::string& script, const std::vector<std::string>& arguments,
                    std::string& output) {
    const Child child = spawn_node(script, arguments);
    if (child.pid < 0) return -1;
    close(child.input);
    std::array<char, 4096> buffer{};
    for (ssize_t got; (got = read(child.output, buffer.data(), buffer.size())) > 0;)
        output.append(buffer.data(), static_cast<std::size_t>(got));
    close(child.output);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace bw
