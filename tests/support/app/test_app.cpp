/*
 * Assembles the core on fakes and turns its asynchronous commands into plain calls. The
 * constructor just fills `platform`; `state()` builds the tasks, the state and the dispatcher on
 * first use, and `call` goes through it before dispatching. `stop` takes the three down again
 * while `home` keeps its files, so a test can check what survives a restart.
 */
#include "support/app/test_app.h"

#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "fakes/fake_autostart.h"
#include "fakes/fake_child_processes.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_credentials.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_folders.h"
#include "fakes/fake_graphics_adapters.h"
#include "fakes/fake_images.h"
#include "fakes/fake_input_hooks.h"
#include "fakes/fake_keystrokes.h"
#include "fakes/fake_pdf_text.h"
#include "fakes/fake_processes.h"
#include "fakes/fake_shell.h"
#include "fakes/fake_user_locale.h"
#include "platform/native.h"
#include "state/create_app_state.h"

#include <future>
#include <stdexcept>

namespace bw {
namespace {

std::string data_file(std::string_view name) {
    return fmt::format(".brindlewharf/{}", name);
}

}  // namespace

// Each assignment with two targets shares one fake: the core sees it through `platform`, and the
// test steers it through the typed member. Replacing a `platform` entry later leaves the typed
// member on the old fake.
TestApp::TestApp() {
    platform.clipboard = clipboard = std::make_shared<FakeClipboard>();
    platform.clock = clock = std::make_shared<FakeClock>();
    platform.credentials = credentials = std::make_shared<FakeCredentials>();
    platform.dialogs = dialogs = std::make_shared<FakeDialogs>();
    // Files are the native ones, kept apart from the user's by the folders below, which are rooted
    // in `home`.
    platform.files = native::make_files();
    platform.folders = std::make_shared<FakeFolders>(home.path());
    platform.graphics_adapters = graphics_adapters = std::make_shared<FakeGraphicsAdapters>();
    platform.input_hooks = input_hooks = std::make_shared<FakeInputHooks>();
    platform.keystrokes = keystrokes = std::make_shared<FakeKeystrokes>();
    platform.images = std::make_shared<FakeImages>();
    platform.pdf_text = std::make_shared<FakePdfText>();
    platform.processes = processes = std::make_shared<FakeProcesses>();
    platform.child_processes = child_processes = std::make_shared<FakeChildProcesses>();
    platform.shell = shell = std::make_shared<FakeShell>();
    platform.autostart = autostart = std::make_shared<FakeAutostart>();
    platform.user_locale = user_locale = std::make_shared<FakeUserLocale>();
}

TestApp::~TestApp() {
    // Left to the members' own destruction, the tasks would go before the state that was built on
    // them.
    stop();
}

AppState& TestApp::state() {
    if (state_) return *state_;
    // Comes first because both the state and the dispatcher are given a reference to it.
    tasks_ = std::make_unique<Tasks>();
    state_ = create_app_state(platform, *tasks_);
    commands_ = std::make_unique<Dispatcher>(*tasks_, platform);
    add_commands(*commands_);
    commands_->manage(*state_);
    return *state_;
}

void TestApp::stop() {
    if (!state_) return;
    // An expectation rather than an assertion, so the teardown below still runs after a failure.
    EXPECT_TRUE(tasks_->stop(30s)) << "a task ignores its stop request";
    // Reverse order of creation: the dispatcher manages the state, and both were given the tasks.
    commands_.reset();
    state_.reset();
    tasks_.reset();
}

Result<Json> TestApp::call(std::string_view command, const Json& arguments) {
    state();
    std::promise<Answer> promise;
    // Taken before the promise moves into the callback, which leaves the local one empty.
    auto answer = promise.get_future();
    commands_->dispatch_command(
        command, dump_json(arguments),
        [promise = std::move(promise)](Answer given) mutable { promise.set_value(std::move(given)); });
    TRY_ASSIGN(const auto text, answer.get());
    return parse_json(text);
}

Json TestApp::ok(std::string_view command, const Json& arguments) {
    auto answer = call(command, arguments);
    // Throwing leaves the test at once, with the command and its error in the message.
    if (!answer) throw std::runtime_error(fmt::format("{} failed: {}", command, answer.error()));
    return *std::move(answer);
}

void TestApp::write_data(std::string_view file_name, std::string_view bytes) const {
    home.write(data_file(file_name), bytes);
}

std::string TestApp::read_data(std::string_view file_name) const {
    return home.read(data_file(file_name));
}

}  // namespace bw
