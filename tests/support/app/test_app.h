#pragma once

#include "base/json.h"
#include "state/app_state.h"
#include "support/checks.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string_view>

namespace bw {

class Dispatcher;
class FakeAutostart;
class FakeChildProcesses;
class FakeClipboard;
class FakeClock;
class FakeInputHooks;
class FakeKeystrokes;
class FakeCredentials;
class FakeDialogs;
class FakeGraphicsAdapters;
class FakeProcesses;
class FakeShell;
class FakeUserLocale;

/// The whole core, on real files in a throwaway home and a faked desktop. It starts on first use,
/// so a test can lay files down, or replace a member of `platform`, before.
class TestApp {
public:
    TestApp();
    ~TestApp();

    AppState& state();

    /// Calls a command as a page would, and waits for its answer.
    Result<Json> call(std::string_view command, const Json& arguments = Json::object());

    /// Like `call`, for a command that must succeed.
    Json ok(std::string_view command, const Json& arguments = Json::object());

    /// Ends the core. The next use starts it again from the files.
    void stop();

    void write_data(std::string_view file_name, std::string_view bytes) const;
    [[nodiscard]] std::string read_data(std::string_view file_name) const;

    TempDir home;
    Platform platform;
    std::shared_ptr<FakeClipboard> clipboard;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<FakeInputHooks> input_hooks;
    std::shared_ptr<FakeKeystrokes> keystrokes;
    std::shared_ptr<FakeCredentials> credentials;
    std::shared_ptr<FakeDialogs> dialogs;
    std::shared_ptr<FakeProcesses> processes;
    std::shared_ptr<FakeChildProcesses> child_processes;
    std::shared_ptr<FakeShell> shell;
    std::shared_ptr<FakeAutostart> autostart;
    std::shared_ptr<FakeUserLocale> user_locale;
    std::shared_ptr<FakeGraphicsAdapters> graphics_adapters;

private:
    std::unique_ptr<AppState> state_;
    std::unique_ptr<Tasks> tasks_;
    std::unique_ptr<Dispatcher> commands_;
};

}  // namespace bw
