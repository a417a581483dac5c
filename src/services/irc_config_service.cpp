/*
 * Fetches the AI server's status with a bearer token and turns its `irc` object into an IrcConfig.
 * fetchConfig maps a 401 reply to AiStatusException("unauthorized") and hands any other reply body
 * to parseStatusResponse. That function refuses any status other than "ready" and fills the host,
 * port, channel and nickname, each from the reply or a default. A missing nickname comes from
 * nickFromToken, which reads the token's second dot-separated part as base64url JSON. Any step
 * that fails there gives fallbackNickname rather than an error.
 */
#include "services/irc_config_service.h"

#include "services/ai_status_exception.h"
#include "services/jwt_claims.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace {
using Json::member;

// Only an undefined result from member gives the fallback.
QString textOr(const QJsonObject& object, const QString& name, const QString& fallback)
{
    const QJsonValue v = member(object, name, QJsonValue::String, "a text");
    return v.isUndefined() ? fallback : v.toString();
}
} // namespace

IrcConfigService::IrcConfigService(HTTPClient client)
    : m_client(std::move(client))
{}

QCoro::Task<IrcConfig> IrcConfigService::fetchConfig(QString token)
{
    HttpHeaders headers;
    headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    const ApiResponse reply = co_await m_client.get(statusPath, headers);
    // Only 401 is singled out; every other status goes on to the body parse.
    if (reply.statusCode == 401)
        throw AiStatusException(QStringLiteral("unauthorized"));
    co_return parseStatusResponse(Json::parseObject(reply.body), token);
}

IrcConfig IrcConfigService::parseStatusResponse(const QJsonObject& reply, const QString& token)
{
    // A reply without a status reads as "error" and is thrown like any other status that is not
    // "ready".
    const QString status = textOr(reply, QStringLiteral("status"), QStringLiteral("error"));
    if (status != QLatin1String("ready"))
        throw AiStatusException(status);

    // When member returns undefined, toObject gives an empty object, so every field then takes its
    // default.
    const QJsonValue ircValue = member(reply, QStringLiteral("irc"), QJsonValue::Object, "an object");
    const QJsonObject irc = ircValue.toObject();

    IrcConfig config;
    config.host = textOr(irc, QStringLiteral("host"), QString());
    const QJsonValue port = member(irc, QStringLiteral("port"), QJsonValue::Double, "a number");
    // When the port is absent, config.port keeps IrcConfig's default of 6697.
    if (!port.isUndefined()) {
        const double value = port.toDouble();
        // Truncated toward zero; a value no port can have is left for the connection to refuse.
        config.port = value >= -2147483648.0 && value <= 2147483647.0 ? int(value) : -1;
    }
    config.channel = textOr(irc, QStringLiteral("channel"), defaultChannel);
    const QString nickname = textOr(irc, QStringLiteral("nickname"), QString());
    // An empty nickname, whether given or absent, is replaced by the one from the token.
    config.nickname = nickname.isEmpty() ? nickFromToken(token) : nickname;
    return config;
}

QString IrcConfigService::nickFromToken(const QString& token)
{
    // Only the second part is read; a token without a dot gives the fallback.
    const QStringList pieces = token.split(QLatin1Char('.'));
    if (pieces.size() < 2)
        return fallbackNickname;
    QByteArray payload = pieces.at(1).toLatin1();
    // toLatin1 writes "?" for characters outside Latin-1, so a difference in size or any "?" sends
    // the token to the fallback.
    if (pieces.at(1).size() != payload.size() || payload.contains('?'))
        return fallbackNickname;
    // Padded to a multiple of 4 for the strict decode below, so 10 characters get two "=".
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding |
                                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return fallbackNickname;
    // A stateless decode followed by the hasError check rejects bytes that are not valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString json = utf8.decode(decoded.decoded);
    if (utf8.hasError())
        return fallbackNickname;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject())
        return fallbackNickname;
    const QJsonObject claims = doc.object();

    // email is preferred, and a null or absent email falls back to sub. A claim of another type,
    // such as a number or an object, gives the fallback rather than being converted. With neither
    // claim present the source stays empty and the fallback follows.
    QJsonValue claim = claims.value(QStringLiteral("email"));
    if (claim.isUndefined() || claim.isNull())
        claim = claims.value(QStringLiteral("sub"));
    QString source;
    if (claim.isString())
        source = claim.toString();
    else if (!claim.isUndefined() && !claim.isNull())
        return fallbackNickname;

    // Takes the part before the first "@", or the whole value when there is none. "a.b@x" gives
    // "a.b", which becomes "a_b" after the character pass.
    QString nick =
        source.left(source.indexOf(QLatin1Char('@')) >= 0 ? source.indexOf(QLatin1Char('@')) : source.size());
    for (QChar& c : nick) {
        const char16_t u = c.unicode();
        const bool allowed =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!allowed)
            c = QLatin1Char('_');
    }
    if (nick.isEmpty())
        return fallbackNickname;
    // Cut to maxNicknameLength UTF-16 units. After the pass every unit is ASCII, so this is at
    // most 16 characters.
    return nick.left(maxNicknameLength);
}
