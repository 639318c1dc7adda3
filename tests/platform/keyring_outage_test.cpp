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
#include "support/piped_child.h"
#include "support/temp_dir.h"

#include <cstdlib>

namespace bw {
namespace {

bool have(const char* program) {
    return std::system(fmt::format("command -v {} >/dev/null", program).c_str()) == 0;
}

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
                     std::vector<std::string>{}, Path{}, PipedChild::Ending::by_terminate);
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
                                                  "XDG_RUNTIME_DIR=" + to_text(folder.path() / "run")},
                         Path{}, PipedChild::Ending::by_terminate);
        keyring_->send_and_close("test");
        ASSERT_TRUE(eventually(secret_service_present)) << "the keyring did not start";
    }

    void end_keyring() {
        keyring_.reset();
        ASSERT_TRUE(eventually([] { return !secret_service_present(); }));
    }

    TempDir folder;
    std::optional<PipedChild> bus_;
    std::optional<PipedChild> keyring_;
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
