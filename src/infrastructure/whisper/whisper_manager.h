#pragma once

#include "base/record.h"
#include "base/result.h"
#include "infrastructure/whisper/whisper_files.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bw {

class ChildProcess;
class ChildProcesses;
class Clock;
class HttpClient;

struct WhisperOptions {
    std::string model_base_url = "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/";
    std::string server_base_url = "https://github.com/ggml-org/whisper.cpp/releases/download/v1.8.4/";
    std::string executable_name = "whisper-server.exe";
    /// Where no release archive fits the system, installing links the server found on PATH.
    bool link_server_from_path = false;
    std::uint16_t first_port = 8178;
    std::uint16_t last_port = 8183;
    std::chrono::milliseconds health_interval = std::chrono::seconds(2);
    int health_attempts = 30;
    std::array<WhisperModelFile, 3> models = published_models();
    std::array<WhisperServerArchive, 3> archives = published_archives();
};

/// The options for the system that the program was built for.
WhisperOptions native_whisper_options();

/// What the pages show of the local speech server.
struct WhisperStatus {
    bool installed = false;
    std::optional<std::string> model_variant;
    std::optional<std::string> model_filename;
    bool server_running = false;
    std::optional<std::uint16_t> server_port;
    bool downloading = false;
    std::uint64_t download_progress_bytes = 0;
    std::uint64_t download_total_bytes = 0;
    bool server_binary_installed = false;
    std::optional<std::string> server_variant;
    std::optional<bool> model_verified;
    std::optional<bool> server_verified;
};

Fields<WhisperStatus> json_fields(Tag<WhisperStatus>);

/// Bytes present so far, and the total expected.
using DownloadProgress = std::function<void(std::uint64_t downloaded, std::uint64_t total)>;

/// The local speech server: its files, its process and its downloads. Reached only under its lock, which a
/// start or a download holds throughout; cancelling a download goes through the flag, without the lock.
class WhisperManager {
public:
    WhisperManager(Path data_dir, WhisperOptions options, ChildProcesses& children, HttpClient& http,
                   Clock& clock, std::atomic<bool>& cancel_flag);
    WhisperManager(const WhisperManager&) = delete;
    WhisperManager& operator=(const WhisperManager&) = delete;
    /// Stops a running server.
    ~WhisperManager();

    [[nodiscard]] WhisperStatus status();
    [[nodiscard]] Path executable() const;
    [[nodiscard]] bool executable_exists() const;
    [[nodiscard]] std::optional<WhisperModel> installed_model() const { return installed_model_; }
    [[nodiscard]] std::optional<WhisperServerVariant> server_variant() const { return server_variant_; }
    /// The port of a server that answered its health check and is still alive.
    [[nodiscard]] std::optional<std::uint16_t> running_port();
    [[nodiscard]] bool downloading() const { return downloading_; }

    /// Starts the server on the first free port and waits until it answers. Does nothing while it runs.
    Result<> start();
    void stop();

    /// Fetches the model, resuming a partial file. A file already present with the right digest is kept.
    Result<> download_model(WhisperModel model, const DownloadProgress& progress);

    /// Puts the server build of `variant` in place, unless it is there already.
    Result<> install_server(WhisperServerVariant variant);

    /// Labels the executable that is present, without fetching another.
    Result<> write_variant_marker(WhisperServerVariant variant);

    /// Removes the model files, the server folder and the partial download of the installed model.
    Result<> delete_all();

private:
    [[nodiscard]] const WhisperModelFile& file_of(WhisperModel model) const;
    [[nodiscard]] Path model_path(WhisperModel model) const;
    Result<> wait_until_healthy(std::uint16_t port);
    Result<> fetch_model(WhisperModel model, const Path& partial, const DownloadProgress& progress);
    Result<> unpack_server_archive(WhisperServerVariant variant);
    Result<> link_server_from_path();

    Path data_dir_;
    WhisperOptions options_;
    ChildProcesses& children_;
    HttpClient& http_;
    /// Without the cap of ordinary calls: a model of 3 GB takes longer than any answer.
    std::unique_ptr<HttpClient> transfers_;
    Clock& clock_;
    std::atomic<bool>& cancel_flag_;

    std::unique_ptr<ChildProcess> child_;
    std::optional<std::uint16_t> port_;
    std::optional<std::uint16_t> last_port_;
    std::optional<WhisperModel> installed_model_;
    std::optional<WhisperServerVariant> server_variant_;
    bool downloading_ = false;
    std::optional<bool> model_verified_;
    std::optional<bool> server_verified_;
    std::atomic<std::uint64_t> download_progress_ = 0;
    std::atomic<std::uint64_t> download_total_ = 0;
};

}  // namespace bw
