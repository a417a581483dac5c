/*
 * Drives the about sheet. It reads the version asynchronously on each open and exposes the company
 * name and support address from the build settings. It opens the support mail and the legal pages
 * through an injected URL opener, and shows a notice when opening fails. Dependencies come from
 * the caller or from standard(), which wires in the platform app info, the URL opener and the
 * build settings. open starts the version read, and close makes a read still in flight drop its
 * result.
 */
#include "sheets/about_sheet.h"

#include "base/async.h"
#include "base/build_settings.h"
#include "navigation/notices.h"
#include "platform/app_info.h"
#include "platform/url_opener.h"

#include <stdexcept>
#include <QPointer>

AboutSheetDependencies AboutSheetDependencies::standard()
{
    AboutSheetDependencies d;
    // An empty platform version throws; readVersion turns that into versionFailed.
    d.versionText = []() -> QCoro::Task<QString> {
        const QString version = AppInfo::version();
        if (version.isEmpty())
            throw std::runtime_error("no version");
        // Example: version "2.1.0" and build "45" give "2.1.0 (45)".
        co_return AboutSheetController::formatVersion(version, AppInfo::buildNumber());
    };
    d.openUrl = [](QUrl url) { return UrlOpener::shared().open(url); };
    const BuildSettings& settings = BuildSettings::current();
    d.companyName = settings.companyName;
    d.supportEmail = settings.supportEmail;
    d.backendBaseUrl = settings.backendBaseUrl;
    return d;
}

AboutSheetController::AboutSheetController(QObject* parent)
    : AboutSheetController(AboutSheetDependencies::standard(), parent)
{}

AboutSheetController::AboutSheetController(AboutSheetDependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{}

AboutSheetController::~AboutSheetController() = default;

QString AboutSheetController::formatVersion(const QString& version, const QString& build)
{
    return QStringLiteral("%1 (%2)").arg(version, build);
}

QUrl AboutSheetController::mailtoUrl(const QString& address, const QString& subject)
{
    // Form encoding: a space becomes "+", and a literal "+" is escaped so it is not read as one.
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(subject));
    encoded.replace(QLatin1String("%20"), QLatin1String("+"));
    return QUrl(QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + encoded, QUrl::StrictMode);
}

void AboutSheetController::open()
{
    // A second open while already open starts no second read.
    if (m_open)
        return;
    m_open = true;
    startDetached(readVersion(), QStringLiteral("about version"));
}

void AboutSheetController::close()
{
    // m_version is kept; a read still running sees m_open false and discards its result.
    m_open = false;
}

QCoro::Task<> AboutSheetController::readVersion()
{
    QPointer<AboutSheetController> self(this);
    // Copied before awaiting, so the function object lives in the frame even if the controller is
    // destroyed meanwhile.
    const auto read = m_deps.versionText;
    QString text;
    try {
        text = co_await read();
    } catch (const std::exception&) {
        text.clear();
    }
    if (!self || !m_open)
        co_return;
    m_version = text;
    m_versionFailed = text.isEmpty();
    Q_EMIT changed();
}

void AboutSheetController::openOrTell(const QUrl& url, const char* failureId)
{
    // An invalid URL never reaches the opener. The notice appears only while the sheet is open,
    // and failureId is translated only when the notice is shown.
    const bool opened = url.isValid() && m_deps.openUrl(url);
    if (!opened && m_open)
        Notices::instance()->show(qtTrId(failureId));
}

void AboutSheetController::composeEmail()
{
    // QT_TRID_NOOP marks the id for extraction and passes it untranslated; openOrTell calls qtTrId
    // on it.
    openOrTell(mailtoUrl(m_deps.supportEmail, qtTrId("aboutSupportEmailSubject")), QT_TRID_NOOP("aboutNoEmailApp"));
}

void AboutSheetController::openPrivacyPolicy()
{
    // Built by plain string append to backendBaseUrl, so the base must not end in a slash.
    openOrTell(QUrl(m_deps.backendBaseUrl + QStringLiteral("/privacy.html")), QT_TRID_NOOP("aboutPrivacyOpenFailed"));
}

void AboutSheetController::openTermsOfUse()
{
    openOrTell(QUrl(m_deps.backendBaseUrl + QStringLiteral("/terms.html")), QT_TRID_NOOP("aboutTermsOpenFailed"));
}
