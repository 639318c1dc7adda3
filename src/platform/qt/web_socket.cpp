/*
 * Offers blocking WebSocket calls on top of Qt's event-driven socket. Signal handlers store
 * messages, errors and the closing in the session's fields, and each waiting call runs the
 * thread's event loop until those fields or the socket's state tell it enough. Handlers therefore
 * run mainly while a call waits, and a session has to be used on the thread that connected it.
 */
#include "platform/web_socket.h"

#include "base/tasks.h"
#include "platform/qt/qt_text.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <deque>
#include <functional>

namespace bw::qt {
namespace {

using namespace std::chrono_literals;

/// How often a wait looks whether its task was asked to stop.
constexpr auto stop_poll = 50ms;

/// Runs the calling thread's events until `done` holds, `patience` has passed or the task is stopped.
/// Answers whether `done` holds.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    QEventLoop loop;
    QTimer poll;
    // The timer ends each round of the loop, so the condition, the stop request and the deadline
    // are looked at again about every 50 ms; without it a silent socket would block for good.
    QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(static_cast<int>(stop_poll.count()));
    // The condition is tested before the deadline, so a wait whose condition already holds
    // succeeds even with no patience left, and runs no events.
    while (!done()) {
        if (this_task::stop_requested() || std::chrono::steady_clock::now() >= deadline) return false;
        loop.exec();
    }
    return true;
}

/// "Unhandled http status code: 401" is all that Qt tells of a refused handshake.
std::optional<int> handshake_status(const QString& error) {
    static const QRegularExpression status(QStringLiteral("status code: (\\d{3})"));
    const auto match = status.match(error);
    // An error without a status, such as a refused connection, gives nothing, while the message
    // above gives 401.
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt();
}

class QtWebSocketSession final : public WebSocketSession {
public:
    QtWebSocketSession() {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived,
                         [this](const QString& message) { messages_.push_back(message.toStdString()); });
        QObject::connect(&socket_, &QWebSocket::disconnected, [this] { closed_ = true; });
        // The overload has to be picked by its argument, because `error` names both this signal
        // and a getter.
        QObject::connect(&socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         [this](QAbstractSocket::SocketError) {
                             error_ = socket_.errorString();
                             failed_ = true;
                         });
    }
    ~QtWebSocketSession() override { close(); }

    Result<void, WebSocketError> open(const std::string& url, std::chrono::milliseconds patience) {
        // A task's thread has no event dispatcher until an event loop is made on it. Without one the socket
        // connects but never hears that it did, so it would send no handshake.
        if (!QAbstractEventDispatcher::instance()) const QEventLoop make_dispatcher;
        socket_.open(QUrl(QString::fromStdString(url)));
        // A failure ends the wait as well, so a refused handshake is reported at once instead of
        // after the whole patience.
        const bool open = wait_until(
            [this] { return socket_.state() == QAbstractSocket::ConnectedState || failed_; }, patience);
        if (open && !failed_) return {};
        socket_.abort();
        if (!failed_) return std::unexpected(WebSocketError{"the connection timed out", std::nullopt});
        return std::unexpected(WebSocketError{error_.toStdString(), handshake_status(error_)});
    }

    Result<void, WebSocketError> send_text(std::string_view text) override {
        if (closed_ || failed_)
            return std::unexpected(WebSocketError{"the connection is closed", std::nullopt});
        socket_.sendTextMessage(to_qt(text));
        // Sending only queues the message. No events run between calls on a task's thread, so
        // without the flush it could lie there until the next wait.
        socket_.flush();
        return {};
    }

    Result<std::string, WebSocketError> receive_text(std::chrono::milliseconds patience) override {
        wait_until([this] { return !messages_.empty() || closed_ || failed_; }, patience);
        // Messages come before failure and closing, so what arrived ahead of the end is still
        // handed out, one per call and in order; only an empty queue lets the error through.
        if (!messages_.empty()) {
            std::string message = std::move(messages_.front());
            messages_.pop_front();
            return message;
        }
        if (failed_) return std::unexpected(WebSocketError{error_.toStdString(), std::nullopt});
        if (closed_) return std::unexpected(WebSocketError{"the server closed the connection", std::nullopt});
        return std::unexpected(WebSocketError{"no answer in time", std::nullopt});
    }

    void close() override {
        // Makes a second call harmless, such as the destructor's after an explicit close.
        if (socket_.state() == QAbstractSocket::UnconnectedState) return;
        socket_.close();
        // Gives the closing handshake up to a second of events; a stopped task does not wait for
        // it.
        wait_until([this] { return socket_.state() == QAbstractSocket::UnconnectedState; }, 1s);
    }

private:
    QWebSocket socket_;
    std::deque<std::string> messages_;
    QString error_;
    bool closed_ = false;
    bool failed_ = false;
};

class QtWebSocket final : public WebSocket {
public:
    Result<std::unique_ptr<WebSocketSession>, WebSocketError> connect(
        const std::string& url, std::chrono::milliseconds patience) override {
        // Qt's event handling needs the application object, so an early call is refused before a
        // socket is made.
        if (!QCoreApplication::instance())
            return std::unexpected(WebSocketError{"the application has not started", std::nullopt});
        auto session = std::make_unique<QtWebSocketSession>();
        // On failure the session is destroyed here, and the caller gets only the error.
        if (auto opened = session->open(url, patience); !opened)
            return std::unexpected(std::move(opened).error());
        return session;
    }
};

}  // namespace

std::shared_ptr<WebSocket> make_web_socket() {
    return std::make_shared<QtWebSocket>();
}

}  // namespace bw::qt
