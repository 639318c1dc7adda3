// The Secret Service client against a keyring that goes away and comes back while the program runs. The
// test owns the keyring and its D-Bus session: a bus of its own, without service activation, so that
// nothing else starts a keyring in its place. The process keeps the first session bus it opens, so the test
// runs only in a process of its own, as ctest runs each test. Skipped without dbus-daemon and
// gnome-keyring-daemon.

#include "base/file_io.h"
#include "platform/credentials.h"
#include "platform/native.h"
#include "support/checks.h"
#include "support/node_service.h"
#include "support/temp_dir.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

extern char** environ;

namespace bw {
namespace {

bool have(const char* program) {
    return std::system(fmt::format("command -v {} >/dev/null", program).c_str()) == 0;
}

/// A child program that ends with its owner, and the ends of the pipes to its standard input and output.
class Child {
public:
    Child(std::vector<std::string> words, const std::vector<std::string>& environment) {
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables(environment);
        for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
        std::vector<char*> envp;
        for (auto& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        end();
        if (input_ >= 0) close(input_);
        if (output_ >= 0) close(output_);
    }

    void send_and_close(std::string_view text) {
        if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ADD_FAILURE();
        close(input_);
        input_ = -1;
    }

    std::string read_line() const {
        std::string line;
        char byte = 0;
        while (read(output_, &byte, 1) == 1 && byte != '\n') line += byte;
        return line;
    }

    void end() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

bool secret_service_present() {
    return std::system(
               "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
               "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null "
               "| grep -q 'boolean true'") == 0;
}

class KeyringOutage : public testing::Test {
protected:
    void SetUp() override {
        if (!GTEST_FLAG_GET(filter).starts_with("KeyringOutage."))
            GTEST_SKIP() << "runs only alone in its process, which it gives a session bus of its own";
        if (!have("dbus-daemon") || !have("dbus-send") || !have("gnome-keyring-daemon"))
            GTEST_SKIP() << "needs dbus-daemon, dbus-send and gnome-keyring-daemon";
        bus_.emplace(std::vector<std::string>{"dbus-daemon", "--nofork", "--print-address=1",
                                              "--config-file=" +
                                                  to_text(source_dir() / "tests/support/session_bus.conf")},
                     std::vector<std::string>{});
        const std::string address = bus_->read_line();
        ASSERT_FALSE(address.empty()) << "the bus did not start";
        // The client opens the session bus on its first call, which is still to come in this process.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }

    /// A keyring on the test's bus, unlocked with the test's password, keeping its files in the test's
    /// folder.
    void start_keyring() {
        std::filesystem::create_directories(folder.path() / "run");
        keyring_.emplace(std::vector<std::string>{"gnome-keyring-daemon", "--foreground", "--unlock",
                                                  "--components=secrets"},
                         std::vector<std::string>{"XDG_DATA_HOME=" + to_text(folder.path() / "data"),
                                                  "XDG_RUNTIME_DIR=" + to_text(folder.path() / "run")});
        keyring_->send_and_close("test");
        ASSERT_TRUE(eventually(secret_service_present)) << "the keyring did not start";
    }

    void end_keyring() {
        keyring_.reset();
        ASSERT_TRUE(eventually([] { return !secret_service_present(); }));
    }

    TempDir folder;
    std::optional<Child> bus_;
    std::optional<Child> keyring_;
};

TEST_F(KeyringOutage, CallsFailWhileTheKeyringIsGoneAndSucceedAgainOnceItIsBack) {
    const auto credentials = native::make_credentials();
    constexpr std::string_view service = "BrindlewharfOutage", account = "connection-1::api_key";
    // A bus without a keyring answers at once. This also shows that the client uses the test's bus.
    EXPECT_FALSE(credentials->read(service, account));

    start_keyring();
    ASSERT_OK(credentials->write(service, account, "sk-before"));
    EXPECT_EQ(credentials->read(service, account).value(), "sk-before");

    for (int round = 0; round < 2; ++round) {
        end_keyring();
        const auto started = std::chrono::steady_clock::now();
        const auto read = credentials->read(service, account);
        ASSERT_FALSE(read) << "round " << round << " read " << read->value_or("nothing");
        EXPECT_FALSE(credentials->write(service, account, "sk-lost"));
        EXPECT_FALSE(credentials->remove(service, account));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "a missing keyring answers promptly";

        start_keyring();
        EXPECT_EQ(credentials->read(service, account).value_or("the keyring could not be read"), "sk-before")
            << "round " << round;
        ASSERT_OK(credentials->write(service, account, "sk-before"));
    }
    EXPECT_TRUE(credentials->remove(service, account).value());
}

}  // namespace
}  // namespace bw
