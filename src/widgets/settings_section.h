#pragma once

#include "platform/login_autostart.h"
#include "services/ai_model_service.h"
#include "sheets/ai_model_sheet.h"

#include <functional>
#include <QObject>
#include <QQmlEngine>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class PreferenceStore;

// The settings tab: the current AI model level, and the way into the sheet that changes it; the
// switches for starting at login and connecting on start.
class SettingsSectionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // Unknown until it is known.
    Q_PROPERTY(AiModelLevels::Level level READ level NOTIFY levelChanged)
    // Whether the autostart entry exists, read again each time the tab is shown.
    Q_PROPERTY(bool startAtLogin READ startAtLogin WRITE setStartAtLogin NOTIFY startAtLoginChanged)
    Q_PROPERTY(bool connectOnStart READ connectOnStart WRITE setConnectOnStart NOTIFY connectOnStartChanged)

public:
    using LevelSource = std::function<QCoro::Task<AiModelLevel>()>;

    explicit SettingsSectionController(QObject* parent = nullptr);
    SettingsSectionController(LevelSource currentLevel, QObject* parent = nullptr);
    // Null `preferences`: the process-wide store at each use.
    SettingsSectionController(LevelSource currentLevel, LoginAutostart autostart,
                              PreferenceStore* preferences, QObject* parent = nullptr);

    bool shown() const { return m_shown; }
    void setShown(bool shown);
    AiModelLevels::Level level() const { return AiModelLevels::of(m_level); }
    bool startAtLogin() const { return m_startAtLogin; }
    // A folder that cannot be written leaves the switch as the file is, and says so.
    void setStartAtLogin(bool on);
    bool connectOnStart() const;
    void setConnectOnStart(bool on);

    // Opens the model sheet and reads the level again once it has closed.
    Q_INVOKABLE void openModelSheet();

    QCoro::Task<> load();
    QCoro::Task<> runModelSheet();

Q_SIGNALS:
    void shownChanged();
    void levelChanged();
    void startAtLoginChanged();
    void connectOnStartChanged();

private:
    PreferenceStore& preferences() const;
    void readStartAtLogin();

    LevelSource m_currentLevel;
    LoginAutostart m_autostart;
    PreferenceStore* m_preferences = nullptr;
    bool m_startAtLogin = false;
    bool m_shown = false;
    quint64 m_epoch = 0;
    bool m_sheetOpen = false;
    std::optional<AiModelLevel> m_level;
};
