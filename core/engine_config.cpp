/*
 * Builds the engine's JSON configuration for one EngineRun. It declares an HTTP inbound on the
 * run's Unix socket and a loopback inbound for the statistics API, plus two transparent inbounds
 * when the run has a tunnel port. Everything leaves through one VLESS outbound tagged "proxy" over
 * TLS. The helpers in the anonymous namespace each build one nested object, and engineConfig
 * assembles them and serialises the result. Per-outbound traffic counting is switched on, and one
 * routing rule ties the api inbound to the api service.
 */
#include "engine_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Splits a PEM block into its lines, each with surrounding whitespace removed, which is the form
// placed in the certificate entry. For example, a three-line PEM with a trailing newline yields
// three strings, because the outer trimmed() drops the final empty line.
QJsonArray pemLines(const QByteArray& pem)
{
    QJsonArray lines;
    for (const QByteArray& line : pem.trimmed().split('\n'))
        lines.append(QString::fromLatin1(line.trimmed()));
    return lines;
}

QJsonObject streamSettings(const EngineRun& run)
{
    // Trust rests on caPem alone: system roots are disabled and insecure mode is off.
    const QJsonObject tls{
        {QStringLiteral("serverName"), run.server.tlsServerName},
        {QStringLiteral("allowInsecure"), false},
        {QStringLiteral("disableSystemRoot"), true},
        {QStringLiteral("certificates"),
         QJsonArray{QJsonObject{{QStringLiteral("usage"), QStringLiteral("verify")},
                                {QStringLiteral("certificate"), pemLines(run.caPem)}}}},
    };
    QJsonObject stream{{QStringLiteral("security"), QStringLiteral("tls")},
                       {QStringLiteral("tlsSettings"), tls}};
    // Any carrier other than exactly "quic" falls through to the HTTP/2 branch.
    if (run.carrier == QLatin1String("quic")) {
        stream.insert(QStringLiteral("network"), QStringLiteral("quic"));
        stream.insert(QStringLiteral("quicSettings"),
                      QJsonObject{{QStringLiteral("security"), QStringLiteral("none")},
                                  {QStringLiteral("key"), QString()},
                                  {QStringLiteral("header"),
                                   QJsonObject{{QStringLiteral("type"), QStringLiteral("none")}}}});
    } else {
        // The h2 server answers only for the host names it lists: the server name is the one.
        stream.insert(QStringLiteral("network"), QStringLiteral("http"));
        stream.insert(QStringLiteral("httpSettings"),
                      QJsonObject{{QStringLiteral("path"), run.server.h2Path},
                                  {QStringLiteral("host"), QJsonArray{run.server.tlsServerName}}});
    }
    // A mark of 0 leaves out sockopt entirely, so only runs with outboundMark set tag the engine's
    // outgoing packets.
    if (run.outboundMark)
        stream.insert(QStringLiteral("sockopt"), QJsonObject{{QStringLiteral("mark"), run.outboundMark}});
    return stream;
}

// Redirected TCP and transparently proxied UDP: each connection or datagram goes on to the address it
// was sent to.
QJsonObject transparentInbound(const EngineRun& run, const QString& network)
{
    const bool udp = network == QLatin1String("udp");
    QJsonObject sockopt{
        {QStringLiteral("tproxy"), udp ? QStringLiteral("tproxy") : QStringLiteral("redirect")}};
    if (udp)
        sockopt.insert(QStringLiteral("mark"), run.outboundMark);
    return QJsonObject{
        {QStringLiteral("tag"), QStringLiteral("tun-") + network},
        {QStringLiteral("listen"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), int(run.tproxyPort)},
        {QStringLiteral("protocol"), QStringLiteral("dokodemo-door")},
        {QStringLiteral("settings"),
         QJsonObject{{QStringLiteral("network"), network}, {QStringLiteral("followRedirect"), true}}},
        {QStringLiteral("streamSettings"), QJsonObject{{QStringLiteral("sockopt"), sockopt}}},
    };
}
} // namespace

QByteArray engineConfig(const EngineRun& run)
{
    QJsonArray inbounds{
        QJsonObject{{QStringLiteral("tag"), QStringLiteral("http-in")},
                    {QStringLiteral("listen"), run.httpSocket()},
                    {QStringLiteral("protocol"), QStringLiteral("http")},
                    {QStringLiteral("settings"), QJsonObject{}}},
        QJsonObject{{QStringLiteral("tag"), QStringLiteral("api")},
                    {QStringLiteral("listen"), QStringLiteral("127.0.0.1")},
                    {QStringLiteral("port"), int(run.apiPort)},
                    {QStringLiteral("protocol"), QStringLiteral("dokodemo-door")},
                    {QStringLiteral("settings"),
                     QJsonObject{{QStringLiteral("address"), QStringLiteral("127.0.0.1")}}}},
    };
    // Both transparent inbounds share tproxyPort, one per network. A run with tproxyPort 0 gets
    // only the HTTP and API inbounds.
    if (run.tproxyPort) {
        inbounds.append(transparentInbound(run, QStringLiteral("tcp")));
        inbounds.append(transparentInbound(run, QStringLiteral("udp")));
    }
    // One user, the run's identity, with VLESS encryption "none"; the stream settings supply TLS.
    const QJsonObject vnext{
        {QStringLiteral("address"), run.server.address},
        {QStringLiteral("port"), int(run.server.port)},
        {QStringLiteral("users"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), run.uuid},
                                {QStringLiteral("encryption"), QStringLiteral("none")}}}},
    };
    const QJsonArray outbounds{
        QJsonObject{{QStringLiteral("tag"), QStringLiteral("proxy")},
                    {QStringLiteral("protocol"), QStringLiteral("vless")},
                    {QStringLiteral("settings"), QJsonObject{{QStringLiteral("vnext"), QJsonArray{vnext}}}},
                    {QStringLiteral("streamSettings"), streamSettings(run)}},
    };
    // The only routing rule sends what arrives on the api inbound to the api service. Anything
    // else takes the single outbound, "proxy".
    const QJsonObject config{
        // Info: a refused identity is reported at that level only.
        {QStringLiteral("log"), QJsonObject{{QStringLiteral("loglevel"), QStringLiteral("info")}}},
        {QStringLiteral("inbounds"), inbounds},
        {QStringLiteral("outbounds"), outbounds},
        {QStringLiteral("stats"), QJsonObject{}},
        // Only the statistics: a handler service would let whoever reaches the API reconfigure us.
        {QStringLiteral("api"),
         QJsonObject{{QStringLiteral("tag"), QStringLiteral("api")},
                     {QStringLiteral("services"), QJsonArray{QStringLiteral("StatsService")}}}},
        {QStringLiteral("policy"),
         QJsonObject{
             {QStringLiteral("system"), QJsonObject{{QStringLiteral("statsOutboundUplink"), true},
                                                    {QStringLiteral("statsOutboundDownlink"), true}}}}},
        {QStringLiteral("routing"),
         QJsonObject{
             {QStringLiteral("rules"),
              QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("field")},
                                     {QStringLiteral("inboundTag"), QJsonArray{QStringLiteral("api")}},
                                     {QStringLiteral("outboundTag"), QStringLiteral("api")}}}}}},
    };
    // Compact JSON, since the whole document is written in one piece to the engine's standard
    // input.
    return QJsonDocument(config).toJson(QJsonDocument::Compact);
}
