#include "startup/main_window.h"

#include "fakes/fake_shell.h"
#include "startup/tray_menu.h"
#include "support/captured_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bw {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

struct Fixture {
    explicit Fixture(std::optional<Point> saved = std::nullopt) : saved(saved) {
        shell.add_window("main", {0, 0, 540, 200});
        shell.add_window("splashscreen", {690, 440, 540, 200});
    }

    MainWindow& window() {
        if (!main_window)
            main_window.emplace(
                shell, MainWindowHooks{
                           .saved_position = [this] { return saved; },
                           .remember_position = [this](Point corner) { remembered.push_back(corner); },
                           .shown = [this] { ++shown; },
                           .stop_services = [this] { stops.push_back(shell.exit_code()); },
                       });
        return *main_window;
    }

    FakeShell shell;
    std::optional<Point> saved;
    std::vector<Point> remembered;
    int shown = 0;
    std::vector<std::optional<int>> stops;
    std::optional<MainWindow> main_window;
};

TEST(MainWindow, CloseSplashShowsTheMainWindowInItsPlaceOnce) {
    for (auto [saved, expected] : {std::pair{std::optional<Point>{}, Point{690, 100}},
                                   {std::optional<Point>{{100, 80}}, Point{100, 80}},
                                   {std::optional<Point>{{1871, 80}}, Point{690, 100}}}) {  // off screen
        Fixture fixture(saved);
        CapturedLog log;
        fixture.window().close_splash();
        fixture.window().close_splash();
        EXPECT_EQ(
            fixture.shell.actions(),
            (std::vector<std::string>{fmt::format("main: move {} {}", expected.x, expected.y), "main: show",
                                      "main: focus", "main: hide_taskbar_button", "splashscreen: close"}));
        EXPECT_THAT(log.text(), HasSubstr("[close_splash] already closed, skipping"));
        EXPECT_EQ(fixture.shown, 1);
        EXPECT_TRUE(fixture.window().splash_closed());
    }
}

TEST(MainWindow, StartAtLoginLeavesEverythingHiddenAndTheSplashClosed) {
    Fixture fixture;
    fixture.window().start_hidden();
    fixture.window().close_splash();
    EXPECT_THAT(fixture.shell.actions(),
                ElementsAre("splashscreen: close", "main: hide", "main: hide_taskbar_button"));
    EXPECT_FALSE(fixture.shell.window("main").taskbar_button);
}

TEST(MainWindow, CloseButtonFollowsTheWindowModeUnlessCloseOnXIsSet) {
    for (auto [mode, close_on_x, action] : {std::tuple{"always_taskbar", false, "main: minimize"},
                                            {"always_tray", false, "main: hide"},
                                            {"usually_tray", false, "main: hide"},
                                            {"no such mode", false, "main: hide"},
                                            {"always_taskbar", true, ""}}) {
        Fixture fixture;
        fixture.window().set_window_mode(mode);
        fixture.window().set_close_on_x(close_on_x);
        fixture.window().on_close_requested();
        const auto actions = fixture.shell.actions();
        if (close_on_x) {
            EXPECT_EQ(fixture.shell.exit_code(), 0);
            EXPECT_THAT(fixture.stops, ElementsAre(std::nullopt)) << "services stop before the exit";
            EXPECT_TRUE(fixture.window().quitting());
        } else {
            EXPECT_EQ(actions.back(), action) << mode;
            EXPECT_FALSE(fixture.shell.exit_code()) << "closing the window never ends the program";
        }
    }
}

TEST(MainWindow, OnlyUsuallyTrayAndTaskbarModesGiveATaskbarButton) {
    Fixture fixture;
    fixture.window().set_window_mode("usually_tray");
    EXPECT_TRUE(fixture.shell.window("main").taskbar_button);
    fixture.window().set_window_mode("Always_Tray");
    EXPECT_FALSE(fixture.shell.window("main").taskbar_button);
    EXPECT_TRUE(fixture.window().is_always_tray());
}

TEST(MainWindow, MovesAreRememberedOnlyWhenTheyChangeThePosition) {
    Fixture fixture(Point{10, 20});
    fixture.window().on_moved({10, 20});
    fixture.window().on_moved({11, 20});
    EXPECT_THAT(fixture.remembered, ElementsAre(Point{11, 20}));
}

TEST(MainWindow, ClampMovesTheWindowBackOnItsMonitor) {
    Fixture fixture;
    fixture.shell.add_window("main", {1000, 500, 540, 200});
    fixture.window().clamp_to_screen(1200, 700);
    fixture.window().clamp_to_screen(100, 100);
    EXPECT_THAT(fixture.shell.actions(), ElementsAre("main: move 570 230"));
}

TEST(MainWindow, ClampShrinksAWindowLargerThanItsMonitor) {
    Fixture fixture;
    fixture.shell.set_monitors({{.area = {0, 0, 1600, 1000}, .scale = 2}});
    fixture.shell.add_window("main", {300, 100, 1080, 1600});
    fixture.window().clamp_to_screen(540, 800);
    EXPECT_THAT(fixture.shell.actions(), ElementsAre("main: size 540 500", "main: move 300 0"));
}

TEST(TrayMenu, ChoicesBringTheWindowRestartOrQuit) {
    Fixture fixture;
    TrayMenu tray(fixture.shell, fixture.window(), {});
    fixture.shell.act("main", WindowAction::minimize).value();
    tray.on_choice("show");
    tray.on_choice("no such item");
    EXPECT_THAT(fixture.shell.actions(), ElementsAre("main: minimize", "main: show", "main: unminimize",
                                                     "main: focus", "main: hide_taskbar_button"));
    tray.on_choice("restart");
    EXPECT_TRUE(fixture.shell.restarted());
    EXPECT_FALSE(fixture.window().quitting());
    tray.on_choice("quit");
    EXPECT_EQ(fixture.shell.exit_code(), 0);
    EXPECT_EQ(fixture.stops.size(), 2U);
}

TEST(TrayMenu, PromptLibraryFallsBackToTheMainWindow) {
    Fixture fixture;
    std::vector<Point> shown_at;
    TrayMenu working(fixture.shell, fixture.window(), [&](Point cursor) -> Result<> {
        shown_at.push_back(cursor);
        return {};
    });
    working.on_choice("prompt_library");
    EXPECT_EQ(shown_at.size(), 1U);
    EXPECT_TRUE(fixture.shell.emitted("main:prompt-library-open").empty());

    CapturedLog log;
    TrayMenu failing(fixture.shell, fixture.window(), [](Point) -> Result<> { return fail("no overlay"); });
    failing.on_choice("prompt_library");
    EXPECT_THAT(log.text(), HasSubstr("Tray PL overlay failed, falling back to main window: no overlay"));
    EXPECT_TRUE(fixture.shell.window("main").visible);
    EXPECT_THAT(fixture.shell.emitted("main:prompt-library-open"), ElementsAre(Json("")));
}

}  // namespace
}  // namespace bw
