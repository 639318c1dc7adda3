// The least a web shell like ours can be: seven windows of empty pages in one profile, one of them on the
// screen, each with a channel object that answers a call at once. The bench measures it beside the
// program, in the same run, as the yardstick for start time and memory. Its profile lives in the folder named
// by its one argument.
#include "answerer.h"

#include <QApplication>
#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <memory>
#include <vector>

namespace {

/// The channel's own script, then `window.shell.invoke` over it, before the page's scripts run.
QWebEngineScript shell_script() {
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channel.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setName(QStringLiteral("shell"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setSourceCode(QString::fromUtf8(channel.readAll()) + QStringLiteral(R"(
        window.shell = {
          ready: new Promise((resolve) =>
            new QWebChannel(qt.webChannelTransport, (channel) => resolve(channel.objects.answerer))),
          invoke(command) {
            return this.ready.then((answerer) =>
              new Promise((resolve) => answerer.invoke(command, (text) => resolve(JSON.parse(text)))));
          },
        };)"));
    return script;
}

}  // namespace

int main(int argc, char** argv) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The flags that the program gives the engine, so that only what we add on top is compared.
    flags += " --disable-background-timer-throttling --process-per-site";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    if (argc != 2) return 2;

    auto* const profile = new QWebEngineProfile(QStringLiteral("bare-shell"));
    const QString folder = QString::fromLocal8Bit(argv[1]);
    profile->setPersistentStoragePath(folder);
    profile->setCachePath(folder + QStringLiteral("/cache"));
    profile->scripts()->insert(shell_script());

    Answerer answerer;
    std::vector<std::unique_ptr<QWebEngineView>> windows;
    for (int index = 0; index < 7; ++index) {
        auto view = std::make_unique<QWebEngineView>();
        auto* const page = new QWebEnginePage(profile, view.get());
        auto* const channel = new QWebChannel(page);
        channel->registerObject(QStringLiteral("answerer"), &answerer);
        page->setWebChannel(channel);
        view->setPage(page);
        view->setHtml(QStringLiteral("<!doctype html><title>bare %1</title>").arg(index));
        view->resize(400, 300);
        // Like the program's own: one window on the screen, the others made and waiting.
        if (index == 0) view->show();
        windows.push_back(std::move(view));
    }
    const int code = QApplication::exec();
    windows.clear();  // pages go before their profile
    delete profile;
    return code;
}
