#pragma once

#include "services/device_service.h"
#include "sheets/sheet_controller.h"

#include <memory>
#include <QVariantList>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class TunnelController;

// The devices sheet: the account's linked devices (this one marked), the slots used, and unlinking
// this device with the month's remaining unlinks. Unlinking stops a running tunnel: its credential
// belongs to the slot given back. The user stays signed in; the next connection links the device again.
class DevicesSheetController : public SheetController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // [{label, osLine, linkedDate, icon, current}] in the order received.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int maxDevices READ maxDevices NOTIFY changed)
    Q_PROPERTY(int unlinksRemaining READ unlinksRemaining NOTIFY changed)
    Q_PROPERTY(bool showUnlinkSection READ showUnlinkSection NOTIFY changed)
    Q_PROPERTY(bool unlinked READ unlinked NOTIFY changed)
    Q_PROPERTY(bool canUnlink READ canUnlink NOTIFY changed)

public:
    // Whether this device is in the list.
    enum class Presence { unknown, yes, no };

    explicit DevicesSheetController(QObject* parent = nullptr);
    // Null tunnel: the process's TunnelController at each use.
    DevicesSheetController(std::shared_ptr<DeviceService> service, TunnelController* tunnel,
                           QObject* parent = nullptr);
    ~DevicesSheetController() override;

    bool loading() const { return m_loading; }
    QString loadError() const { return m_loadError; }
    bool loaded() const { return m_info.has_value(); }
    QVariantList devices() const;
    int count() const { return m_info ? int(m_info->count) : 0; }
    int maxDevices() const { return m_info ? int(m_info->maxDevices) : 0; }
    int unlinksRemaining() const { return m_info ? int(m_info->unlinksRemaining()) : 0; }
    bool showUnlinkSection() const;
    bool unlinked() const { return m_unlinked; }
    bool canUnlink() const;
    Presence presence() const { return m_presence; }

    // The local calendar date of `linkedAt`: year-MM-DD, the year unpadded.
    static QString linkedDate(qint64 linkedAt);
    // Whether the device holding `secret` is among `devices`.
    static Presence presenceOf(const QList<DeviceInfo>& devices, const std::optional<QString>& secret);

    // The unlink button: asks in a dialog, then unlinks.
    Q_INVOKABLE void askToUnlink();

    QCoro::Task<> load();
    QCoro::Task<> runAskToUnlink();
    QCoro::Task<> unlink();

Q_SIGNALS:
    void changed();

protected:
    void opened() override;

private:
    TunnelController* tunnel() const;

    std::shared_ptr<DeviceService> m_service;
    TunnelController* m_tunnel;
    bool m_loading = true;
    QString m_loadError;
    std::optional<DevicesInfo> m_info;
    Presence m_presence = Presence::unknown;
    QString m_currentId;
    bool m_unlinked = false;
    bool m_asking = false;
};
