/*
 * Runs the browser's HTTP proxy as one engine session behind a same-user loopback front. start
 * checks the credential and server list, then compares a SHA-256 digest of credential, carrier and
 * list with the running session's. On a match it answers the port at once, or queues the reply
 * while the session is still settling. Otherwise it replaces the session and queues the reply.
 * onSessionChanged opens the front once the session is Up and answers every queued reply through
 * answer. stop answers queued replies with proxy_stopped and drops both the front and the session.
 */
#include "browser_proxy.h"

#include "core_log.h"

#include <QCryptographicHash>

// The front asks for the socket on each call, so after a restart it reaches whichever session
// m_session holds at that moment.
BrowserProxy::BrowserProxy(const EngineSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_front([this] { return m_session ? m_session->httpSocket() : QString(); })
{}

BrowserProxy::~BrowserProxy()
{
    delete m_session;
}

void BrowserProxy::start(const QCborMap& args, const Responder& reply)
{
    const QString uuid = uuidFromHex(args.value(QLatin1String("uuidHex")).toString());
    if (uuid.isEmpty())
        return reply.error(QStringLiteral("invalid_credential"),
                           QStringLiteral("uuidHex must be 32 hex digits"));
    const QString groups = args.value(QLatin1String("serverGroups")).toString();
    QString problem;
    const auto list = ServerList::parse(groups, &problem);
    if (!list)
        return reply.error(QStringLiteral("invalid_request"), problem);
    const QString carrier = normalisedCarrier(args.value(QLatin1String("vlessCarrier")).toString());
    // Only a digest of the credential is kept to compare the next start with.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash((uuid + QLatin1Char('\n') + carrier + QLatin1Char('\n') + groups).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex());

    // Reuse needs the same digest and a listening front. A session that settled without coming up
    // falls through, and a fresh session is started.
    if (m_session && key == m_key && m_front.isListening()) {
        if (m_session->isUp())
            return reply.result(qint64(m_front.port()));
        if (!m_session->isSettled()) {
            m_pending.append(reply);
            return;
        }
    }

    QList<EngineSession::Route> routes;
    for (const VlessServer& server : list->serversFor(carrier))
        routes.append({server, uuid});
    coreLog(QStringLiteral("browser proxy starting: %1 servers for carrier %2, credential len=%3")
                .arg(routes.size())
                .arg(carrier)
                .arg(uuid.size()));
    // The old session is disconnected first, so its last state change cannot reach
    // onSessionChanged and answer the new session's pending replies.
    if (m_session) {
        m_session->disconnect(this);
        m_session->stop();
        m_session->deleteLater();
    }
    m_key = key;
    m_session =
        new EngineSession(m_settings.forSession(QStringLiteral("browser"), true), routes, carrier, this);
    connect(m_session, &EngineSession::stateChanged, this, &BrowserProxy::onSessionChanged);
    // This reply is answered in answer once the new session reaches Up or Failed.
    m_pending.append(reply);
    m_session->start();
}

void BrowserProxy::onSessionChanged()
{
    if (!m_session)
        return;
    if (m_session->state() == EngineSession::State::Up) {
        QString error;
        // listen returns 0 on failure. Every queued reply then gets proxy_start_failed with
        // listen's message.
        if (m_front.listen(&error) == 0)
            return answer({QStringLiteral("proxy_start_failed"), error});
        coreLog(QStringLiteral("browser proxy on 127.0.0.1:%1").arg(m_front.port()));
        answer({});
    } else if (m_session->state() == EngineSession::State::Failed) {
        const EngineFailure failure = m_session->failure();
        answer(failure);
    }
}

void BrowserProxy::answer(const EngineFailure& failure)
{
    // m_pending is emptied before any answer is sent, so each queued responder is answered exactly
    // once.
    const QList<Responder> pending = std::exchange(m_pending, {});
    for (const Responder& reply : pending) {
        if (failure.isEmpty())
            reply.result(qint64(m_front.port()));
        else
            reply.error(failure.code, failure.message);
    }
}

// Queued replies are answered before the front closes. Clearing m_key makes the next start always
// build a new session.
void BrowserProxy::stop()
{
    answer({QStringLiteral("proxy_stopped"), QStringLiteral("the proxy was stopped")});
    m_front.close();
    if (m_session) {
        m_session->disconnect(this);
        m_session->stop();
        m_session->deleteLater();
        m_session = nullptr;
    }
    m_key.clear();
    coreLog(QStringLiteral("browser proxy stopped"));
}
