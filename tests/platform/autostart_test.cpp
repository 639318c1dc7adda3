/*
 * Takes the desktop autostart entry through off, on, off and off again, inside a temporary
 * configuration folder.
 */
#include "platform/autostart.h"

#include "platform/native.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace bw {
namespace {

TEST(Autostart, AnXdgEntryStartsTheProgramMinimized) {
    const TempDir config;
    ::setenv("XDG_CONFIG_HOME", to_text(config.path()).c_str(), 1);
    // Made only after the variable is set, so the entry lands in the temporary folder.
    const auto autostart = native::make_autostart();
    EXPECT_EQ(autostart->is_enabled(), false);
    ASSERT_TRUE(autostart->enable());
    EXPECT_EQ(autostart->is_enabled(), true);
    // The pattern wants an absolute path in quotes, which keeps a path with blanks one argument.
    EXPECT_THAT(config.read("autostart/brindlewharf.desktop"),
                testing::AllOf(testing::HasSubstr("[Desktop Entry]\nType=Application\n"),
                               testing::ContainsRegex("\nExec=\"/[^\"]+\" --minimized\n")));
    ASSERT_TRUE(autostart->disable());
    EXPECT_EQ(autostart->is_enabled(), false);
    // Disabling with no entry left still succeeds.
    EXPECT_TRUE(autostart->disable());
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace bw
