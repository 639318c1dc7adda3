#include "base/json.h"
#include "platform/files.h"
#include "platform/native.h"
#include "platform/stored_file.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <thread>

namespace bw {
namespace {

/// A settings-like JSON text of about `size` bytes, all of one letter, so that a mix of two shows.
std::string json_of(char letter, std::size_t size) {
    return fmt::format(R"({{"text":"{}"}})", std::string(size, letter));
}

/// Runs `work(ready)` in a child process and answers its exit status, or -1 when it was killed: `kill_after`
/// once the child has first called `ready()`, so that the time the child takes to start does not count.
template <class Work>
int in_child(Work work, std::chrono::microseconds kill_after = std::chrono::microseconds::max()) {
    int channel[2];
    if (pipe(channel) != 0) return -2;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const auto ready = [&] {
            if (channel[1] < 0) return;
            if (write(channel[1], "r", 1) != 1) _exit(3);
            close(channel[1]);
            channel[1] = -1;
        };
        _exit(work(ready));
    }
    close(channel[1]);
    if (kill_after != std::chrono::microseconds::max()) {
        // A child that ended before it was ready has nothing to be killed in.
        char byte = 0;
        if (read(channel[0], &byte, 1) == 1) std::this_thread::sleep_for(kill_after);
        kill(child, SIGKILL);
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InterruptedSaves : public testing::Test {
protected:
    LoadOutcome start() {
        return StoredFile(*files, path, "Settings")
            .load(
                [](std::string_view text) {
                    return parse_json(text) ? Result<>{} : Result<>{fail("no JSON")};
                },
                catalog_size_limit);
    }

    TempDir folder;
    std::shared_ptr<Files> files = native::make_files();
    Path path = folder / "settings.json";
    const std::string old_text = json_of('o', 300'000);
    const std::string new_text = json_of('n', 200'000);
};

TEST_F(InterruptedSaves, AKilledSaveLeavesTheOldFileOrTheNewOneWholeAndTheNextStartLoadsIt) {
    ASSERT_OK(StoredFile(*files, path, "Settings").save(old_text));
    // The moments span a few saves, however fast this build saves.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_OK(StoredFile(*files, path, "Settings").save(old_text));
    const auto save_time =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const auto span = static_cast<int>(std::max<std::int64_t>(3 * save_time.count(), 1000));
    std::mt19937 random(14);
    int old_seen = 0;
    int new_seen = 0;
    for (int round = 0; round < 200; ++round) {
        const auto moment = std::chrono::microseconds(std::uniform_int_distribution(0, span)(random));
        in_child(
            [&](const auto& ready) {
                for (bool fresh = true;; fresh = !fresh) {
                    (void)StoredFile(*files, path, "Settings").save(fresh ? new_text : old_text);
                    ready();
                }
                return 0;
            },
            moment);
        const auto text = read_file(path, no_size_limit);
        ASSERT_OK(text);
        ASSERT_TRUE(*text == old_text || *text == new_text)
            << "round " << round << ": " << text->size() << " bytes of a mix";
        ++(*text == old_text ? old_seen : new_seen);
        ASSERT_EQ(start(), LoadOutcome::loaded) << "round " << round;
    }
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 0);
}

TEST_F(InterruptedSaves, WithNoRoomForTheNewFileTheOldOneStaysAsItWas) {
    const std::string small = json_of('o', 1000);
    ASSERT_OK(StoredFile(*files, path, "Settings").save(small));
    // The kernel refuses to let any file of the child grow past a few kilobytes, as a full disk would.
    const int status = in_child([&](const auto& /*ready*/) {
        (void)std::signal(SIGXFSZ, SIG_IGN);
        const rlimit room{.rlim_cur = 4096, .rlim_max = 4096};
        if (setrlimit(RLIMIT_FSIZE, &room) != 0) return 2;
        return StoredFile(*files, path, "Settings").save(new_text) ? 1 : 0;
    });
    EXPECT_EQ(status, 0) << "the save must fail";
    EXPECT_EQ(read_file(path, no_size_limit).value(), small);
    EXPECT_FALSE(path_exists(Path(path) += ".tmp")) << "and leave no part of the new one";
    EXPECT_EQ(start(), LoadOutcome::loaded);
}

}  // namespace
}  // namespace bw
