#pragma once

class QObject;
class QString;
class QUrl;
class QWebEnginePage;
class QWebEngineProfile;

/// The program's own origin, brindlewharf://app: where its pages come from, and all that they may reach.
namespace bw {

/// Call before the application object exists.
void register_own_scheme();

bool is_own(const QUrl& url);

/// The address of a page of the front end, such as "index.html" or "index.html#chat-overlay".
QUrl own_url(const QString& page);

/// A profile that keeps its storage in `storage_folder`, serves the front end from memory, and refuses
/// every request outside the program's origin.
QWebEngineProfile* make_own_profile(const QString& storage_folder);

/// A page of `profile` that stays on the program's origin and opens no windows.
QWebEnginePage* make_own_page(QWebEngineProfile* profile, QObject* parent);

}  // namespace bw
