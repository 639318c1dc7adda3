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

TEST(DataDir, WithoutAHomeTheCurrentFolderServes) {
    TempDir current;
    const auto before = fs::current_path();
    fs::current_path(current.path());
    NoFolders folders;
    const auto folder = get_data_dir(folders);
    fs::current_path(before);
    EXPECT_EQ(folder, fs::canonical(current.path()) / ".brindlewharf");
    EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
}  // namespace bw
