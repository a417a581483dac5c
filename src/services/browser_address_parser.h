#pragma once

#include <optional>
#include <QString>
#include <QUrl>

// Turns what the user typed into the browser's address bar into the URL to load: a complete web
// address stays as it is, something that looks like a host name gets "https://" in front, and
// anything else becomes a web search. Stateless; copies are cheap.
class BrowserAddressParser {
public:
    // The search service from the build settings.
    BrowserAddressParser();
    // `searchUrl`: the search service's address; its scheme, host and port name the search host and
    // its path the search path ("/search" when it has none). Any query it carries is ignored.
    explicit BrowserAddressParser(const QUrl& searchUrl);

    // The root of the search host: where the browser starts and every new tab opens.
    QUrl startPage() const { return m_startPage; }
    // Never fails: every text yields a URL.
    QUrl parse(const QString& text) const;
    // The search for `words`, the query form-encoded (a space becomes "+").
    QUrl searchUrl(const QString& words) const;

    // Whether a text without scheme reads as a host name, with optional port, path, query or fragment.
    static bool looksLikeAddress(const QString& text);
    // The host of a host part without its port: the text between brackets, or the text before a
    // valid port (1 to 65535). None when the bracket is unclosed or the port is not valid.
    static std::optional<QString> stripPort(const QString& hostPart);

private:
    QUrl m_startPage;
    QUrl m_searchBase;
};
