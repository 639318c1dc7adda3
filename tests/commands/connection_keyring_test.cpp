/*
 * Saves a connection's secret through the app's commands and proves that it lands in the desktop
 * keyring and in no file under the app's home. A throwaway session bus and keyring daemon are
 * started first, and the process environment is pointed at that bus. Only then is the app built
 * with native credentials, so its client finds the private bus. The secret is read back with a
 * separate tool, and the home is searched after the app has stopped.
 */
#include "base/text.h"
#include "platform/credentials.h"
#include "platform/native.h"
#include "support/app/test_app.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bw {
namespace {

namespace fs = std::filesystem;

std::string output_of(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        // Reads until end of file, which comes only when no process holds the write end of the
        // pipe any longer, so a command that leaves a child running must detach that child's
        // output.
        while (const auto count = fread(buffer.data(), 1, buffer.size(), pipe))
            output.append(buffer.data(), count);
        pclose(pipe);
    }
    return output;
}

/// A session bus of its own with an unlocked keyring on it, so that the test never touches the user's.
class PrivateKeyring {
public:
    PrivateKeyring() {
        const auto started = output_of("dbus-daemon --session --fork --print-address=1 --print-pid=1");
        const auto bus = split_lines(started);
        // The daemon prints its address on the first line and its process id on the second. With
        // fewer than two lines the ids stay 0, started() is false and the test is skipped.
        if (bus.size() < 2) return;
        address_ = std::string(bus[0]);
        bus_pid_ = parse_number<int>(trim(bus[1])).value_or(0);
        if (const char* const previous = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            previous_address_ = previous;
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        // The shell puts the daemon in the background and prints its process id through $!. The
        // daemon's output goes to /dev/null, because otherwise it would keep the pipe open and
        // output_of would never return.
        const auto keyring = output_of(fmt::format(
            "printf keyring-password | env XDG_DATA_HOME='{0}' HOME='{0}' gnome-keyring-daemon --foreground "
            "--unlock --components=secrets >/dev/null 2>&1 & echo $!",
            to_text(data_.path())));
        keyring_pid_ = parse_number<int>(trim(keyring)).value_or(0);
        // Our own client asks only once the keyring is there: it would remember that it is not.
        ready_ = output_of(
                     "for i in $(seq 300); do printf ready | secret-tool store --label=probe service probe "
                     "account probe 2>/dev/null && echo ready && break; sleep 0.1; done")
                     .starts_with("ready");
    }
    ~PrivateKeyring() {
        // An id of 0 means not started and must not reach kill, which would then signal the test's
        // whole process group.
        for (const int pid : {keyring_pid_, bus_pid_})
            if (pid > 0) kill(pid, SIGTERM);
        if (previous_address_)
            setenv("DBUS_SESSION_BUS_ADDRESS", previous_address_->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    [[nodiscard]] bool started() const { return bus_pid_ > 0 && keyring_pid_ > 0 && ready_; }

    std::string lookup(std::string_view account) {
        return output_of(fmt::format("secret-tool lookup service Brindlewharf account '{}'", account));
    }

private:
    TempDir data_;
    std::string address_;
    std::optional<std::string> previous_address_;
    int bus_pid_ = 0;
    int keyring_pid_ = 0;
    bool ready_ = false;
};

bool any_file_holds(const Path& folder, std::string_view text) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        if (bytes.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(ConnectionKeyring, ASavedKeyIsInTheKeyringAndInNoFileOfTheHome) {
    PrivateKeyring keyring;
    if (!keyring.started()) GTEST_SKIP() << "no session bus to be had here";
    TestApp app;
    app.platform.credentials = native::make_credentials();
    app.ok("create_connection", {{"connection",
                                  {{"connection_id", "c1"},
                                   {"provider_id", "openai"},
                                   {"capabilities", {"llm"}},
                                   {"model_id", "m"}}}});
    const std::string key = "sk-keyring-3f9a1c77e2";
    EXPECT_EQ(app.ok("save_connection_secret", {{"connectionId", "c1"}, {"payload", {{"secret", key}}}}),
              "ok");

    EXPECT_EQ(keyring.lookup("c1::api_key"), key);
    EXPECT_EQ(app.ok("get_connections")[0]["has_secret"], true);
    // Stopping first means that the search also covers what is written up to shutdown.
    app.stop();
    EXPECT_FALSE(any_file_holds(app.home.path(), key));
}

}  // namespace
}  // namespace bw
