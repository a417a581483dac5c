#include "widgets/settings_section.h"

#include "base/async.h"
#include "navigation/navigator.h"
#include "navigation/routes.h"

#include <QPointer>

SettingsSectionController::SettingsSectionController(QObject* parent)
    : SettingsSectionController(
          []() -> QCoro::Task<AiModelLevel> { co_return co_await AiModelService().currentLevel(); }, parent)
{}

SettingsSectionController::SettingsSectionController(LevelSource currentLevel, QObject* parent)
    : QObject(parent)
    , m_currentLevel(std::move(currentLevel))
{}

void SettingsSectionController::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    ++m_epoch;
    if (shown)
        startDetached(load(), QStringLiteral("[ai-model] settings level"));
    Q_EMIT shownChanged();
}

QCoro::Task<> SettingsSectionController::load()
{
    QPointer<SettingsSectionController> self(this);
    const quint64 epoch = m_epoch;
    const AiModelLevel level = co_await m_currentLevel();
    if (!self || !m_shown || epoch != m_epoch)
        co_return;
    m_level = level;
    Q_EMIT levelChanged();
}

void SettingsSectionController::openModelSheet()
{
    if (!m_sheetOpen)
        startDetached(runModelSheet(), QStringLiteral("[ai-model] model sheet"));
}

QCoro::Task<> SettingsSectionController::runModelSheet()
{
    QPointer<SettingsSectionController> self(this);
    m_sheetOpen = true;
    co_await Navigator::instance()->pushAndWait(Route::AiModelSheet, {}, Navigator::Kind::Sheet);
    if (!self)
        co_return;
    m_sheetOpen = false;
    if (m_shown)
        co_await load();
}
