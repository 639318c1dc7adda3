/*
 * Runs get_data_dir against real temporary folders and checks both the path it returns and what it
 * leaves on disk. The home folder reaches it through a Folders object, so a test picks its case by
 * passing FakeFolders, which is given a TempDir, or NoFolders, which finds nothing.
 */
#include "config/data_dir.h"

#include "fakes/fake_folders.h"
#include "support/checks.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

class NoFolders final : public Folders {
public:
    std::optional<Path> find(KnownFolder /*folder*/) override { return std::nullopt; }
};

TEST(DataDir, TheFolderIsMadeAgainWheneverItIsAskedFor) {
    TempDir home;
    FakeFolders folders(home.path());
    const auto folder = get_data_dir(folders);
    EXPECT_EQ(folder, home / ".brindlewharf");
    EXPECT_TRUE(fs::is_directory(folder));
    fs::remove(folder);
    get_data_dir(folders);
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST(DataDir, OnlyTheUserMayEnterIt) {
    TempDir home;
    FakeFolders folders(home.path());
    fs::create_directory(home / ".brindlewharf");
    fs::permissions(home / ".brindlewharf", fs::perms::owner_all | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read |
                                                fs::perms::others_exec);
    const auto folder = get_data_dir(folders);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all)
        << "a folder that an older version made open to others is closed too";
}

TEST(DataDir, WithoutAHomeTheCurrentFolderServes) {
    TempDir current;
    const auto before = fs::current_path();
    // The current folder belongs to the whole process, so it is put back before the checks run and
    // before the TempDir goes out of scope.
    fs::current_path(current.path());
    NoFolders folders;
    const auto folder = get_data_dir(folders);
    fs::current_path(before);
    // canonical() resolves symbolic links in the temporary path, because the system may report the
    // current folder in its resolved form.
    EXPECT_EQ(folder, fs::canonical(current.path()) / ".brindlewharf");
    EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
}  // namespace bw
