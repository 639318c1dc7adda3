/*
 * Keeps the web views on a single origin whose content comes out of memory. `is_own` is the shared
 * test: the scheme handler, the request guard and the page's navigation check all rely on it, and
 * `own_url` builds addresses that pass it. The scheme has to be registered before the application
 * object exists; after that comes the profile, which carries the handler and the guard, and then
 * the pages made on it.
 */
#include "platform/qt/own_origin.h"

#include "base/log.h"
#include "platform/qt/web_assets.h"

#include <QBuffer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace bw {
namespace {

const QByteArray scheme = QByteArrayLiteral("brindlewharf");
const QString host = QStringLiteral("app");

/// Serves the front end from memory, to our own pages only.
class AssetHandler final : public QWebEngineUrlSchemeHandler {
public:
    explicit AssetHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent), server_(web_assets()) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        // The initiator is empty when no page caused the request, as when the program itself loads
        // a window's page, so empty has to pass.
        const QUrl initiator = job->initiator();
        if (job->requestMethod() != "GET" || !is_own(job->requestUrl()) ||
            (!initiator.isEmpty() && !is_own(initiator)))
            return job->fail(QWebEngineUrlRequestJob::RequestDenied);
        // The path stays percent-encoded, a space being "%20", and carries neither query nor
        // fragment.
        const auto path = job->requestUrl().path(QUrl::FullyEncoded).toStdString();
        auto response = server_.serve(path);
        if (!response) {
            log::warn("[assets] {}", response.error());
            return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        }
        // The engine reads the body after this method has returned. As a child of the job, the
        // buffer lives just as long as it is needed.
        auto* const body = new QBuffer(job);
        body->setData(QByteArray::fromStdString(response->body));
        job->reply(QByteArray::fromStdString(response->mime_type), body);
    }

private:
    AssetServer server_;
};

/// Nothing leaves the program's own origin: no remote page, no local file.
class RequestGuard final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        // These schemes hold content that is in the address itself or that a page has made, so
        // loading them contacts no other host.
        const bool inline_data =
            url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String("blob");
        if (!is_own(url) && !inline_data) {
            // Logging the scheme alone keeps the rest of the address out of the log.
            log::warn("[webview] Refused a request outside the program: {}", url.scheme().toStdString());
            info.block(true);
        }
    }
};

/// A page that stays on the program's own origin and opens no windows.
class Page final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Stricter than the request guard: data and blob addresses may be loaded but not navigated to,
    // and frames inside a page are held to the same rule.
    bool acceptNavigationRequest(const QUrl& url, NavigationType /*type*/, bool /*main_frame*/) override {
        if (is_own(url)) return true;
        log::warn("[webview] Refused to navigate away from the program");
        return false;
    }
    // With no page to put it in, a new window asked for by a script or link does not open.
    QWebEnginePage* createWindow(WebWindowType /*type*/) override { return nullptr; }
};

}  // namespace

void register_own_scheme() {
    QWebEngineUrlScheme own(scheme);
    // Host syntax gives addresses a host but no port or user, which is why the port below must be
    // unspecified.
    own.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    own.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    // Without this the engine offers the pages no microphone.
    own.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(own);
}

// QUrl keeps scheme and host in lower case, so plain comparison is enough. The path plays no part:
// a page that does not exist still counts as own.
bool is_own(const QUrl& url) {
    return url.scheme().toUtf8() == scheme && url.host() == host;
}

QUrl own_url(const QString& page) {
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setHost(host);
    // The fragment is set apart because `setPath` would encode its "#" as part of the path.
    // "index.html#chat-overlay" gives the path "/index.html" and the fragment "chat-overlay";
    // without a "#" the index is -1, and `left(-1)` is the whole text.
    const auto hash = page.indexOf(QLatin1Char('#'));
    url.setPath(QLatin1Char('/') + page.left(hash));
    if (hash >= 0) url.setFragment(page.mid(hash + 1));
    return url;
}

QWebEngineProfile* make_own_profile(const QString& storage_folder) {
    // A named profile stores its data on disk, where an unnamed one would keep it in memory. It
    // has no parent, so the caller owns it and must delete its pages first.
    auto* const profile = new QWebEngineProfile(QStringLiteral("com.corvenmoor.ai"));
    profile->setPersistentStoragePath(storage_folder);
    profile->setCachePath(storage_folder + QStringLiteral("/cache"));
    // The profile does not take ownership of the handler or the guard; making it their parent ties
    // their lifetimes to its own.
    profile->installUrlSchemeHandler(scheme, new AssetHandler(profile));
    profile->setUrlRequestInterceptor(new RequestGuard(profile));
    // A file that one of our pages made (an exported configuration) goes to the downloads folder;
    // downloads from anywhere else are refused.
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest* download) {
                         const auto url = download->url();
                         if (url.scheme() == QLatin1String("blob") &&
                             QUrl(url.path()).scheme() == QString::fromLatin1(scheme))
                             download->accept();
                         else
                             download->cancel();
                     });
    return profile;
}

QWebEnginePage* make_own_page(QWebEngineProfile* profile, QObject* parent) {
    return new Page(profile, parent);
}

}  // namespace bw
