/*
 * Spawns a child with its standard input and output on two pipes and sees that it is reaped. The
 * constructor keeps the parent's end of each pipe; `read_line` and `finish` read from one, and
 * closing the other tells the child that its input is over. A `pid_` of -1 means that there is no
 * child to wait for, so `finish`, `end` and the destructor can follow one another.
 */
#include "support/piped_child.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>

extern char** environ;

namespace bw {
namespace {

/// Pointers to the texts, ending with the null pointer that exec expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    // The result points into `texts`, which must stay alive and unchanged until the spawn is done.
    std::vector<char*> result;
    result.reserve(texts.size() + 1);
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Polls every 20 ms, so 100 tries give about two seconds; success also reaps the child.
bool wait_for(pid_t pid, int tries) {
    for (int tried = 0; tried < tries; ++tried) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
        usleep(20'000);
    }
    return false;
}

}  // namespace

PipedChild::PipedChild(std::vector<std::string> words, const std::vector<std::string>& environment,
                       const Path& folder, Ending ending)
    : ending_(ending) {
    int input[2];
    int output[2];
    if (pipe(input) != 0) return;
    if (pipe(output) != 0) {
        close(input[0]);
        close(input[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // If the child kept the write end of its own input, it would never see that input end.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<std::string> variables(environment);
    for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
    auto argv = pointers(words);
    auto envp = pointers(variables);
    // On failure the pipes stay open, and the destructor closes them.
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // Reads here would never reach the end of the output while the parent still held its write
    // end.
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
}

PipedChild::~PipedChild() {
    end();
    if (output_ >= 0) close(output_);
}

void PipedChild::close_input() {
    if (input_ < 0) return;
    close(input_);
    input_ = -1;
}

// A partial write counts as a failure too.
void PipedChild::send_and_close(std::string_view text) {
    if (input_ >= 0 && write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ADD_FAILURE() << "the child did not take its input";
    close_input();
}

// Reads single bytes so that nothing after the newline is consumed and lost to the next reader.
std::string PipedChild::read_line() const {
    std::string line;
    char byte = 0;
    while (read(output_, &byte, 1) == 1 && byte != '\n') line += byte;
    return line;
}

int PipedChild::finish(std::string& output) {
    if (!started()) return -1;
    close_input();
    std::array<char, 4096> buffer{};
    // Drained before the wait, since a child blocked on a full pipe would never exit.
    for (ssize_t got; (got = read(output_, buffer.data(), buffer.size())) > 0;)
        output.append(buffer.data(), static_cast<std::size_t>(got));
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void PipedChild::end() {
    close_input();
    if (!started()) return;
    if (ending_ == Ending::by_terminate) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    } else if (!wait_for(pid_, 100)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

}  // namespace bw
