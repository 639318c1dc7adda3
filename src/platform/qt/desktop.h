#pragma once

#include "base/file_io.h"
#include "base/result.h"
#include "platform/shell.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class Clipboard;

/// A window that exists from the start, hidden, showing one page of the front end.
struct WindowSpec {
    std::string label;
    std::string page;  ///< such as "index.html"
    std::int32_t width = 540;
    std::int32_t height = 200;
    bool resizable = true;
    bool centred = false;
};

/// How the desktop reports what happens to the program. Each runs on the GUI thread and must not wait.
struct DesktopCallbacks {
    using Respond = std::move_only_function<void(Result<std::string>)>;
    /// A page's command call; `respond` may be called from any thread.
    std::function<void(std::string command, std::string arguments, Respond respond)> invoke;
    /// The user or a page asked to close a window. The window stays unless the callback closes it.
    std::function<void(std::string_view label)> close_requested;
    std::function<void(std::string_view label, Point corner)> moved;
    /// A window came onto the screen, whoever showed it: the program, its page or the window manager.
    std::function<void(std::string_view label)> shown;
    /// A second start of the program.
    std::function<void()> second_start;
    std::function<void()> tray_clicked;
    std::function<void(std::string_view id)> tray_chosen;
};

struct TrayEntry {
    std::string id;
    std::string text;
};

/// The Qt application: the event loop, the windows and their pages, the tray, and the channel over
/// which a second start finds the first.
class Desktop {
public:
    /// Prepares the web engine: call before anything else of Qt, with the program's arguments.
    static void prepare();

    Desktop(int& argc, char** argv);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    /// When another start of the program runs for this user, asks it to come forward and answers true.
    /// Otherwise this start becomes the one that later starts reach. Touches no file.
    bool hand_over_to_running_start();

    /// `profile_folder` keeps the web views' storage. Creates every window, hidden.
    void open(const Path& profile_folder, std::span<const WindowSpec> windows, DesktopCallbacks callbacks);
    Result<> add_tray(std::span<const TrayEntry> entries, std::string_view icon_png);

    [[nodiscard]] std::shared_ptr<Shell> shell() const;
    [[nodiscard]] std::shared_ptr<Clipboard> clipboard() const;

    /// Runs the event loop until `Shell::exit` or `Shell::restart`; answers the exit code.
    int run();

    /// Qt's side, known only to desktop.cpp.
    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace bw
