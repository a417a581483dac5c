/*
 * Shows the introduction once per version and build by storing the version text under seenKey in a
 * preference store. introDue compares the stored value with this service's version text.
 * markIntroSeen writes the value and resetIntro removes it, so the next check is due again. The
 * coroutine forms finish without suspending.
 */
#include "services/intro_service.h"

#include "build_config.h"
#include "platform/preference_store.h"

QString IntroService::defaultVersionText()
{
    return QString::fromUtf8(BuildConfig::appVersion) + QLatin1Char('+') +
           QString::fromUtf8(BuildConfig::buildNumber);
}

IntroService::IntroService(PreferenceStore* preferences, QString versionText)
    : m_preferences(preferences)
    , m_versionText(versionText.isEmpty() ? defaultVersionText() : std::move(versionText))
{}

PreferenceStore& IntroService::preferences() const
{
    return m_preferences ? *m_preferences : PreferenceStore::shared();
}

bool IntroService::introDue() const
{
    const QVariant stored = preferences().value(seenKey);
    // Due when nothing is stored or the stored text differs; a stored "1.2+40" against "1.3+41" is
    // due.
    return !stored.isValid() || stored.toString() != m_versionText;
}

QCoro::Task<bool> IntroService::shouldShowIntro()
{
    co_return introDue();
}

QCoro::Task<> IntroService::markIntroSeen()
{
    preferences().setValue(seenKey, m_versionText);
    co_return;
}

QCoro::Task<> IntroService::resetIntro()
{
    preferences().remove(seenKey);
    co_return;
}
