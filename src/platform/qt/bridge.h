#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace bw {

/// The event that carries files dropped onto a window to its page.
inline const QString file_drop_event = QStringLiteral("shell:file-drop");

/// The object that a page reaches through the web channel, one for each window. The page-side half is the
/// script that `bridge_script` gives; together they make `window.shell`.
class Bridge : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        std::function<void(Bridge&, int id, const QString& command, const QString& arguments)> invoke;
        std::function<void(const QString& target, const QString& event, const QString& payload)> send;
        std::function<void(Bridge&, int id, const QString& operation, const QString& arguments)> window;
    };

    Bridge(QString label, Handlers handlers, QObject* parent)
        : QObject(parent), label_(std::move(label)), handlers_(std::move(handlers)) {}

    [[nodiscard]] const QString& label() const { return label_; }

    Q_INVOKABLE void invoke(const QString& command, const QString& arguments, int id) {
        handlers_.invoke(*this, id, command, arguments);
    }
    /// An empty target reaches every window.
    Q_INVOKABLE void emitEvent(const QString& target, const QString& event, const QString& payload, int id) {
        // The shell's own events come only from the shell.
        if (event.startsWith(QLatin1String("shell:")))
            return emit answered(id, false, QStringLiteral("events named shell:… come from the shell alone"));
        handlers_.send(target, event, payload);
        emit answered(id, true, QStringLiteral("null"));
    }
    Q_INVOKABLE void windowOperation(const QString& operation, const QString& arguments, int id) {
        handlers_.window(*this, id, operation, arguments);
    }

signals:
    /// `text` is the JSON answer, or the error text when `ok` is false.
    void answered(int id, bool ok, const QString& text);
    void delivered(const QString& event, const QString& payload);

private:
    QString label_;
    Handlers handlers_;
};

/// What runs in a page before its own scripts: the web channel's client and `window.shell` over it.
QString bridge_script(const QString& label);

}  // namespace bw
