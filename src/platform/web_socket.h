#pragma once

#include "base/result.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

struct WebSocketError {
    std::string message;
    /// The HTTP status with which the server refused the handshake, when it answered one.
    std::optional<int> handshake_status;
};

/// One open WebSocket connection of text frames. Used from one thread at a time.
class WebSocketSession {
public:
    virtual ~WebSocketSession() = default;

    virtual Result<void, WebSocketError> send_text(std::string_view text) = 0;
    /// The next text frame, waiting at most `patience`. A closed connection is an error.
    virtual Result<std::string, WebSocketError> receive_text(std::chrono::milliseconds patience) = 0;
    virtual void close() = 0;
};

/// Opens WebSocket connections, ws or wss. Blocks the calling task; exit cuts the wait short.
class WebSocket {
public:
    virtual ~WebSocket() = default;

    virtual Result<std::unique_ptr<WebSocketSession>, WebSocketError> connect(
        const std::string& url, std::chrono::milliseconds patience) = 0;
};

namespace qt {
/// On Qt WebSockets. Needs the application object; a session lives on the thread that opened it.
std::shared_ptr<WebSocket> make_web_socket();
}  // namespace qt

}  // namespace bw
