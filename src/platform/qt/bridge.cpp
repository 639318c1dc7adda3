/*
 * Builds the script that gives a page its `window.shell`. A call there takes the next id, parks
 * its promise under that id and goes over the web channel to the window's Bridge object; the
 * `answered` signal with the same id settles the promise, with JSON on success and plain error
 * text otherwise. Events take the other way: `delivered` carries a JSON payload to the handlers
 * that the page registered, and one that throws does not keep the rest from running. Listening
 * stays within the page, so the core is not told of it.
 */
#include "platform/qt/bridge.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace bw {
namespace {

// Calls made before the channel is up wait in a queue, so that a page may use `window.shell` at once.
constexpr const char* shell_script = R"js(
(() => {
  const label = LABEL;
  const pending = new Map();
  const listeners = new Map();
  const waiting = [];
  let bridge = null;
  let nextId = 1;

  const call = (method, ...args) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      const send = (target) => target[method](...args, id);
      if (bridge) send(bridge);
      else waiting.push(send);
    });
  const asJson = (value) => JSON.stringify(value === undefined ? null : value);
  const operation = (name, ...args) => () => call("windowOperation", name, JSON.stringify(args)).then(() => undefined);

  new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.bridge;
    bridge.answered.connect((id, ok, text) => {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      if (ok) call.resolve(JSON.parse(text));
      else call.reject(text);
    });
    bridge.delivered.connect((event, payload) => {
      const value = JSON.parse(payload);
      for (const handler of [...(listeners.get(event) ?? [])]) {
        try {
          handler(value);
        } catch (error) {
          console.error(`shell: listener of ${event}: ${error && error.message}`);
        }
      }
    });
    for (const send of waiting.splice(0)) send(bridge);
  });

  const shell = {
    label,
    invoke: (command, args) => call("invoke", String(command), JSON.stringify(args ?? {})),
    listen: (event, handler) => {
      const handlers = listeners.get(event) ?? new Set();
      listeners.set(event, handlers);
      const entry = (payload) => handler(payload);
      handlers.add(entry);
      return Promise.resolve(() => handlers.delete(entry));
    },
    emit: (event, payload) => call("emitEvent", "", String(event), asJson(payload)).then(() => undefined),
    emitTo: (target, event, payload) =>
      call("emitEvent", String(target), String(event), asJson(payload)).then(() => undefined),
    window: Object.freeze({
      show: operation("show"),
      hide: operation("hide"),
      close: operation("close"),
      minimize: operation("minimize"),
      unminimize: operation("unminimize"),
      setFocus: operation("setFocus"),
      setSize: (width, height) => operation("setSize", width, height)(),
      setZoom: (factor) => operation("setZoom", factor)(),
      startDragging: operation("startDragging"),
      startResizeDragging: (direction) => operation("startResizeDragging", direction)(),
      setIgnoreCursorEvents: (ignore) => operation("setIgnoreCursorEvents", ignore)(),
      requestUserAttention: (kind) => operation("requestUserAttention", kind)(),
      onFileDrop: (handler) => shell.listen("shell:file-drop", handler),
    }),
  };
  Object.defineProperty(window, "shell", { value: Object.freeze(shell), enumerable: true });
  // The program's pages open no windows of their own; the shell makes every window.
  Object.defineProperty(window, "open", { value: () => null });
})();
)js";

}  // namespace

// Qt's client has to come first in the result, since the shell script constructs a `QWebChannel`
// as soon as it runs.
QString bridge_script(const QString& label) {
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channel.open(QIODevice::ReadOnly);
    // A JSON document holds an array or an object at its top, so the label travels inside an
    // array, and its quotes and backslashes come out escaped. For the label main the text is
    // ["main"], 8 characters; taking 6 from position 1 leaves "main" with its quotes, a ready
    // JavaScript literal.
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{label}).toJson(QJsonDocument::Compact));
    // The replacement works on the shell script alone, not on Qt's client, and hits every
    // upper-case LABEL in it, so that word must stay reserved for the one placeholder.
    return QString::fromUtf8(channel.readAll()) +
           QString::fromUtf8(shell_script).replace(QStringLiteral("LABEL"), quoted.mid(1, quoted.size() - 2));
}

}  // namespace bw
