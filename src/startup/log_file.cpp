#include "startup/log_file.h"

#include "base/log.h"
#include "base/redact.h"
#include "base/text.h"
#include "config/settings.h"

#include <fmt/chrono.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace bw {
namespace {

std::string_view level_name(log::Level level) {
    switch (level) {
        case log::Level::debug: return "DEBUG";
        case log::Level::info: return "INFO";
        case log::Level::warn: return "WARN";
        case log::Level::error: return "ERROR";
    }
    return "INFO";
}

/// One message as one line: a message's own line breaks would let it pass for several.
/// The callers keep out the secrets that they know; what is shaped like a key and slipped past them is
/// redacted here, before it reaches the file or the terminal.
void write_line(std::ostream& out, log::Level level, std::string_view unredacted) {
    const auto message = redact_secrets(unredacted);
    std::string line = fmt::format(
        "{:%Y-%m-%dT%H:%M:%S}Z {:>5} brindlewharf: ",
        std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()), level_name(level));
    for (const char c : message) line += c == '\n' || c == '\r' ? ' ' : c;
    line += '\n';
    out << line << std::flush;
}

}  // namespace

Result<> trim_log_file(const Path& path, std::uint32_t max_lines) {
    // A log that grew without bound is cut to its end before its lines are counted.
    constexpr std::uintmax_t bytes_per_line = 4096;
    constexpr std::uintmax_t most_bytes = 64 << 20;
    const auto text = read_last_lines(path, std::min(most_bytes, std::uintmax_t{max_lines} * bytes_per_line));
    if (!text || !is_valid_utf8(*text)) return {};
    std::vector<std::string_view> lines;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    std::error_code ignored;
    const bool whole = text->size() == std::filesystem::file_size(path, ignored);
    if (lines.size() <= max_lines && whole) return {};
    const auto keep = static_cast<std::ptrdiff_t>(std::min<std::size_t>(lines.size(), max_lines));
    std::string kept;
    for (auto line = lines.end() - keep; line != lines.end(); ++line) (kept += *line) += '\n';
    return write_file(path, kept);
}

Result<> start_logging(const Path& path, const LogOptions& options) {
    if (!options.enabled) {
        log::set_writer(log::Level::info, [](log::Level level, std::string_view message) {
            write_line(std::cout, level, message);
        });
        return {};
    }
    auto file = std::make_shared<std::ofstream>(path, std::ios::app | std::ios::binary);
    if (!*file) return fail("cannot open {} for appending", to_text(path));
    log::set_writer(
        options.debug ? log::Level::debug : log::Level::info,
        [file](log::Level level, std::string_view message) { write_line(*file, level, message); });
    return {};
}

Result<> open_app_log(const Path& data_dir, Folders& folders) {
    // The state loads the settings again for itself; these serve the log alone.
    const auto logging = load_settings(settings_path(data_dir), folders).logging;
    const LogOptions options{
        .enabled = logging.enabled, .max_lines = logging.max_lines, .debug = logging.debug};
    const Path path = data_dir / "app.log";
    if (options.enabled)
        if (const auto trimmed = trim_log_file(path, options.max_lines); !trimmed)
            std::cerr << "[Brindlewharf] Failed to trim log file: " << trimmed.error() << '\n';
    return start_logging(path, options);
}

}  // namespace bw
