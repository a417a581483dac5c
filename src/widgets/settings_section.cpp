/*
 * Backs the settings tab. The AI model level is read through an injected source each time the tab
 * is shown and again after the model sheet closes; the autostart switch reads and writes a
 * LoginAutostart entry, and the connect-on-start switch goes through the preference store.
 * m_epoch, bumped on every show or hide, lets a level read that finishes late be dropped.
 */
#include "widgets/settings_section.h"

#include "base/async.h"
#include "navigation/navigator.h"
#include "navigation/notices.h"
#include "navigation/routes.h"
#include "platform/preference_store.h"
#include "services/connect_on_start.h"

#include <QPointer>

SettingsSectionController::SettingsSectionController(QObject* parent)
    : SettingsSectionController(
          []() -> QCoro::Task<AiModelLevel> { co_return co_await AiModelService().currentLevel(); }, parent)
{}

SettingsSectionController::SettingsSectionController(LevelSource currentLevel, QObject* parent)
    : SettingsSectionController(std::move(currentLevel), LoginAutostart(), nullptr, parent)
{}

SettingsSectionController::SettingsSectionController(LevelSource currentLevel, LoginAutostart autostart,
                                                     PreferenceStore* preferences, QObject* parent)
    : QObject(parent)
    , m_currentLevel(std::move(currentLevel))
    , m_autostart(std::move(autostart))
    , m_preferences(preferences)
    , m_startAtLogin(m_autostart.isEnabled())
{}

PreferenceStore& SettingsSectionController::preferences() const
{
    return m_preferences ? *m_preferences : PreferenceStore::shared();
}

void SettingsSectionController::readStartAtLogin()
{
    const bool present = m_autostart.isEnabled();
    if (present == m_startAtLogin)
        return;
    m_startAtLogin = present;
    Q_EMIT startAtLoginChanged();
}

void SettingsSectionController::setStartAtLogin(bool on)
{
    if (!m_autostart.setEnabled(on))
        //% "This setting could not be changed."
        Notices::instance()->show(qtTrId("settingsSwitchFailed"));
    // Read back after every attempt, so a failed write leaves the switch showing the entry as it
    // actually is.
    readStartAtLogin();
}

bool SettingsSectionController::connectOnStart() const
{
    return ConnectOnStart::isEnabled(preferences());
}

void SettingsSectionController::setConnectOnStart(bool on)
{
    if (on == connectOnStart())
        return;
    try {
        ConnectOnStart::setEnabled(preferences(), on);
    } catch (const std::exception&) {
        Notices::instance()->show(qtTrId("settingsSwitchFailed"));
    }
    // Emitted even after a failure, so a switch the user flipped reads connectOnStart again and
    // returns to the stored value.
    Q_EMIT connectOnStartChanged();
}

void SettingsSectionController::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    ++m_epoch;
    if (shown) {
        readStartAtLogin(); // another tool may have added or removed the entry meanwhile
        startDetached(load(), QStringLiteral("[ai-model] settings level"));
    }
    Q_EMIT shownChanged();
}

QCoro::Task<> SettingsSectionController::load()
{
    QPointer<SettingsSectionController> self(this);
    const quint64 epoch = m_epoch;
    const AiModelLevel level = co_await m_currentLevel();
    // The result is dropped when the controller is gone, the tab is hidden, or it was hidden and
    // shown again since the read began, which changes the epoch.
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
    // Set before the push and cleared only after it returns, so taps while the sheet is up push
    // nothing more.
    m_sheetOpen = true;
    co_await Navigator::instance()->pushAndWait(Route::AiModelSheet, {}, Navigator::Kind::Sheet);
    // This object may have been destroyed while the sheet was up; the level is read again only if
    // the tab is still shown.
    if (!self)
        co_return;
    m_sheetOpen = false;
    if (m_shown)
        co_await load();
}
