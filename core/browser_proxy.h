#pragma once

#include "channel_server.h"
#include "engine_settings.h"
#include "same_user_front.h"

#include <QCborMap>
#include <QObject>

// The browser's HTTP proxy: the engine's HTTP inbound (credential, server list and carrier of the
// last start), reached through a loopback port that refuses other users. The port stays while the
// engine is restarted or the credential renewed, so the web view never has to be told twice.
class BrowserProxy : public QObject {
    Q_OBJECT
public:
    explicit BrowserProxy(const EngineSettings& settings, QObject* parent = nullptr);
    ~BrowserProxy() override;

    // Answers the port once a probe through the engine succeeded, or the failure's code.
    void start(const QCborMap& args, const Responder& reply);
    void stop();
    EngineSession* session() const { return m_session; }

private:
    void onSessionChanged();
    void answer(const EngineFailure& failure);

    EngineSettings m_settings;
    SameUserFront m_front;
    EngineSession* m_session = nullptr;
    QString m_key; // what the running session was started with (credential, list, carrier)
    QList<Responder> m_pending;
};
