/*
 * Exercises `WhisperManager` on temporary directories: finding models and servers, starting and
 * stopping, downloading models and unpacking server archives. Processes are faked, while HTTP is
 * real and goes to loopback servers that play the model hub, the release host and the health
 * check. `Fixture` holds what a manager needs; the derived fixtures add a server and point the
 * options at it. Tests adjust the options and files first and then call `make`. Several tests use
 * one manager twice to show that a second call resumes or does nothing.
 */
#include "infrastructure/whisper/whisper_manager.h"

#include "base/crypto.h"
#include "fakes/fake_child_processes.h"
#include "fakes/fake_clock.h"
#include "infrastructure/http/http_client.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>

namespace bw {
namespace {

// 5,000 bytes of the repeating alphabet. Since 1,000 isn't a multiple of 26, a piece written at
// the wrong place changes the content and not just the length.
const std::string model_bytes = [] {
    std::string bytes(5000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}();
// Globals in one source file are initialised in order, so this must stay below `model_bytes`.
const std::string model_digest = to_hex(sha256(model_bytes));
// Has the length of a SHA-256 digest in hex, so it is refused for its value and not for its form.
const std::string wrong_digest(64, '0');

/// Serves the model like the model hub: a range request gets the rest of the file.
struct ModelHub {
    // `ignored` sends the whole file in spite of a range, as a server without range support would.
    enum class Ranges { honoured, ignored };
    Ranges ranges = Ranges::honoured;
    // One entry for each request received, empty when the request had no range. Tests use it to
    // count requests as well.
    std::vector<std::string> range_headers;
    /// Runs after each piece of 1,000 bytes has been sent.
    std::function<void()> after_piece;
    /// When set, the connection breaks after this many pieces.
    std::optional<std::size_t> cut_after;
    // As the last member it is destroyed first, while the fields its handler uses still exist.
    LoopbackServer<> server;

    ModelHub() {
        server.server().Get("/models/ggml-small.bin", [this](const httplib::Request& request,
                                                             httplib::Response& response) {
            const std::string range = request.get_header_value("Range");
            range_headers.push_back(range);
            std::size_t offset = 0;
            // For `bytes=1000-` the first six characters are skipped and the number ends at the
            // dash, which gives 1000. Only ranges without an end are understood.
            if (!range.empty() && ranges == Ranges::honoured) offset = std::stoul(range.substr(6));
            // Reached by a partial file longer than the model, for example 6,000 bytes against
            // 5,000.
            if (offset > model_bytes.size()) {
                response.status = 416;
                return;
            }
            // The content provider runs after this handler has returned, so it captures its own
            // copy of the rest.
            const std::string rest = model_bytes.substr(offset);
            // Chunked, so that the server library leaves the range to this handler.
            response.set_chunked_content_provider(
                "application/octet-stream", [this, rest](std::size_t at, httplib::DataSink& sink) {
                    // `at` counts the bytes already sent of this reply, not the position in the
                    // model.
                    if (at >= rest.size()) {
                        sink.done();
                        return true;
                    }
                    // With `cut_after` at 2, the pieces at 0 and 1,000 go out and the call at
                    // 2,000 breaks the connection, so the client is left with 2,000 bytes.
                    if (cut_after && at >= *cut_after * 1000) return false;
                    sink.write(rest.data() + at, std::min<std::size_t>(1000, rest.size() - at));
                    if (after_piece) after_piece();
                    return true;
                });
            // The server library turns any 200 into a 206 when the request names a range, so a reply
            // of the whole file is sent as another full-body status.
            if (!range.empty() && ranges == Ranges::ignored) response.status = 203;
            // The last position in the header is inclusive: for an offset of 1,000 it reads `bytes
            // 1000-4999/5000`.
            if (offset > 0) {
                response.status = 206;
                response.set_header("Content-Range", fmt::format("bytes {}-{}/{}", offset,
                                                                 model_bytes.size() - 1, model_bytes.size()));
            }
        });
        server.start();
    }
};

// The manager works on this fixture's own cancel flag, so the fixture must outlive each manager it
// makes.
struct Fixture {
    TempDir data;
    FakeChildProcesses children;
    HttpClient http;
    FakeClock clock;
    std::atomic<bool> cancel = false;
    WhisperOptions options = [] {
        WhisperOptions options;
        options.executable_name = "whisper-server";
        return options;
    }();

    // Each call gives a new manager over the same directory, so what it finds comes from the files
    // and not from an earlier manager's memory.
    WhisperManager make() { return WhisperManager(data.path(), options, children, http, clock, cancel); }
    void install_model() { data.write("whisper-models/ggml-small.bin", "model"); }
    // Without a marker no `variant.txt` is written at all. The program's content doesn't matter,
    // because the faked processes never run it.
    void install_server(std::string_view marker = "") {
        data.write("whisper-server/whisper-server", "program");
        if (!marker.empty()) data.write("whisper-server/variant.txt", marker);
    }
};

TEST(WhisperManager, FindsTheLargestModelAndTheLabelledServer) {
    Fixture f;
    f.install_model();
    f.data.write("whisper-models/ggml-large-v3.bin", "model");
    // The small model is present too, so the larger one has to win.
    EXPECT_EQ(f.make().installed_model(), WhisperModel::large_v3);

    // An unknown label, or a known one in capitals, counts as the CPU build. Both spellings of
    // OpenBLAS are accepted, and so is a line break after the name.
    const std::vector<std::pair<std::string, std::optional<WhisperServerVariant>>> markers{
        {"CUDA", WhisperServerVariant::cpu},
        {"gpu", WhisperServerVariant::cpu},
        {"open_blas\n", WhisperServerVariant::open_blas},
        {"openblas", WhisperServerVariant::open_blas},
        {"cuda", WhisperServerVariant::cuda}};
    for (const auto& [marker, variant] : markers) {
        Fixture g;
        g.install_server(marker);
        EXPECT_EQ(g.make().server_variant(), variant) << marker;
    }
    Fixture unlabelled;
    unlabelled.install_server();
    // A server without a label is taken for the CPU build, while a label without a server, as
    // below, is no installation.
    EXPECT_EQ(unlabelled.make().server_variant(), WhisperServerVariant::cpu);
    Fixture marker_only;
    marker_only.data.write("whisper-server/variant.txt", "cuda");
    EXPECT_EQ(marker_only.make().server_variant(), std::nullopt);
}

TEST(WhisperManager, StartRefusesWhatIsMissingBeforeTouchingAPort) {
    Fixture f;
    // Each step supplies what the step before lacked, so the messages also pin the order of the
    // checks: program, model, port.
    EXPECT_NE(f.make().start().error().find("Whisper server binary not found at"), std::string::npos);
    f.install_server();
    EXPECT_EQ(f.make().start().error(), "No Whisper model installed");
    f.install_model();
    // The fake reports these ports as taken; nothing really listens on them.
    for (std::uint16_t port = 8178; port <= 8183; ++port) f.children.taken_ports.insert(port);
    EXPECT_EQ(f.make().start().error(), "No available port in range 8178-8183");
    // None of the three refusals may have launched a process.
    EXPECT_TRUE(f.children.started.empty());
}

/// A stand-in server whose health check answers 200 from the `healthy_from`th request on, and the
/// fixture's installation, pointed at it.
struct HealthFixture : Fixture {
    LoopbackServer<> server;
    int health_requests = 0;

    explicit HealthFixture(int healthy_from) {
        server.server().Get("/health",
                            [this, healthy_from](const httplib::Request&, httplib::Response& response) {
                                // The counter goes up before it is compared: with `healthy_from`
                                // at 3 the answers are 503, 503 and 200.
                                response.status = ++health_requests >= healthy_from ? 200 : 503;
                            });
        server.start();
        install_server();
        install_model();
        // Leaves the manager a single port to choose. Its health checks then reach this server,
        // although the process it started is a fake.
        options.first_port = options.last_port = static_cast<std::uint16_t>(server.port());
    }
};

TEST(WhisperManager, StartsOnTheFirstFreePortAndReportsOnlyALiveServer) {
    HealthFixture f(3);
    auto manager = f.make();

    ASSERT_TRUE(manager.start());
    EXPECT_EQ(f.health_requests, 3);
    ASSERT_EQ(f.children.started.size(), 1U);
    // A reference into the list of started processes, so it is read before a second start can add
    // to that list.
    const auto& arguments = f.children.started[0].arguments;
    EXPECT_EQ(arguments.at(0), "--model");
    // The port follows the model's path and its own option name, so changing the order of the
    // command line breaks these positions.
    EXPECT_EQ(arguments.at(3), std::to_string(f.server.port()));
    EXPECT_EQ(manager.status().server_port, f.server.port());

    // Starting a running server succeeds without a new process or another health check.
    ASSERT_TRUE(manager.start());
    EXPECT_EQ(f.children.started.size(), 1U);
    EXPECT_EQ(f.health_requests, 3);

    // A server that died is not running, and the next start brings up another.
    *f.children.started[0].alive = false;
    EXPECT_FALSE(manager.status().server_running);
    ASSERT_TRUE(manager.start());
    EXPECT_EQ(f.children.started.size(), 2U);
    manager.stop();
    // Stopping must end the second process, the one now in use, and clear the port from the
    // status.
    EXPECT_FALSE(*f.children.started[1].alive);
    EXPECT_EQ(manager.status().server_port, std::nullopt);
}

TEST(WhisperManager, AServerThatNeverBecomesHealthyIsEnded) {
    // The first healthy answer would be the 1,000th, far beyond the 30 tries the manager makes.
    HealthFixture f(1000);
    auto manager = f.make();
    EXPECT_EQ(manager.start().error(), "Whisper server did not become healthy within 30 retries");
    EXPECT_EQ(f.health_requests, 30);
    // A server that was started but never answered must not be left running.
    EXPECT_FALSE(*f.children.started.at(0).alive);
    EXPECT_FALSE(manager.status().server_running);
}

struct DownloadFixture : Fixture {
    ModelHub hub;
    std::vector<std::uint64_t> progress;

    DownloadFixture() {
        options.model_base_url = hub.server.url("/models/");
        // The first entry of `models` is the small model, the one `download` fetches. Without this
        // digest the test bytes wouldn't count as verified.
        options.models[0].sha256 = model_digest;
    }
    Result<> download(WhisperManager& manager) {
        // Records only the bytes done, so `progress.back()` is the last count reported.
        return manager.download_model(WhisperModel::small,
                                      [&](std::uint64_t done, std::uint64_t) { progress.push_back(done); });
    }
};

TEST(WhisperManager, ResumesAPartialModel) {
    DownloadFixture f;
    // The partial file holds the true first 1,000 bytes, so the digest can match only if the rest
    // is appended at the right place.
    f.data.write("whisper-models/ggml-small.bin.partial", model_bytes.substr(0, 1000));
    auto manager = f.make();
    ASSERT_TRUE(f.download(manager));
    // One request, starting at the size of the partial file.
    EXPECT_EQ(f.hub.range_headers, std::vector<std::string>{"bytes=1000-"});
    EXPECT_TRUE(f.data.read("whisper-models/ggml-small.bin") == model_bytes);
    EXPECT_FALSE(path_exists(f.data / "whisper-models/ggml-small.bin.partial"));
    // Progress includes the bytes that were already there: it ends at 5,000, not at the 4,000
    // fetched now.
    EXPECT_EQ(f.progress.back(), 5000U);
    const auto status = manager.status();
    EXPECT_EQ(status.download_total_bytes, 5000U);
    EXPECT_EQ(status.model_verified, true);
    EXPECT_EQ(manager.installed_model(), WhisperModel::small);

    // Present and whole: nothing is fetched.
    ASSERT_TRUE(f.download(manager));
    // The count is still the one from the first download.
    EXPECT_EQ(f.hub.range_headers.size(), 1U);
}

/// Sends every model request on to the content host, as the model hub does.
struct HubFront {
    LoopbackServer<> server;
    explicit HubFront(std::function<std::string()> target) {
        // The redirect ignores the file name, so the target alone decides what is fetched.
        server.server().Get(R"(/resolve/main/(.+))",
                            [target](const httplib::Request&, httplib::Response& response) {
                                // `target` is called for each request, so it can read the port of
                                // a server at that moment.
                                response.set_redirect(target());
                            });
        server.start();
    }
};

TEST(WhisperManager, FollowsTheHubToItsContentHostAndResumesThereAfterACut) {
    DownloadFixture f;
    // Another host name of this machine, with a signed query as content hosts give.
    HubFront front([&] {
        return fmt::format("http://localhost:{}/models/ggml-small.bin?sig=a%2Fb", f.hub.server.port());
    });
    f.options.model_base_url = front.server.url("/resolve/main/");
    // The first attempt breaks off after 2,000 bytes.
    f.hub.cut_after = 2;
    auto manager = f.make();
    const auto cut = f.download(manager);
    ASSERT_FALSE(cut);
    EXPECT_TRUE(cut.error().starts_with("Download stream error")) << cut.error();
    // What arrived before the cut must be kept byte for byte, because the next attempt builds on
    // it.
    EXPECT_EQ(f.data.read("whisper-models/ggml-small.bin.partial"), model_bytes.substr(0, 2000));

    f.hub.cut_after.reset();
    const auto resumed = f.download(manager);
    ASSERT_TRUE(resumed) << resumed.error();
    // The first request had no range. The second also went through the front, so the range header
    // has to survive the redirect.
    EXPECT_EQ(f.hub.range_headers, (std::vector<std::string>{"", "bytes=2000-"}));
    EXPECT_TRUE(f.data.read("whisper-models/ggml-small.bin") == model_bytes);
    EXPECT_EQ(f.progress.back(), 5000U);
    EXPECT_EQ(manager.status().download_total_bytes, 5000U) << "counted against the content host's answer";
    EXPECT_EQ(manager.status().model_verified, true);
}

TEST(WhisperManager, ARedirectAwayFromTheSecureWebIsRefused) {
    // Three kinds of target: plain HTTP to another host, HTTPS to a private address and HTTPS to a
    // link-local address. The test above shows that a redirect between two loopback servers is
    // still followed.
    for (const auto* target : {"http://cdn.example/ggml-small.bin", "https://10.0.0.7/ggml-small.bin",
                               "https://169.254.169.254/latest/meta-data/"}) {
        DownloadFixture f;
        HubFront front([target] { return std::string(target); });
        f.options.model_base_url = front.server.url("/resolve/main/");
        auto manager = f.make();
        const auto refused = f.download(manager);
        ASSERT_FALSE(refused) << target;
        // Only the start is compared, because the rest of the message depends on the target.
        EXPECT_TRUE(refused.error().starts_with("Download request failed: a redirect to a "))
            << refused.error();
        // The refusal has to come before anything is written, so neither a partial file nor a
        // model appears.
        EXPECT_FALSE(path_exists(f.data / "whisper-models/ggml-small.bin.partial")) << target;
        EXPECT_EQ(manager.installed_model(), std::nullopt);
    }
}

TEST(WhisperManager, StartsAfreshWhenTheRangeCannotBeUsed) {
    // With ranges ignored, the four bytes of the partial file lead to a full reply of 5,000 bytes;
    // appending it would give 5,004. With ranges honoured, a start at 6,000 lies beyond the end
    // and is answered with 416. In both cases the old partial content has to go.
    for (const auto ranges : {ModelHub::Ranges::ignored, ModelHub::Ranges::honoured}) {
        DownloadFixture f;
        f.hub.ranges = ranges;
        // Ignored: the whole file comes back. Honoured: the partial file is longer than the file itself.
        const std::string partial = ranges == ModelHub::Ranges::ignored ? "zzzz" : std::string(6000, 'z');
        f.data.write("whisper-models/ggml-small.bin.partial", partial);
        // A damaged file of any size is replaced.
        f.data.write("whisper-models/ggml-small.bin", std::string(600'000'000 / 1000, 'x'));
        auto manager = f.make();
        // A model file is already in place, but its digest doesn't match, so the download must go
        // ahead and not return early.
        ASSERT_TRUE(f.download(manager));
        EXPECT_TRUE(f.data.read("whisper-models/ggml-small.bin") == model_bytes);
        EXPECT_EQ(manager.status().model_verified, true);
    }
}

TEST(WhisperManager, CancellingKeepsThePartialFileForLater) {
    DownloadFixture f;
    f.cancel = true;  // from an earlier download; a new one clears it
    auto manager = f.make();
    // Counted in the hub's handler, which runs while the download below is waiting for data.
    int pieces = 0;
    f.hub.after_piece = [&] {
        // The first piece may still be on its way when the flag is set.
        if (++pieces == 2) f.cancel = true;
        // Gives the client time to see the flag. Without the pause all five pieces could arrive
        // before it stops.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    EXPECT_EQ(f.download(manager).error(), "Download cancelled");
    EXPECT_EQ(manager.installed_model(), std::nullopt);
    EXPECT_FALSE(manager.downloading());
    const std::string partial = f.data.read("whisper-models/ggml-small.bin.partial");
    // How much was stored depends on timing, so the test only requires that at least one piece
    // arrived and not all of them.
    EXPECT_GE(partial.size(), 1000U);
    EXPECT_LT(partial.size(), model_bytes.size());

    // Without the hook the second download can't be cancelled again and runs to its end.
    f.hub.after_piece = nullptr;
    ASSERT_TRUE(f.download(manager));
    // The range must start at the size actually found on disk, whatever the timing made it.
    EXPECT_EQ(f.hub.range_headers.back(), fmt::format("bytes={}-", partial.size()));
    EXPECT_TRUE(f.data.read("whisper-models/ggml-small.bin") == model_bytes);
}

// A wrong digest is only reported for a model: the download succeeds, the file is installed and
// the status says it isn't verified. A server archive with a wrong digest is refused, as a later
// test shows.
TEST(WhisperManager, AMismatchedDigestStillInstallsTheModel) {
    DownloadFixture f;
    f.options.models[0].sha256 = wrong_digest;
    auto manager = f.make();
    ASSERT_TRUE(f.download(manager));
    EXPECT_EQ(manager.status().model_verified, false);
    EXPECT_EQ(manager.installed_model(), WhisperModel::small);
}

TEST(WhisperManager, ModelErrorsAreReported) {
    Fixture f;
    // Nothing listens on this port, so the failure comes from the connection and not from an HTTP
    // status.
    f.options.model_base_url = fmt::format("http://127.0.0.1:{}/", closed_port());
    auto manager = f.make();
    // An empty progress callback has to be accepted.
    EXPECT_TRUE(
        manager.download_model(WhisperModel::small, {}).error().starts_with("Download request failed: "));
    // The hub has no handler under this path, so its server library answers 404.
    DownloadFixture missing;
    missing.options.model_base_url = missing.hub.server.url("/nothing/");
    auto other = missing.make();
    EXPECT_EQ(other.download_model(WhisperModel::small, {}).error(),
              "Download failed with HTTP 404 Not Found");
}

// Builds a ZIP archive in memory from pairs of name and content. Names are stored as given, which
// lets the tests put in paths that an unpacker must not follow.
std::string zip_of(const std::vector<std::pair<std::string, std::string>>& files) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* const buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Closing the archive gives up its hold on the buffer. This extra reference keeps the buffer
    // readable afterwards, and `zip_source_free` at the end releases it.
    zip_source_keep(buffer);
    zip_t* const archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : files) {
        // The last argument 0 leaves the bytes with the caller. They aren't copied, so `files` has
        // to stay alive until `zip_close` has written them.
        zip_source_t* const content = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_file_add(archive, name.c_str(), content, ZIP_FL_ENC_UTF_8);
    }
    zip_close(archive);
    zip_source_open(buffer);
    // Seeking to the end makes the position equal to the size, which is needed to allocate the
    // string; the second seek goes back to read from the start.
    zip_source_seek(buffer, 0, SEEK_END);
    std::string bytes(static_cast<std::size_t>(zip_source_tell(buffer)), '\0');
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return bytes;
}

struct ReleaseFixture : Fixture {
    LoopbackServer<> releases;
    // Two useful files in a folder, a name that climbs out with backslashes, a name with a drive
    // letter, and a text file the server doesn't need. It must stay above `digest`, which is
    // computed from it.
    std::string archive = zip_of({{"bin/whisper-server.exe", "new program"},
                                  {"bin/ggml.dll", "library"},
                                  {"..\\..\\escape.dll", "kept inside"},
                                  {"C:evil.dll", "skipped"},
                                  {"bin/readme.txt", "skipped"}});
    std::string digest = to_hex(sha256(archive));

    ReleaseFixture() {
        options.executable_name = "whisper-server.exe";
        // The release host sends every download on to its content host.
        releases.server().Get(
            "/release/whisper-bin-x64.zip", [this](const httplib::Request&, httplib::Response& response) {
                // The port is asked for during the request, when the server has already started.
                // The redirect leads to another host name of the same server.
                response.set_redirect(fmt::format("http://localhost:{}/assets/1?name=x64", releases.port()));
            });
        releases.server().Get("/assets/1", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(archive, "application/zip");
        });
        releases.start();
        options.server_base_url = releases.url("/release/");
        // The first archive is the one for the CPU variant. Its size and digest are those of the
        // generated bytes, so a test can spoil either one alone.
        options.archives[0] = {"whisper-bin-x64.zip", archive.size(), digest};
    }
};

TEST(WhisperManager, UnpacksAVerifiedServerArchiveFlat) {
    ReleaseFixture f;
    // An older program and label are in place, so the test also shows that both are replaced.
    f.data.write("whisper-server/whisper-server.exe", "old program");
    f.data.write("whisper-server/variant.txt", "cuda");
    auto manager = f.make();
    ASSERT_TRUE(manager.install_server(WhisperServerVariant::cpu));
    EXPECT_EQ(f.data.read("whisper-server/whisper-server.exe"), "new program");
    EXPECT_EQ(f.data.read("whisper-server/ggml.dll"), "library");
    // Folders are dropped from the names, so only the last part remains, even where the path
    // climbs upwards.
    EXPECT_EQ(f.data.read("whisper-server/escape.dll"), "kept inside");
    EXPECT_FALSE(path_exists(f.data / "whisper-server/evil.dll"));
    EXPECT_FALSE(path_exists(f.data / "whisper-server/readme.txt"));
    // Two levels above `whisper-server` is the parent of the data directory, which is where the
    // climbing name would have put the file.
    EXPECT_FALSE(path_exists(f.data.path().parent_path() / "escape.dll"));
    EXPECT_EQ(f.data.read("whisper-server/variant.txt"), "cpu");
    EXPECT_EQ(manager.status().server_verified, true);
}

TEST(WhisperManager, KeepsTheWorkingServerWhenTheArchiveFailsItsChecks) {
    // Each round spoils one value only, so the size check and the digest check are tested
    // separately.
    for (const bool wrong_size : {true, false}) {
        ReleaseFixture f;
        if (wrong_size)
            f.options.archives[0].size += 1;
        else
            f.options.archives[0].sha256 = wrong_digest;
        f.install_server("cuda");
        // `install_server` writes a program without a suffix, while this fixture's options look
        // for the `.exe` name, so that file is added here.
        f.data.write("whisper-server/whisper-server.exe", "old program");
        auto manager = f.make();
        EXPECT_TRUE(manager.install_server(WhisperServerVariant::cpu)
                        .error()
                        .starts_with("Server binary integrity check failed"));
        EXPECT_EQ(f.data.read("whisper-server/whisper-server.exe"), "old program");
        // The library is in the archive but not in the old installation, so its absence shows that
        // nothing was unpacked.
        EXPECT_FALSE(path_exists(f.data / "whisper-server/ggml.dll"));
        EXPECT_EQ(manager.status().server_verified, false);
    }
}

TEST(WhisperManager, OnLinuxInstallingLinksTheServerOnThePath) {
    Fixture f;
    f.options.link_server_from_path = true;
    // `PATH` is set to this empty directory alone, so a whisper-server installed on the machine
    // can't be found by accident.
    TempDir bin;
    const char* const path = std::getenv("PATH");
    const std::string saved_path = path ? path : "/usr/bin:/bin";
    ::setenv("PATH", to_text(bin.path()).c_str(), 1);
    auto manager = f.make();
    const auto missing = manager.install_server(WhisperServerVariant::cpu);
    EXPECT_NE(missing.error().find("Install the whisper.cpp server"), std::string::npos);
    // The same call succeeds once the program is there, so the manager has to search `PATH` anew
    // on each installation.
    bin.write("whisper-server", "program");
    const auto linked = manager.install_server(WhisperServerVariant::cpu);
    ::setenv("PATH", saved_path.c_str(), 1);
    ASSERT_TRUE(linked);
    // `read_symlink` gives the link's own target without following it, so this shows a link to the
    // full path and not a copy.
    EXPECT_EQ(std::filesystem::read_symlink(f.data / "whisper-server/whisper-server"),
              bin / "whisper-server");
    EXPECT_EQ(manager.server_variant(), WhisperServerVariant::cpu);
}

// Reads this process's resident memory from Linux's `/proc`. From `VmRSS:   1234 kB` the first six
// characters are cut, and `stol` skips the blanks and stops before the unit, which gives 1234.
// Without such a line the result is 0.
long resident_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return 0;
}

TEST(WhisperManager, StreamsALargeModelInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's own bookkeeping grows with every allocation";
#endif
    constexpr std::size_t total = 500 * mebibyte;
    // One buffer of a mebibyte serves each write. The hub runs in the same process as the client,
    // so holding the whole body here would spoil the measurement.
    const std::string piece(mebibyte, 'm');
    LoopbackServer<> hub;
    hub.server().Get("/models/ggml-small.bin", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream",
                                              [&](std::size_t at, httplib::DataSink& sink) {
                                                  // After 500 pieces the position reaches `total` and
                                                  // the reply ends.
                                                  if (at >= total) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  return sink.write(piece.data(), piece.size());
                                              });
    });
    hub.start();
    TempDir data;
    FakeChildProcesses children;
    HttpClient http;
    SystemClock clock;
    std::atomic<bool> cancel = false;
    WhisperOptions options;
    options.model_base_url = hub.url("/models/");
    WhisperManager manager(data.path(), options, children, http, clock, cancel);

    // Measured after the server and the manager are set up, so only growth during the download
    // counts.
    const long before = resident_kib();
    long highest = before;
    int events = 0;
    ASSERT_TRUE(manager.download_model(WhisperModel::small, [&](std::uint64_t, std::uint64_t) {
        ++events;
        // Memory is sampled only when progress is reported, so the highest value is the highest
        // seen at those moments.
        highest = std::max(highest, resident_kib());
    }));
    EXPECT_EQ(std::filesystem::file_size(data / "whisper-models/ggml-small.bin"), total);
    // With fewer than two reports there would be too few samples for the bound below to mean much.
    EXPECT_GE(events, 2);
    // 50 × 1,024 KiB is 50 MiB, a tenth of the file, so keeping the body in memory would exceed it
    // clearly.
    EXPECT_LT(highest - before, 50 * 1024) << "KiB more while streaming";
    RecordProperty("extra_resident_kib", std::to_string(highest - before));
}

}  // namespace
}  // namespace bw
