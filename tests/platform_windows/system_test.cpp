// Start at login, the user's locale and the access list of private files.
#include "platform/autostart.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/graphics_adapters.h"
#include "platform/native.h"
#include "platform/user_locale.h"
#include "platform/windows/win32.h"
#include "support/captured_log.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <array>

namespace bw {
namespace {

std::optional<std::wstring> run_value() {
    wchar_t value[1024];
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                       L"Brindlewharf", RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

TEST(WindowsAutostart, TheRunKeyStartsThisProgramMinimized) {
    const auto autostart = native::make_autostart();
    ASSERT_OK(autostart->disable());
    EXPECT_FALSE(autostart->is_enabled().value());

    ASSERT_OK(autostart->enable());
    EXPECT_TRUE(autostart->is_enabled().value());
    const auto program =
        native::make_folders()->find(KnownFolder::program).value() / "platform_windows_tests.exe";
    EXPECT_EQ(native::narrow(run_value().value()), fmt::format("\"{}\" --minimized", to_text(program)));

    ASSERT_OK(autostart->disable());
    EXPECT_FALSE(autostart->is_enabled().value());
    EXPECT_EQ(run_value(), std::nullopt);
    EXPECT_OK(autostart->disable());
}

TEST(WindowsAutostart, TheUsersChoiceInTheProgramOutlastsTheTaskManagers) {
    constexpr const wchar_t* approved =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
    const auto autostart = native::make_autostart();
    for (const bool enable : {true, false}) {
        // What the Task Manager writes when the user turns the entry off there.
        const std::array<BYTE, 12> switched_off{3};
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, approved, L"Brindlewharf", REG_BINARY,
                                    switched_off.data(), static_cast<DWORD>(switched_off.size())),
                  ERROR_SUCCESS);
        ASSERT_OK(enable ? autostart->enable() : autostart->disable());
        EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, approved, L"Brindlewharf", RRF_RT_ANY, nullptr, nullptr,
                                 nullptr),
                  ERROR_FILE_NOT_FOUND)
            << enable;
    }
}

TEST(WindowsUserLocale, NamesALanguageTag) {
    EXPECT_THAT(native::make_user_locale()->name().value_or(""), testing::MatchesRegex("\\w\\w+-?\\w*"));
}

// Wine accepts an access list but answers one made from the file's Unix mode, so only the call is checked
// here: a refused list would be logged.
TEST(WindowsFiles, APrivateFileIsWrittenWithItsAccessListAccepted) {
    const TempDir folder;
    CapturedLog log;
    ASSERT_OK(native::make_files()->write_private(folder / "secret.json", "{}"));
    EXPECT_EQ(folder.read("secret.json"), "{}");
    EXPECT_EQ(log.text(), "");
}

TEST(WindowsGraphicsAdapters, AreNamedWithoutTheSoftwareRenderer) {
    const auto names = native::make_graphics_adapters()->names();
    ASSERT_OK(names);
    // At least the one that draws this desktop.
    EXPECT_FALSE(names->empty());
    for (const auto& name : *names) {
        EXPECT_FALSE(name.empty());
        EXPECT_THAT(name, testing::Not(testing::HasSubstr("Basic Render"))) << name;
    }
}

}  // namespace
}  // namespace bw
