/*
 * Runs the local speech server from files below the data folder: it downloads a model, puts the
 * server program in place, starts it on a loopback port and reports the state of it all. A start
 * needs both an executable and an installed model, so installing and downloading come first.
 * Downloads go through a partial file that survives a failure or a cancel and is resumed by the
 * next call. The members remember what is installed and verified, while the variant marker and the
 * files themselves let a new manager find the installation again.
 */
#include "infrastructure/whisper/whisper_manager.h"

#include "base/clock.h"
#include "base/crypto.h"
#include "base/log.h"
#include "base/tasks.h"
#include "base/text.h"
#include "infrastructure/http/http_client.h"
#include "infrastructure/whisper/zip_entries.h"
#include "platform/child_processes.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>

namespace bw {
namespace {

using namespace std::chrono_literals;

constexpr auto progress_interval = 500ms;
constexpr auto health_timeout = 2s;
// Serves both as the longest call of the transfer client and as the timeout of each download
// request, so neither cuts a slow download short before the other.
constexpr std::chrono::milliseconds transfer_time_limit = std::chrono::hours(24);
constexpr std::string_view variant_marker = "variant.txt";
constexpr std::string_view server_program = "whisper-server";
/// The model host and the release host both answer with a redirect to a content host.
constexpr int download_redirects = 5;

// Accepts digits only, to the very end: "12a", "-1", the empty text and a number over 64 bits all
// give nullopt rather than a partial value.
std::optional<std::uint64_t> parse_count(std::string_view digits) {
    std::uint64_t count = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return count;
}

/// The total after the last "/" of a Content-Range value, such as "bytes 1000-4999/5000".
std::optional<std::uint64_t> content_range_total(std::string_view value) {
    for (const char c : value)
        if ((c < 0x20 || c > 0x7e) && c != '\t') return std::nullopt;
    const auto slash = value.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // For "bytes 1000-4999/5000" this leaves "5000". A server that does not know the total sends
    // "*", which parse_count turns down, so the caller falls back to the expected size.
    auto digits = value.substr(slash + 1);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    return parse_count(digits);
}

// An executable without a readable marker still counts as installed: the empty text parses as cpu.
// Nullopt means only that no executable was found.
std::optional<WhisperServerVariant> detect_server_variant(const Path& executable) {
    if (!path_exists(executable)) return std::nullopt;
    const auto marker = read_text_file(executable.parent_path() / to_path(variant_marker), 1024);
    const auto variant = parse_whisper_server_variant(marker ? trim(*marker) : std::string_view());
    log::info("Detected installed Whisper server variant: {}", name_of(variant));
    return variant;
}

/// The part after the last separator of either kind; empty for a name that could leave the folder.
std::string safe_entry_name(std::string_view stored) {
    // On Windows a colon can name a drive or a stream within a file, so such a name could lead
    // elsewhere even without a separator.
    if (stored.find(':') != std::string_view::npos) return {};
    const auto separator = stored.find_last_of("/\\");
    std::string name(separator == std::string_view::npos ? stored : stored.substr(separator + 1));
    // Cutting at the separator turns "a/../b.dll" into "b.dll", but a stored ".." has no separator
    // to cut at and must be refused by itself.
    return name == "." || name == ".." ? std::string() : name;
}

std::optional<Path> find_on_path(std::string_view program) {
    const char* const search = std::getenv("PATH");
    if (!search) return std::nullopt;
    for (const auto& folder : split(search, ':')) {
        // An empty entry in PATH means the current directory on POSIX systems; skipping it keeps
        // the result independent of where the program was started.
        if (folder.empty()) continue;
        Path candidate = to_path(folder) / to_path(program);
        std::error_code error;
        // The error code overload keeps a folder that cannot be read from throwing; the search
        // moves on to the next one.
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

}  // namespace

// The quoted names are the keys of the JSON form, so renaming one changes what the readers of the
// status receive, while a member can be renamed freely.
Fields<WhisperStatus> json_fields(Tag<WhisperStatus>) {
    using S = WhisperStatus;
    return {"WhisperStatus",
            field("installed", &S::installed),
            field("model_variant", &S::model_variant),
            field("model_filename", &S::model_filename),
            field("server_running", &S::server_running),
            field("server_port", &S::server_port),
            field("downloading", &S::downloading),
            field("download_progress_bytes", &S::download_progress_bytes),
            field("download_total_bytes", &S::download_total_bytes),
            field("server_binary_installed", &S::server_binary_installed),
            field("server_variant", &S::server_variant),
            field("model_verified", &S::model_verified),
            field("server_verified", &S::server_verified)};
}

// On Windows the defaults stand, with an .exe taken from a release archive. Elsewhere the name
// loses its suffix and installing makes a link instead of a download.
WhisperOptions native_whisper_options() {
    WhisperOptions options;
#if !defined(_WIN32)
    options.executable_name = std::string(server_program);
    options.link_server_from_path = true;
#endif
    return options;
}

// The last two initializers look at the disk through data_dir_ and options_, so those two must
// stay declared ahead of them in the class. What an earlier run installed is picked up here; the
// verified flags stay empty, since nothing is hashed.
WhisperManager::WhisperManager(Path data_dir, WhisperOptions options, ChildProcesses& children,
                               HttpClient& http, Clock& clock, std::atomic<bool>& cancel_flag)
    : data_dir_(std::move(data_dir)),
      options_(std::move(options)),
      children_(children),
      http_(http),
      transfers_(std::make_unique<HttpClient>(HttpClientOptions{.longest_call = transfer_time_limit})),
      clock_(clock),
      cancel_flag_(cancel_flag),
      installed_model_(detect_installed_model(data_dir_)),
      server_variant_(detect_server_variant(executable())) {
    log::info("[create_app_state] Whisper manager initialized");
}

// Defined here because the header only declares ChildProcess and HttpClient, and the unique_ptr
// members need the full types to destroy them.
WhisperManager::~WhisperManager() {
    stop();
}

// Reads the table in the options, not the published one, so names, sizes and digests follow
// whatever the manager was built with.
const WhisperModelFile& WhisperManager::file_of(WhisperModel model) const {
    return options_.models.at(static_cast<std::size_t>(model));
}

Path WhisperManager::model_path(WhisperModel model) const {
    return whisper_models_dir(data_dir_) / to_path(file_of(model).file_name);
}

Path WhisperManager::executable() const {
    return whisper_server_dir(data_dir_) / to_path(options_.executable_name);
}

bool WhisperManager::executable_exists() const {
    std::error_code error;
    // Asks about the link itself and not its target, so a link made by link_server_from_path
    // counts as present even after the program it points to has gone.
    return std::filesystem::exists(std::filesystem::symlink_status(executable(), error));
}

// While a start waits for the health check the child exists but port_ is still empty, so callers
// do not get a port that has not answered yet.
std::optional<std::uint16_t> WhisperManager::running_port() {
    if (!child_ || !child_->running()) return std::nullopt;
    return port_;
}

WhisperStatus WhisperManager::status() {
    WhisperStatus status;
    status.installed = installed_model_.has_value();
    if (installed_model_) {
        status.model_variant = std::string(name_of(*installed_model_));
        status.model_filename = std::string(file_of(*installed_model_).file_name);
    }
    // The child is asked once and both fields come from that answer, so they cannot disagree if
    // the server ends in between.
    status.server_port = running_port();
    status.server_running = status.server_port.has_value();
    status.downloading = downloading_;
    status.download_progress_bytes = download_progress_;
    status.download_total_bytes = download_total_;
    status.server_binary_installed = executable_exists();
    if (server_variant_) status.server_variant = std::string(name_of(*server_variant_));
    status.model_verified = model_verified_;
    status.server_verified = server_verified_;
    return status;
}

Result<> WhisperManager::start() {
    // Both members are set only after a successful start. If the process has since died, stop()
    // clears them and the rest runs as a first start.
    if (child_ && port_) {
        if (child_->running()) return {};
        log::warn("The local speech server on port {} has ended; starting it again", *port_);
        stop();
    }
    if (!executable_exists())
        return fail("Whisper server binary not found at {}. Download it first.", to_text(executable()));
    if (!installed_model_) return fail("No Whisper model installed");
    const Path model = model_path(*installed_model_);
    if (!path_exists(model)) return fail("Model file not found: {}", to_text(model));

    std::optional<std::uint16_t> port;
    // The port of the last run first, so that a quick restart keeps the address that callers know.
    if (last_port_ && children_.loopback_port_free(*last_port_)) port = last_port_;
    // Skipped when the last port was free. Otherwise the lowest free port wins: with 8178 taken
    // and 8179 free, the loop ends with 8179.
    for (auto candidate = options_.first_port; candidate <= options_.last_port && !port; ++candidate)
        if (children_.loopback_port_free(candidate)) port = candidate;
    if (!port) return fail("No available port in range {}-{}", options_.first_port, options_.last_port);

    log::info("Starting whisper server on port {} with model {}", *port,
              file_of(*installed_model_).file_name);
    auto child = children_.start(
        executable(), {"--model", to_text(model), "--port", std::to_string(*port), "--host", "127.0.0.1"});
    if (!child) return fail("Failed to spawn whisper server: {}", child.error());
    // Must be stored before the wait, because wait_until_healthy watches the process through
    // child_.
    child_ = std::move(*child);
    // A server that never answers is stopped here, so a failed start leaves no process behind and
    // the next call begins afresh.
    if (auto healthy = wait_until_healthy(*port); !healthy) {
        stop();
        return healthy;
    }
    port_ = port;
    // Kept apart from port_ because stop() clears that one, while this must outlast a stop to be
    // tried first at the next start.
    last_port_ = port;
    return {};
}

// Needs child_ to be set. Each attempt sleeps first, since a server needs time to load its model;
// with the defaults, 30 attempts 2 seconds apart give it at least a minute, and more when probes
// run into their own timeout.
Result<> WhisperManager::wait_until_healthy(std::uint16_t port) {
    HttpRequest request{.method = "GET", .url = fmt::format("http://127.0.0.1:{}/health", port)};
    request.timeout = health_timeout;
    for (int attempt = 1; attempt <= options_.health_attempts; ++attempt) {
        if (!clock_.sleep(options_.health_interval)) return fail("Whisper server start was stopped");
        // Checked before each probe, so that a server that dies at once, say over a bad model
        // file, is reported now and not after the remaining attempts.
        if (!child_->running()) return fail("Whisper server exited before it became healthy");
        const auto response = http_.send(request);
        if (!response)
            log::debug("Health check attempt {}: {}", attempt, response.error().detail);
        else if (response->ok()) {
            log::info("Whisper server healthy on port {} (attempt {}/{})", port, attempt,
                      options_.health_attempts);
            return {};
        } else
            log::debug("Health check attempt {}: HTTP {}", attempt, response->status_text());
    }
    log::warn("Whisper server failed to become healthy within retry limit");
    return fail("Whisper server did not become healthy within {} retries", options_.health_attempts);
}

// Has no effect without a child, so the destructor and delete_all call it unconditionally.
// last_port_ is left alone on purpose for the next start.
void WhisperManager::stop() {
    if (child_) child_->stop();
    child_.reset();
    port_.reset();
}

// Returns at once for a file with the right digest; otherwise fetches into a ".partial" file
// beside it and renames that. The final name therefore never shows a download that is still under
// way.
Result<> WhisperManager::download_model(WhisperModel model, const DownloadProgress& progress) {
    if (downloading_) return fail("A download is already in progress");
    const Path folder = whisper_models_dir(data_dir_);
    if (auto made = create_folders(folder); !made)
        return fail("Failed to create model directory: {}", made.error());
    const auto& file = file_of(model);
    const Path destination = folder / to_path(file.file_name);
    // Only the digest proves a file whole: the published small model is shorter than its expected size,
    // and a damaged file of full size could otherwise never be replaced.
    if (path_exists(destination) && sha256_file(destination, file.sha256)) {
        installed_model_ = model;
        model_verified_ = true;
        return {};
    }
    Path partial = destination;
    partial += ".partial";

    downloading_ = true;
    // Clears a cancel left over from an earlier download, which would otherwise end this one at
    // its first piece.
    cancel_flag_ = false;
    auto fetched = fetch_model(model, partial, progress);
    // Reset before TRY can return, or a failed download would block all later ones with "already
    // in progress".
    downloading_ = false;
    TRY(fetched);

    std::error_code error;
    // Both names lie in one folder, so this is a move within a file system, and it replaces an
    // older file of that name.
    std::filesystem::rename(partial, destination, error);
    if (error) return fail("Failed to rename partial file: {}", error.message());
    log::info("Whisper model download complete: {}", file.file_name);
    // A mismatch is recorded but is not an error: the model still counts as installed, with
    // model_verified_ false. Calling again hashes the file, finds it wrong and fetches it anew.
    model_verified_ = sha256_file(destination, file.sha256);
    if (*model_verified_)
        log::info("Model {} SHA-256 verified", file.file_name);
    else
        log::warn("Model {} SHA-256 verification FAILED — file kept (user can re-download)", file.file_name);
    installed_model_ = model;
    // Reports in the sink are spaced out, so the last bytes may have gone unreported; this call
    // delivers the final count.
    if (progress) progress(download_progress_, download_total_);
    return {};
}

Result<> WhisperManager::fetch_model(WhisperModel model, const Path& partial,
                                     const DownloadProgress& progress) {
    const auto& file = file_of(model);
    // Runs at most twice. The second pass follows a 416 reply, after the partial file was removed,
    // and so asks for the whole file.
    for (bool restarted = false;; restarted = true) {
        std::error_code error;
        const auto present = std::filesystem::file_size(partial, error);
        // A missing partial file shows up as an error, which here simply means starting at byte 0.
        const std::uint64_t offset = error ? 0 : present;
        download_progress_ = offset;
        // Only a first guess, so that the status has a total before the headers arrive; the sink
        // replaces it when the server gives a size.
        download_total_ = file.expected_size;

        HttpRequest request{.method = "GET", .url = options_.model_base_url + std::string(file.file_name)};
        request.timeout = transfer_time_limit;
        request.max_redirects = download_redirects;
        if (offset > 0) {
            log::info("Resuming download from byte {}", offset);
            request.headers.emplace_back("Range", fmt::format("bytes={}-", offset));
        }
        std::ofstream out;
        bool receiving = false;
        std::optional<std::string> write_error;
        auto last_event = clock_.now();
        // Gets the body piece by piece, so the model never sits in memory whole; returning false
        // ends the transfer. The file is opened at the first piece because only the reply's status
        // tells whether to append or start over.
        request.body_sink = [&](const HttpResponse& head, std::string_view piece) {
            if (cancel_flag_) return false;
            if (!receiving) {
                receiving = true;
                // A server that ignores the range sends the whole file again, which must not be appended.
                const bool resumed = head.status == 206;
                // Content-Range names the size of the whole file, whereas Content-Length counts
                // only this reply. Resuming at 1000 with a length of 4000 gives 5000; without a
                // resume the length is already the total.
                if (const auto range = head.header("content-range"))
                    download_total_ = content_range_total(*range).value_or(file.expected_size);
                else if (const auto length = parse_count(head.header("content-length").value_or("")))
                    download_total_ = (resumed ? offset : 0) + *length;
                // The bytes counted from the partial file are about to be truncated away, so the
                // count must start again with them.
                if (!resumed) download_progress_ = 0;
                out.open(partial, std::ios::binary | (resumed ? std::ios::app : std::ios::trunc));
                if (!out) {
                    write_error = fmt::format("Failed to open partial file: {}", to_text(partial));
                    return false;
                }
            }
            if (!out.write(piece.data(), static_cast<std::streamsize>(piece.size()))) {
                write_error = fmt::format("Failed to write chunk: {}", to_text(partial));
                return false;
            }
            download_progress_ += piece.size();
            // Pieces can arrive far faster than anyone can show them, so at least 500 ms pass
            // between two reports.
            if (progress && clock_.now() - last_event >= progress_interval) {
                last_event = clock_.now();
                progress(download_progress_, download_total_);
            }
            return true;
        };
        const auto response = transfers_->send(request);
        // Closed before the outcome is looked at, because Windows does not let an open file be
        // removed or renamed, and both may follow.
        out.close();
        // The sink's own reasons come before the response, or a full disk or a cancel would be
        // reported as a broken stream. The partial file stays in either case, ready to be resumed.
        if (write_error) return fail(*write_error);
        if (cancel_flag_) {
            log::info("Whisper model download cancelled");
            return fail("Download cancelled");
        }
        if (!response) {
            // Whether a piece ever arrived tells a connection that broke midway from a request
            // that never got a body.
            if (receiving) return fail("Download stream error: {}", response.error().detail);
            return fail("Download request failed: {}", response.error().detail);
        }
        // The partial file is longer than the file on the server: it cannot be finished, only begun again.
        if (response->status == 416 && !restarted) {
            log::warn("The partial download of {} does not fit the server's file; starting again",
                      file.file_name);
            std::filesystem::remove(partial, error);
            continue;
        }
        if (!response->ok()) return fail("Download failed with HTTP {}", response->status_text());
        // An empty body reaches no sink, so the partial file may not exist yet.
        if (!path_exists(partial) && !write_file(partial, ""))
            return fail("Failed to open partial file: {}", to_text(partial));
        return {};
    }
}

// Only the same variant counts as present: with cpu in place, a request for cuda goes on and
// replaces it.
Result<> WhisperManager::install_server(WhisperServerVariant variant) {
    if (executable_exists() && server_variant_ == variant) {
        log::info("Whisper server binary ({}) already present", name_of(variant));
        return {};
    }
    if (auto made = create_folders(whisper_server_dir(data_dir_)); !made)
        return fail("Failed to create server directory: {}", made.error());
    // The marker is written last, so a failed install does not label the folder with a variant
    // that never arrived. When linking, the variant chooses nothing and is only the label.
    TRY(options_.link_server_from_path ? link_server_from_path() : unpack_server_archive(variant));
    TRY(write_variant_marker(variant));
    log::info("Whisper server binary ({}) extracted to {}", name_of(variant),
              to_text(whisper_server_dir(data_dir_)));
    return {};
}

// Writes the name that parse_whisper_server_variant reads back when the next manager is built. The
// member changes only after the file is written, so memory does not run ahead of the disk.
Result<> WhisperManager::write_variant_marker(WhisperServerVariant variant) {
    if (auto written = write_file(whisper_server_dir(data_dir_) / to_path(variant_marker), name_of(variant));
        !written)
        return fail("Failed to write variant marker: {}", written.error());
    server_variant_ = variant;
    return {};
}

Result<> WhisperManager::link_server_from_path() {
    // Searched before anything is removed, so that an existing link survives when PATH has no such
    // program.
    const auto found = find_on_path(server_program);
    if (!found)
        return fail(
            "The program '{}' was not found on PATH. Install the whisper.cpp server (its '{}' program) "
            "and try again.",
            server_program, server_program);
    std::error_code error;
    // Creating a link fails where a name already exists, so the old one goes first. Its error
    // needs no check: if it could not be removed, create_symlink reports the failure.
    std::filesystem::remove(executable(), error);
    // A relative target would be resolved from the folder of the link, so a PATH entry such as
    // "bin" has to be made absolute first.
    std::filesystem::create_symlink(std::filesystem::absolute(*found), executable(), error);
    if (error) return fail("Failed to link {}: {}", to_text(*found), error.message());
    log::info("Linked the whisper server at {}", to_text(*found));
    return {};
}

Result<> WhisperManager::unpack_server_archive(WhisperServerVariant variant) {
    const auto& archive = options_.archives.at(static_cast<std::size_t>(variant));
    const std::string url = options_.server_base_url + std::string(archive.name);
    log::info("Downloading whisper server binary ({}) from {}", name_of(variant), url);
    HttpRequest request{.method = "GET", .url = url};
    request.timeout = transfer_time_limit;
    // The archive is held in memory, so the cap bounds what a wrong reply can use up. A longer
    // body ends as too_large, and one within the cap still has to match the exact size below.
    request.max_reply_bytes = archive.size + 1;
    request.max_redirects = download_redirects;
    const auto response = transfers_->send(request);
    if (!response) {
        if (response.error().kind == HttpFailureKind::too_large)
            return fail("Server binary integrity check failed: size over {}", archive.size);
        return fail("Failed to download server binary: {}", response.error().detail);
    }
    if (!response->ok()) return fail("Server binary download failed with HTTP {}", response->status_text());
    const std::string& body = response->body;
    // The size is compared first because it costs nothing and gives a clearer message for a
    // truncated download than a digest mismatch would.
    if (body.size() != archive.size) {
        log::warn("Server ZIP size mismatch: got {}, expected {}", body.size(), archive.size);
        server_verified_ = false;
        return fail("Server binary integrity check failed: size {} != expected {}", body.size(),
                    archive.size);
    }
    // A program that we are about to run must be the one published, not merely as long.
    if (to_hex(sha256(body)) != archive.sha256) {
        log::warn("Server ZIP digest mismatch for {}", archive.name);
        server_verified_ = false;
        return fail("Server binary integrity check failed: SHA-256 does not match");
    }
    // Speaks for the archive's size and digest, not for the unpacking that follows, which can
    // still fail.
    server_verified_ = true;
    log::info("Server ZIP size verified: {} bytes", body.size());

    // Only the server and its libraries are taken, whatever folder they are stored in:
    // "Release/ggml.dll" passes as "ggml.dll", while other tools and texts in the archive are left
    // out.
    TRY_ASSIGN(const auto entries, read_zip_entries(body, [](std::string_view stored) {
                   if (stored.ends_with('/') || stored.ends_with('\\')) return false;
                   const std::string name = safe_entry_name(stored);
                   return name == "whisper-server.exe" || name.ends_with(".dll");
               }));
    const bool has_server = std::ranges::any_of(
        entries, [](const auto& entry) { return safe_entry_name(entry.name) == "whisper-server.exe"; });
    // The working server goes only once its replacement has passed every check.
    std::error_code error;
    if (has_server && path_exists(executable())) {
        log::info("Removing existing server binary to switch variant to {}", name_of(variant));
        std::filesystem::remove(executable(), error);
        // Windows refuses to remove a program while it runs, so switching the variant under a
        // running server ends here with the old one still in place.
        if (error) return fail("Failed to remove old server binary: {}", error.message());
    }
    for (const auto& entry : entries) {
        // The same reduction as in the filter, so each file lands directly in the server folder
        // and the libraries lie beside the program that loads them.
        const std::string name = safe_entry_name(entry.name);
        if (auto written = write_file(whisper_server_dir(data_dir_) / to_path(name), entry.bytes); !written)
            return fail("Failed to write {}: {}", name, written.error());
        log::debug("Extracted: {} ({} bytes)", name, entry.bytes.size());
    }
    if (!has_server) return fail("Server binary '{}' not found in zip archive", "whisper-server.exe");
    return {};
}

Result<> WhisperManager::delete_all() {
    // The running server may hold its model and program open, which would make the removals below
    // fail on Windows.
    stop();
    std::error_code error;
    if (installed_model_) {
        const Path model = model_path(*installed_model_);
        Path partial = model;
        partial += ".partial";
        // A file that is already gone is no error for remove, so deleting again after a partial
        // failure works.
        std::filesystem::remove(model, error);
        if (error) return fail("Failed to delete model: {}", error.message());
        // Its error is not looked at, so a leftover partial file does not keep the server folder
        // from being removed.
        std::filesystem::remove(partial, error);
        installed_model_.reset();
    }
    // Takes the marker along with the program. Where the executable is a link, only the link goes
    // and the program on PATH stays.
    std::filesystem::remove_all(whisper_server_dir(data_dir_), error);
    if (error) return fail("Failed to delete server binary: {}", error.message());
    server_variant_.reset();
    return {};
}

}  // namespace bw
