/*
 * Plants symbolic links where a write is about to put a file, and checks that nothing is written
 * to, created at or changed in mode at the link's target. Links to existing files and dangling
 * ones are both tried, because creating a file through a dangling link makes a new file wherever
 * it points. Each test then looks at both ends: the folder that was written to and the place the
 * link named.
 */
#include "platform/files.h"
#include "platform/native.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <sys/stat.h>

namespace bw {
namespace {

mode_t mode_of(const Path& path) {
    // stat follows links. A path that cannot be examined answers 0, which matches neither 0644 nor
    // 0600, so a missing file fails the check.
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(PlantedLinks, AnAtomicWriteNeitherFollowsNorKeepsALinkWhereItsTemporaryFileGoes) {
    const TempDir data;
    const TempDir elsewhere;
    const auto target = elsewhere.write("victim.txt", "the user's own file");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    const auto files = native::make_files();
    const auto settings = data / "settings.json";
    // The second round also runs with the settings.json of the first round in place.
    for (const auto& planted : {target, elsewhere / "not-there-yet.txt"}) {
        std::filesystem::create_symlink(planted, data / "settings.json.tmp");
        ASSERT_OK(write_file_atomic(*files, settings, R"({"a":1})"));
        EXPECT_EQ(data.read("settings.json"), R"({"a":1})");
        EXPECT_FALSE(std::filesystem::is_symlink(settings));
        EXPECT_FALSE(path_exists(data / "settings.json.tmp"));
    }
    EXPECT_EQ(elsewhere.read("victim.txt"), "the user's own file");
    EXPECT_EQ(mode_of(target), 0644U);
    EXPECT_FALSE(path_exists(elsewhere / "not-there-yet.txt"));
    EXPECT_EQ(mode_of(settings), 0600U);
}

TEST(PlantedLinks, ANewPrivateFileIsNeverMadeThroughALink) {
    const TempDir folder;
    const auto existing = folder.write("existing", "kept");
    std::filesystem::create_symlink(existing, folder / "link");
    std::filesystem::create_symlink(folder / "missing", folder / "dangling");
    const auto files = native::make_files();
    EXPECT_FALSE(files->create_private(folder / "link", "x"));
    EXPECT_FALSE(files->create_private(folder / "dangling", "x"));
    EXPECT_EQ(folder.read("existing"), "kept");
    EXPECT_FALSE(path_exists(folder / "missing"));
}

}  // namespace
}  // namespace bw
