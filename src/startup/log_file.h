#pragma once

#include "base/file_io.h"

#include <cstdint>

namespace bw {

class Folders;

struct LogOptions {
    bool enabled = true;
    std::uint32_t max_lines = 2000;
    bool debug = false;
};

/// Keeps only the last `max_lines` lines of the log. A log that cannot be read is left alone.
Result<> trim_log_file(const Path& path, std::uint32_t max_lines);

/// Sends the log to `path` (appending, one line per message, written at once), or to standard output
/// when logging is off. Answers the error when the file cannot be opened.
Result<> start_logging(const Path& path, const LogOptions& options);

/// Reads the log settings once, trims app.log in the data folder and starts logging to it. A failed trim is
/// reported on standard error and does not stop the start.
Result<> open_app_log(const Path& data_dir, Folders& folders);

}  // namespace bw
