/*
 * Defines the logging categories and the helpers that turn secret, personal or outside values into
 * text a log line may carry. The helpers are free functions with no shared state, so they can be
 * called in any order and from any thread that owns its arguments. Each one reduces its input to a
 * length, an escape form, a masked form or a short prefix, and returns the input unchanged only
 * when there is nothing to hide or escape.
 */
#include "base/logging.h"

#include <algorithm>
#include <QRegularExpression>
#include <QUrl>

// Without a third argument a category lets debug messages and above through; the quoted name is
// what QT_LOGGING_RULES matches.
Q_LOGGING_CATEGORY(lcApi, "ApiClient")
Q_LOGGING_CATEGORY(lcAuth, "AuthService")
Q_LOGGING_CATEGORY(lcDynamicConfig, "UserDynamicConfigService")
Q_LOGGING_CATEGORY(lcServerGroups, "ServerGroupsService")
Q_LOGGING_CATEGORY(lcCredential, "VpnCredentialService")
// Its debug lines come with every poll of the tunnel: off unless QT_LOGGING_RULES turns them on
// ("VpnPlatform.debug=true"); what changes is logged at info.
Q_LOGGING_CATEGORY(lcVpnPlatform, "VpnPlatform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHome, "VpnHomePage")
Q_LOGGING_CATEGORY(lcSessionNotif, "VpnSessionNotificationService")
Q_LOGGING_CATEGORY(lcRenew, "VpnSessionRenewPage")
Q_LOGGING_CATEGORY(lcBrowser, "BrowserPage")
Q_LOGGING_CATEGORY(lcBrowserProxy, "BrowserProxyPlatform")
Q_LOGGING_CATEGORY(lcAi, "AiService")
Q_LOGGING_CATEGORY(lcAiModel, "AiModelService")
Q_LOGGING_CATEGORY(lcIrc, "IrcService")
Q_LOGGING_CATEGORY(lcChat, "ChatPage")
Q_LOGGING_CATEGORY(lcSkills, "SkillsService")
Q_LOGGING_CATEGORY(lcDebug, "Zembrio")
Q_LOGGING_CATEGORY(lcNativeChannel, "NativeChannel")

namespace Log {
// A null string is told apart from an empty one: null gives "NULL", while empty gives
// "set(len=0)".
QString secret(const QString& value)
{
    return value.isNull() ? QStringLiteral("NULL") : QStringLiteral("set(len=%1)").arg(value.size());
}

QString secret(const QByteArray& value)
{
    return value.isNull() ? QStringLiteral("NULL") : QStringLiteral("set(len=%1)").arg(value.size());
}

QString escaped(const QString& text)
{
    // Flags C0 controls (below 0x20), DEL, C1 controls (0x80 to 0x9f), and U+2028 and U+2029,
    // which Unicode defines as line and paragraph separators.
    const auto needsEscape = [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029;
    };
    // When no character needs escaping, the input is returned as it is and no new string is built.
    if (std::none_of(text.begin(), text.end(), needsEscape))
        return text;
    QString out;
    // The 16 spare characters leave room for a few escapes before the string must grow.
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (!needsEscape(c)) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c.unicode() < 0x100
                       ? QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0'))
                       : QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString maskedEmail(const QString& email)
{
    const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return QStringLiteral("***");
    // Keeps one character, or two when the first is a high surrogate, so a character outside the
    // BMP is not split. The `at > 1` test keeps the second unit from being the "@". An address
    // that starts with "@" keeps nothing: "@b.org" gives "***@b.org".
    const QString first = at > 0 ? email.left(email.at(0).isHighSurrogate() && at > 1 ? 2 : 1) : QString();
    return first + QStringLiteral("***") + email.mid(at);
}

QString maskedNickname(const QString& nickname)
{
    if (nickname.isEmpty())
        return QStringLiteral("***");
    // Uses the same surrogate rule as maskedEmail, so "jo" gives "j***".
    return nickname.left(nickname.at(0).isHighSurrogate() && nickname.size() > 1 ? 2 : 1) +
           QStringLiteral("***");
}

QString withNicknameMasked(const QString& text, const QString& nickname)
{
    // The regular expression is built only when the nickname appears somewhere in the text, in any
    // letter case.
    if (nickname.isEmpty() || !text.contains(nickname, Qt::CaseInsensitive))
        return text;
    // Characters IRC allows in a nickname: a match inside a longer word ("JOIN" for "jo") is not it.
    const QString word = QStringLiteral(R"([\p{L}\p{N}_\-\[\]\\`^{|}])");
    // The lookbehind and lookahead reject a match that touches a nickname character on either
    // side. The nickname is escaped, so "[" or "|" in it match literally. For the nickname "jo",
    // "JOIN jo" gives "JOIN j***".
    const QRegularExpression whole(
        QStringLiteral("(?<!%1)%2(?!%1)").arg(word, QRegularExpression::escape(nickname)),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    return out.replace(whole, maskedNickname(nickname));
}

QString linkForLog(const QUrl& link)
{
    constexpr qsizetype segmentLimit = 40;
    // The host is shown when there is one; the first path segment is used only when the host is
    // empty.
    QString first = link.host(QUrl::FullyEncoded);
    const bool withAuthority =
        !first.isEmpty() || link.toString().startsWith(link.scheme() + QLatin1String("://"));
    if (first.isEmpty()) {
        const QStringList segments =
            link.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        first = segments.value(0);
    }
    // A part longer than 40 characters is cut to 40 and followed by "...".
    if (first.size() > segmentLimit)
        first = first.left(segmentLimit) + QStringLiteral("...");
    return link.scheme() + (withAuthority ? QStringLiteral("://") : QStringLiteral(":")) + first;
}
} // namespace Log
