/*
 * Converts a host to ACE form, decodes each label back to Unicode, and shows the whole ACE host if
 * any label mixes scripts outside the allowed Latin-with-CJK groups. text() rebuilds the address
 * around that host, leaving IP-literal and empty hosts to QUrl's own string.
 */
#include "services/address_display.h"

#include <algorithm>
#include <QSet>
#include <QStringList>

namespace AddressDisplay {
namespace {
// The scripts of a label's letters; characters common to all scripts (digits, hyphens) and marks
// that take the script of their letter do not count.
QSet<QChar::Script> scriptsOf(const QString& label)
{
    QSet<QChar::Script> scripts;
    for (const char32_t c : label.toUcs4()) {
        const QChar::Script script = QChar::script(c);
        if (script != QChar::Script_Common && script != QChar::Script_Inherited)
            scripts.insert(script);
    }
    return scripts;
}

bool keepsToOneScript(const QString& label)
{
    const QSet<QChar::Script> scripts = scriptsOf(label);
    // A label of one script, or with no scripted letters at all, such as "123-45", is shown as it
    // is.
    if (scripts.size() <= 1)
        return true;
    // Written Japanese, Chinese and Korean mix these with each other and with Latin.
    static const QList<QSet<QChar::Script>> allowed = {
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana},
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Bopomofo},
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hangul},
    };
    // Passes when the label's scripts all fall inside one group: Han with Hiragana fits the first,
    // while Hangul with Katakana fits none.
    return std::any_of(allowed.cbegin(), allowed.cend(),
                       [&](const QSet<QChar::Script>& set) { return set.contains(scripts); });
}
} // namespace

QString host(const QString& host)
{
    const QString ace = QString::fromLatin1(QUrl::toAce(host));
    // An empty ACE result means the host could not be converted, so the input is shown unchanged.
    if (ace.isEmpty())
        return host;
    QStringList shown;
    for (const QString& label : ace.split(QLatin1Char('.'))) {
        // IgnoreIDNWhitelist decodes every label whatever its top-level domain, leaving the
        // decision to the script check.
        const QString unicode = QUrl::fromAce(label.toLatin1(), QUrl::IgnoreIDNWhitelist);
        if (!keepsToOneScript(unicode))
            return ace;
        shown << unicode;
    }
    return shown.join(QLatin1Char('.'));
}

QString text(const QUrl& url)
{
    const QString rawHost = url.host(QUrl::FullyEncoded);
    // Bracketed IPv6 literals and hosts containing colons are not rebuilt.
    if (rawHost.isEmpty() || rawHost.startsWith(QLatin1Char('[')) || url.host().contains(QLatin1Char(':')))
        return url.toString();
    QString out = url.scheme().isEmpty() ? QString() : url.scheme() + QLatin1Char(':');
    out += QLatin1String("//");
    if (!url.userName().isEmpty())
        out += url.userName() + QLatin1Char('@');
    out += host(rawHost);
    if (url.port() >= 0)
        out += QLatin1Char(':') + QString::number(url.port());
    return out + url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}
} // namespace AddressDisplay
