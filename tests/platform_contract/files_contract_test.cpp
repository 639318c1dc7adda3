// What the Linux and the Windows side both promise; this file is compiled into the tests of each.
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/native.h"
#include "support/captured_log.h"
#include "support/checks.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

TEST(PlatformContract, PrivateAndAtomicWritesWorkInFoldersWithSpacesAndNonLatinNames) {
    const TempDir root;
    const Path folder = root / "Données de l'utilisateur 日本 Ω";
    ASSERT_OK(create_folders(folder));
    const auto files = native::make_files();
    // Set up before the writes, so that a warning from any of the four reaches the last check.
    CapturedLog log;
    const Path file = folder / "réglages ü.json";

    ASSERT_OK(files->write_private(file, "a longer first content"));
    // Shorter than what it replaces: if the old content were not cut off, the file would read
    // "shortger first content".
    ASSERT_OK(files->write_private(file, "short"));
    EXPECT_EQ(read_file(file, no_size_limit).value(), "short");

    // The file exists already, so both atomic writes have to replace something, which is harder
    // than making a new file.
    ASSERT_OK(write_file_atomic(*files, file, "replaced"));
    ASSERT_OK(write_file_atomic(*files, file, "replaced again"));
    EXPECT_EQ(read_file(file, no_size_limit).value(), "replaced again");
    // Counts all entries of the folder, so a leftover fails the test whatever its name is.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
        << "a temporary file was left";
    // Neither the access rights nor the replacing fell back to something weaker.
    EXPECT_EQ(log.text(), "");
}

TEST(PlatformContract, ANewPrivateFileIsNeverMadeOverWhatIsThere) {
    const TempDir folder;
    const auto files = native::make_files();
    const auto existing = folder.write("existing", "kept");
    EXPECT_FALSE(files->create_private(existing, "x"));
    EXPECT_EQ(folder.read("existing"), "kept");
    // The same call succeeds for a free name, which shows that the refusal above came from the
    // existing file.
    ASSERT_OK(files->create_private(folder / "new", "fresh"));
    EXPECT_EQ(folder.read("new"), "fresh");
}

TEST(PlatformContract, APrivateWriteIntoAMissingFolderFailsAndCreatesNothing) {
    const TempDir root;
    // The folder above the file is missing too. The write must report that and not create folders
    // on the way.
    EXPECT_FALSE(native::make_files()->write_private(root / "missing" / "file", "x"));
    EXPECT_FALSE(path_exists(root / "missing"));
}

TEST(PlatformContract, EveryKnownFolderIsAnAbsolutePath) {
    const auto folders = native::make_folders();
    for (const auto folder : {KnownFolder::profile, KnownFolder::desktop, KnownFolder::local_app_data,
                              KnownFolder::roaming_app_data, KnownFolder::temporary, KnownFolder::program}) {
        const auto found = folders->find(folder);
        // The enum's number goes into the message, since the loop would otherwise not tell which
        // folder failed.
        ASSERT_TRUE(found) << static_cast<int>(folder);
        EXPECT_TRUE(found->is_absolute()) << to_text(*found);
    }
    // Only these two are required to exist. The others need only be absolute, as an account may
    // have no desktop folder, for example.
    EXPECT_TRUE(path_exists(folders->find(KnownFolder::temporary).value()));
    EXPECT_TRUE(path_exists(folders->find(KnownFolder::program).value()));
}

}  // namespace
}  // namespace bw
