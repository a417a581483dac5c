#pragma once

#include "services/ai_model_service.h"
#include "sheets/ai_model_sheet.h"

#include <functional>
#include <QObject>
#include <QQmlEngine>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

// The settings tab: the current AI model level, and the way into the sheet that changes it.
class SettingsSectionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // Unknown until it is known.
    Q_PROPERTY(AiModelLevels::Level level READ level NOTIFY levelChanged)

public:
    using LevelSource = std::function<QCoro::Task<AiModelLevel>()>;

    explicit SettingsSectionController(QObject* parent = nullptr);
    SettingsSectionController(LevelSource currentLevel, QObject* parent = nullptr);

    bool shown() const { return m_shown; }
    void setShown(bool shown);
    AiModelLevels::Level level() const { return AiModelLevels::of(m_level); }

    // Opens the model sheet and reads the level again once it has closed.
    Q_INVOKABLE void openModelSheet();

    QCoro::Task<> load();
    QCoro::Task<> runModelSheet();

Q_SIGNALS:
    void shownChanged();
    void levelChanged();

private:
    LevelSource m_currentLevel;
    bool m_shown = false;
    quint64 m_epoch = 0;
    bool m_sheetOpen = false;
    std::optional<AiModelLevel> m_level;
};
