/*
 * Follows one small file through loading, saving and backing up, on the real file system. The
 * fixture's load() supplies a parser and a size limit, and the tests compare its outcome with what
 * then lies in the folder. The rule behind them is that content which cannot be used is copied to
 * the backup path before a save may replace it.
 */
#include "platform/stored_file.h"

#include "platform/files.h"
#include "platform/native.h"
#include "support/checks.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

class StoredFileTest : public testing::Test {
protected:
    // The parser accepts nothing but "{}", and ten bytes is the limit.
    LoadOutcome load() {
        return file.load([](std::string_view text) { return text == "{}" ? Result<>{} : fail("no JSON"); },
                         10);
    }

    TempDir folder;
    std::shared_ptr<Files> files = native::make_files();
    // This initialiser uses both members above, so they have to be declared first.
    StoredFile file{*files, folder / "things.json", "Things"};
};

TEST_F(StoredFileTest, WhatIsSavedLoadsAgainAndLeavesNothingElse) {
    EXPECT_EQ(load(), LoadOutcome::absent);
    ASSERT_OK(file.save("{}"));
    EXPECT_EQ(load(), LoadOutcome::loaded);
    EXPECT_EQ(std::ranges::distance(fs::directory_iterator(folder.path())), 1);
#ifndef _WIN32
    EXPECT_EQ(fs::status(file.path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
}

TEST_F(StoredFileTest, AnUnusableFileIsCopiedAside) {
    // In turn: text the parser rejects, an empty file, bytes that are not UTF-8, and 19 bytes
    // against a limit of 10.
    for (const auto* bytes : {"{", "", "\xFF\xFE", "far too long a file"}) {
        folder.write("things.json", bytes);
        EXPECT_EQ(load(), LoadOutcome::backed_up);
        EXPECT_EQ(folder.read("things.json.bak"), bytes);
    }
}

TEST_F(StoredFileTest, AnUnusableFileIsNotOverwrittenUntilACopyExists) {
    folder.write("things.json", "precious");
    // A folder at the backup's path makes the copy fail.
    fs::create_directory(file.backup_path());
    EXPECT_EQ(load(), LoadOutcome::preserved);
    EXPECT_THAT(error_of(file.save("{}")), testing::StartsWith("Things: backup failed: "));
    EXPECT_EQ(folder.read("things.json"), "precious");

    fs::remove(file.backup_path());
    // With the path free again, save() itself makes the overdue copy before it replaces the
    // content.
    ASSERT_OK(file.save("{}"));
    EXPECT_EQ(folder.read("things.json.bak"), "precious");
}

TEST_F(StoredFileTest, TheTemporaryFileStaysWhenNeitherRenameNorDirectWriteWorks) {
    // A folder with something in it can be neither renamed over nor opened for writing.
    folder.write("things.json/in-the-way", "");
    EXPECT_FALSE(write_file_atomic(*files, file.path(), "new"));
    EXPECT_EQ(folder.read("things.json.tmp"), "new");
}

}  // namespace
}  // namespace bw
