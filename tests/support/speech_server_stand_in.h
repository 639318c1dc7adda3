#pragma once

#include "fakes/fake_child_processes.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace bw {

/// A healthy stand-in for the server, on the highest free port of its range so that a real server started
/// at the same time keeps to the lowest; the ports below it count as taken.
struct HealthyServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    explicit HealthyServer(FakeChildProcesses& children) {
        server.set_keep_alive_timeout(1);
        server.Get("/health",
                   [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
        for (int candidate = 8183; candidate >= 8178 && !port; --candidate)
            if (server.bind_to_port("127.0.0.1", candidate)) port = candidate;
        for (int lower = 8178; lower < port; ++lower)
            children.taken_ports.insert(static_cast<std::uint16_t>(lower));
        if (!port) return;
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HealthyServer() {
        server.stop();
        if (thread.joinable()) thread.join();
    }
};

}  // namespace bw
