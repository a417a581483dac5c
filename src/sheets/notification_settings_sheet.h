#pragma once

#include "services/push_notification_service.h"

#include <functional>
#include <memory>
#include <optional>
#include <QObject>
#include <QQmlEngine>

class PreferenceStore;

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

// Where the notification sheet gets its collaborators; tests pass their own.
struct NotificationSettingsDependencies {
    // The push service, made on first use.
    std::function<std::shared_ptr<PushNotificationService>()> push;
    // The device secret as sent in "X-Device-Auth"; empty when there is none.
    std::function<QString()> deviceSecret;
    // Where the chat notifications' text switch is kept; null: the process's preference store.
    PreferenceStore* preferences = nullptr;

    static NotificationSettingsDependencies standard();
};

// The notification settings sheet: the user's push switch and the system permission.
class NotificationSettingsSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasSettings READ hasSettings NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    // Catalogue ids of the rows' texts.
    Q_PROPERTY(QString pushSubtitle READ pushSubtitle NOTIFY changed)
    Q_PROPERTY(QString permissionSubtitle READ permissionSubtitle NOTIFY changed)
    Q_PROPERTY(QString permissionLabel READ permissionLabel NOTIFY changed)
    Q_PROPERTY(bool permissionAllowed READ permissionAllowed NOTIFY changed)
    // Whether chat reply notifications show the start of the reply (else only "New reply").
    Q_PROPERTY(bool replyPreview READ replyPreview WRITE setReplyPreview NOTIFY replyPreviewChanged)

public:
    explicit NotificationSettingsSheetController(QObject* parent = nullptr);
    NotificationSettingsSheetController(NotificationSettingsDependencies dependencies,
                                        QObject* parent = nullptr);
    ~NotificationSettingsSheetController() override;

    // The rows' texts for given settings (catalogue ids).
    static QString pushSubtitleFor(const PushNotificationSettings& settings);
    static QString permissionSubtitleFor(PushNotificationPermissionStatus status);
    static QString permissionLabelFor(PushNotificationPermissionStatus status);

    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    bool hasSettings() const { return m_settings.has_value(); }
    bool enabled() const { return m_settings && m_settings->enabled(); }
    QString pushSubtitle() const { return m_settings ? pushSubtitleFor(*m_settings) : QString(); }
    QString permissionSubtitle() const;
    QString permissionLabel() const;
    bool permissionAllowed() const;
    std::optional<PushNotificationSettings> settings() const { return m_settings; }
    bool replyPreview() const;
    void setReplyPreview(bool show);

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // The switch moved to `enable`; ignored while busy or when it is already so.
    Q_INVOKABLE void toggle(bool enable);

    QCoro::Task<> load();
    QCoro::Task<> change(bool enable);

Q_SIGNALS:
    void changed();
    void replyPreviewChanged();

private:
    std::shared_ptr<PushNotificationService> service();
    PreferenceStore& preferences() const;

    NotificationSettingsDependencies m_deps;
    std::shared_ptr<PushNotificationService> m_service;
    bool m_open = false;
    bool m_loading = true;
    bool m_busy = false;
    QString m_error;
    std::optional<PushNotificationSettings> m_settings;
};
