#pragma once

#include "pages/page_controller.h"

#include <chrono>
#include <memory>
#include <optional>
#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>

class Clock;
class TunnelController;

// The renewal screen opened from an expiry warning: reconnects with a fresh credential through the
// process's TunnelController, which schedules the new warnings once connected again.
class VpnSessionRenewPageController : public PageController, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(RenewState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorDetail READ errorDetail NOTIFY stateChanged)
    Q_PROPERTY(bool hasExpiry READ hasExpiry NOTIFY stateChanged)

public:
    enum RenewState { Loading, Success, Error };
    Q_ENUM(RenewState)

    explicit VpnSessionRenewPageController(QObject* parent = nullptr);
    // Null `tunnel` and `clock`: the process's own.
    VpnSessionRenewPageController(TunnelController* tunnel, const Clock* clock, QObject* parent = nullptr);
    ~VpnSessionRenewPageController() override;

    void classBegin() override {}
    void componentComplete() override { renew(); }

    // "< 1m" below a minute (also when negative); else "{h}h {m}m", "{m}m" or "{h}h".
    static QString formatRemaining(std::chrono::milliseconds remaining);

    RenewState state() const { return m_state; }
    QString errorDetail() const { return m_errorDetail; }
    bool hasExpiry() const { return m_expiresAt.has_value(); }
    std::optional<QDateTime> expiresAt() const { return m_expiresAt; }
    // The time left until the new expiry, formatted; empty when it is not known.
    Q_INVOKABLE QString remainingText() const;

    // Starts a renewal (the retry button); ignored while one runs.
    Q_INVOKABLE void renew();
    Q_INVOKABLE void close();
    QCoro::Task<> runRenewal();

Q_SIGNALS:
    void stateChanged();
    // The check mark's entrance.
    void succeeded();

private:
    void setState(RenewState state, const QString& detail = {});

    QPointer<TunnelController> m_tunnel;
    const Clock* m_clock;
    RenewState m_state = Loading;
    QString m_errorDetail;
    std::optional<QDateTime> m_expiresAt;
    bool m_running = false;
};
