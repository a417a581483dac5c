/*
 * Acts as the desktop notification service over D-Bus. Methods exported as slots answer the calls
 * clients make and record them in `shown` and `closed`. invokeAction() emits the signal a clicked
 * action would produce. registerOnBus() must succeed before clients can reach the object.
 */
#include "support/notification_server.h"

#include <QDBusMessage>

namespace {
// The service name and object path of the freedesktop notification specification, which clients
// address.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

FakeNotificationServer::FakeNotificationServer(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{}

FakeNotificationServer::~FakeNotificationServer()
{
    if (m_registered) {
        m_bus.unregisterService(kService);
        m_bus.unregisterObject(kPath);
    }
}

bool FakeNotificationServer::registerOnBus()
{
    // The `&&` asks for the well-known name only after the object is exported, so the name never
    // points at nothing.
    m_registered =
        m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) && m_bus.registerService(kService);
    return m_registered;
}

bool FakeNotificationServer::invokeAction(uint id, const QString& action)
{
    // The interface name equals the service name, as in the specification; clients match the
    // signal on it.
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal.setArguments({id, action});
    return m_bus.send(signal);
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& icon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int timeout)
{
    Q_UNUSED(icon)
    Q_UNUSED(timeout)
    const uint id = replacesId ? replacesId : ++nextId;
    // Replacements are appended too, so `shown` holds every call in order.
    shown.append({id, replacesId, appName, summary, body, actions, hints});
    return id;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    closed.append(id);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body")};
}
