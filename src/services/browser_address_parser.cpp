#include "services/browser_address_parser.h"

#include "base/build_settings.h"

#include <QRegularExpression>

namespace {
bool isHttpScheme(const QString& scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// ASCII digits only: a Unicode digit class would let other scripts' digits through.
const QRegularExpression& dottedQuad()
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,3}\\.){3}[0-9]{1,3}$"));
    return re;
}

// At least two dot-separated labels of ASCII letters, digits and hyphens, so "example" alone is
// not an address while "example.com" and "a-b.c" are.
const QRegularExpression& dottedLabels()
{
    static const QRegularExpression re(QStringLiteral("^[a-zA-Z0-9-]+(\\.[a-zA-Z0-9-]+)+$"));
    return re;
}

bool hasWhitespace(const QString& text)
{
    for (const QChar c : text)
        if (c.isSpace())
            return true;
    return false;
}
} // namespace

BrowserAddressParser::BrowserAddressParser()
    : BrowserAddressParser(QUrl(BuildSettings::current().webSearchUrl))
{}

BrowserAddressParser::BrowserAddressParser(const QUrl& searchUrl)
{
    QUrl root;
    root.setScheme(searchUrl.scheme().isEmpty() ? QStringLiteral("https") : searchUrl.scheme());
    root.setAuthority(searchUrl.authority());
    root.setPath(QStringLiteral("/"));
    m_startPage = root;
    m_searchBase = root;
    const QString path = searchUrl.path();
    m_searchBase.setPath(path.isEmpty() || path == QLatin1String("/") ? QStringLiteral("/search") : path);
}

// Words are percent-encoded, then every encoded space becomes "+". Example: "a b&c" gives
// q=a+b%26c.
QUrl BrowserAddressParser::searchUrl(const QString& words) const
{
    QByteArray query = "q=" + QUrl::toPercentEncoding(words);
    query.replace("%20", "+");
    QUrl url = m_searchBase;
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QUrl BrowserAddressParser::parse(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return m_startPage;

    // An authority is required, so text such as "localhost:3000", which parses with "localhost" as
    // its scheme, is not taken as a full address.
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (url.isValid() && isHttpScheme(url.scheme()) && !url.authority().isEmpty())
        return url;

    if (looksLikeAddress(trimmed)) {
        const QUrl withScheme(QStringLiteral("https://") + trimmed, QUrl::TolerantMode);
        if (withScheme.isValid())
            return withScheme;
    }
    return searchUrl(trimmed);
}

// Only the host is judged: the fragment, the query and the path are cut off in that order, then
// the port. Any whitespace rules the text out, so "two words.com" is searched.
bool BrowserAddressParser::looksLikeAddress(const QString& text)
{
    if (hasWhitespace(text))
        return false;
    QString hostPart = text.section(QLatin1Char('#'), 0, 0);
    hostPart = hostPart.section(QLatin1Char('?'), 0, 0);
    hostPart = hostPart.section(QLatin1Char('/'), 0, 0);
    if (hostPart.isEmpty())
        return false;

    const std::optional<QString> host = stripPort(hostPart);
    if (!host || host->isEmpty())
        return false;
    if (*host == QLatin1String("localhost"))
        return true;
    if (dottedQuad().match(*host).hasMatch()) {
        for (const QString& group : host->split(QLatin1Char('.')))
            if (group.toInt() > 255)
                return false;
        return true;
    }
    return dottedLabels().match(*host).hasMatch();
}

// Only the last colon is taken as the port separator. Example: "[::1]:8080" gives "::1",
// "host:443" gives "host", and "host:0", "host:+80" or "host:" give none.
std::optional<QString> BrowserAddressParser::stripPort(const QString& hostPart)
{
    if (hostPart.startsWith(QLatin1Char('['))) {
        const qsizetype close = hostPart.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        return hostPart.mid(1, close - 1);
    }
    const qsizetype colon = hostPart.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return hostPart;
    const QString portText = hostPart.mid(colon + 1);
    bool ok = false;
    const int port = portText.toInt(&ok);
    // toInt() accepts a sign; a port is digits only.
    if (!ok || port < 1 || port > 65535 || !portText.front().isDigit())
        return std::nullopt;
    return hostPart.left(colon);
}
