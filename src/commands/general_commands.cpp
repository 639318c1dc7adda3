/*
 * Opens links and the licenses page, and shows the user the application's log. The log commands
 * share log_path, so they agree on one file in the data folder. Failures to open something come
 * back as translated messages, with the platform's own error added where there is one.
 */
#include "base/file_io.h"
#include "base/redact.h"
#include "base/text.h"
#include "commands/commands.h"
#include "commands/dispatcher.h"
#include "locale/translate.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "state/app_state.h"

#include <array>
#include <span>

namespace bw {
namespace {

constexpr std::size_t recent_log_lines = 500;
/// Room for the recent lines, however long some of them are.
constexpr std::uintmax_t recent_log_bytes = 4 << 20;
constexpr std::string_view licenses_file = "third-party-licenses.html";

Path log_path(AppState& state) {
    return state.data_dir / "app.log";
}

/// Anything else could start a program, or open a file, in the user's name.
Result<> check_openable(std::string_view url) {
    constexpr std::array schemes{"http://", "https://", "mailto:"};
    const auto lower = to_ascii_lower(first_bytes(url, 8));
    for (const std::string_view scheme : schemes)
        if (lower.starts_with(scheme) && url.size() > scheme.size()) return {};
    return fail("only http, https and mailto addresses can be opened");
}

Result<> open_url(const Platform& platform, const std::string& url) {
    auto opened = check_openable(url);
    // Runs only after the check has passed, so a refused address never reaches the platform. Both
    // kinds of failure share the message below.
    if (opened) opened = platform.processes->open_url(url);
    if (!opened) return fail("{}: {}", translate("error.open_url"), opened.error());
    return {};
}

Result<> open_licenses_page(const Platform& platform) {
    const auto folder = platform.folders->find(KnownFolder::program);
    // Looked up before opening, so that a missing file gets its own message rather than the
    // general one.
    if (!folder || !path_exists(*folder / licenses_file))
        return fail(translate("error.license_file_not_found"));
    if (auto opened = platform.processes->open_path(*folder / licenses_file); !opened)
        return fail("{}: {}", translate("error.open_licenses_page"), opened.error());
    return {};
}

/// The last lines of the log, without the secrets that slipped into it.
std::string get_recent_log(AppState& state) {
    // A log that cannot be read gives an empty text, not an error. Redaction comes before both
    // returns, so the short and the cut log go through it alike.
    auto log = redact_secrets(to_valid_utf8(read_last_lines(log_path(state), recent_log_bytes).value_or("")));
    const auto lines = split_lines(log);
    if (lines.size() <= recent_log_lines) return log;
    // Of 612 lines, 113 to 612 remain. The check above also keeps last() valid, as it must not ask
    // for more than the span holds.
    return join(std::span(lines).last(recent_log_lines), "\n");
}

/// Short where the log lies below the user's own folder, as it normally does.
std::string get_log_file_path(AppState& state) {
    const auto path = log_path(state);
    const auto profile = state.platform.folders->find(KnownFolder::profile);
    if (!profile) return to_text(path);
    // The result is empty when no relative path exists, as between two drives, and begins with
    // ".." when the log lies outside the profile. Both cases show the full path. A log at
    // /home/u/x/app.log with profile /home/u becomes ~/x/app.log.
    const auto inside = path.lexically_relative(*profile);
    if (inside.empty() || *inside.begin() == "..") return to_text(path);
#ifdef _WIN32
    return "%USERPROFILE%\\" + replace_all(to_text(inside), "/", "\\");
#else
    return "~/" + to_text(inside);
#endif
}

Result<> reveal_log_file(AppState& state) {
    const auto path = log_path(state);
    auto& processes = *state.platform.processes;
    // Before the log exists there is no file to point at, so its folder is opened instead.
    if (auto shown = path_exists(path) ? processes.reveal_file(path) : processes.open_path(state.data_dir);
        !shown)
        return fail(translate("error.open_explorer_failed", {{"error", shown.error()}}));
    return {};
}

}  // namespace

void add_general_commands(Dispatcher& commands) {
    commands.sync("open_url", open_url, "url");
    commands.sync("open_licenses_page", open_licenses_page);
    commands.sync("get_recent_log", get_recent_log);
    commands.sync("get_log_file_path", get_log_file_path);
    commands.sync("reveal_log_file", reveal_log_file);
}

}  // namespace bw
