/*
 * Backs the help and support page with three independent actions: a support request, opening the
 * Telegram link, and a diagnostics export. Collaborators come from HelpSupportDependencies so
 * tests can replace them. submit() validates both fields, then send() awaits the request and
 * records success or an error. exportDiagnostics() runs runExport(), which asks for a save path,
 * then writes the redacted export. m_sending and m_exporting keep each action to one run at a
 * time, and changed() reports every state change. m_open decides whether late outcomes are still
 * shown.
 */
#include "pages/help_support_page.h"

#include "base/async.h"
#include "base/build_settings.h"
#include "base/logging.h"
#include "navigation/notices.h"
#include "platform/file_chooser.h"
#include "platform/url_opener.h"
#include "services/auth_service.h"
#include "services/support_service.h"

#include <QDir>
#include <QPointer>

HelpSupportDependencies HelpSupportDependencies::standard()
{
    HelpSupportDependencies d;
    // Arguments come as (email, description), the order send() passes them.
    d.submit = [](QString email, QString description) -> QCoro::Task<> {
        co_await SupportService().submitRequest(email, description);
    };
    d.openUrl = [](QUrl url) { return UrlOpener::shared().open(url); };
    d.signedInEmail = [] { return AuthService::currentUserEmail(); };
    d.telegramUrl = QUrl(BuildSettings::current().telegramSupportUrl);
    d.chooser = []() -> FileChooser& { return FileChooser::shared(); };
    d.exportTo = [](QString path) {
        const DiagnosticsExport exporter(DiagnosticsExport::currentLogFiles(),
                                         DiagnosticsRedactor(DiagnosticsRedactor::currentSecrets(), QDir::homePath()));
        return exporter.writeTo(path);
    };
    return d;
}

HelpSupportPageController::HelpSupportPageController(QObject* parent)
    : HelpSupportPageController(HelpSupportDependencies::standard(), parent)
{}

HelpSupportPageController::HelpSupportPageController(HelpSupportDependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // No lookup function, or no address known, gives an empty string; the address is trimmed.
    const std::optional<QString> email = m_deps.signedInEmail ? m_deps.signedInEmail() : std::nullopt;
    m_signedInEmail = email.value_or(QString()).trimmed();
}

HelpSupportPageController::~HelpSupportPageController() = default;

void HelpSupportPageController::open()
{
    m_open = true;
}

void HelpSupportPageController::close()
{
    m_open = false;
}

bool HelpSupportPageController::submit(const QString& description, const QString& alternativeEmail)
{
    if (m_sending)
        return false;
    // Both fields are checked every time so both messages can show together.
    m_descriptionError = SupportService::descriptionProblem(description);
    m_emailError = SupportService::alternativeEmailProblem(alternativeEmail);
    if (!m_descriptionError.isEmpty() || !m_emailError.isEmpty()) {
        Q_EMIT changed();
        return false;
    }
    m_sending = true;
    m_error.clear();
    m_sent = false;
    Q_EMIT changed();
    // Validation saw the raw text; what goes out is trimmed.
    startDetached(send(description.trimmed(), alternativeEmail.trimmed()), QStringLiteral("support request"));
    return true;
}

QCoro::Task<> HelpSupportPageController::send(QString description, QString alternativeEmail)
{
    QPointer<HelpSupportPageController> self(this);
    const auto submitRequest = m_deps.submit;
    QString failure;
    try {
        co_await submitRequest(alternativeEmail, description);
    } catch (const SupportServiceException& e) {
        failure = e.message;
    } catch (const std::exception& e) {
        qCWarning(lcDebug).noquote() << QStringLiteral("Support request failed: %1").arg(errorText(e));
        failure = qtTrId("helpSupportSendFailed");
    }
    // Destroyed during the request: nothing left to update.
    if (!self)
        co_return;
    m_sending = false;
    // Page closed during the request: only sending is cleared; the outcome is neither shown nor
    // kept.
    if (!m_open) {
        Q_EMIT changed();
        co_return;
    }
    if (failure.isEmpty()) {
        m_sent = true;
        Q_EMIT fieldsCleared();
    } else {
        m_error = failure;
    }
    Q_EMIT changed();
}

void HelpSupportPageController::openTelegram()
{
    // An invalid or empty URL never reaches openUrl and counts as not opened.
    const bool opened = m_deps.telegramUrl.isValid() && !m_deps.telegramUrl.isEmpty() &&
                        m_deps.openUrl(m_deps.telegramUrl);
    // The notice appears only while the page is open.
    if (!opened && m_open)
        Notices::instance()->show(qtTrId("helpSupportTelegramOpenFailed"));
}

void HelpSupportPageController::exportDiagnostics()
{
    if (m_exporting)
        return;
    m_exporting = true;
    m_exportFailed = false;
    // Back to -1 so the view shows no earlier count during this export.
    m_exportRemoved = -1;
    Q_EMIT changed();
    startDetached(runExport(), QStringLiteral("diagnostics export"));
}

QCoro::Task<> HelpSupportPageController::runExport()
{
    QPointer<HelpSupportPageController> self(this);
    // A copy, so the chooser and exporter used after the await stay those of this run.
    const auto deps = m_deps;
    std::optional<QString> path;
    try {
        // A dialog that throws is logged and leaves path empty, so it ends like a cancel.
        path = co_await deps.chooser().chooseSaveFile(qtTrId("helpSupportDiagnosticsDialogTitle"),
                                                      DiagnosticsExport::suggestedFileName());
    } catch (const std::exception& e) {
        qCWarning(lcDebug).noquote() << QStringLiteral("Save dialog failed: %1").arg(errorText(e));
    }
    if (!self)
        co_return;
    if (!path) {
        // Cancelled: nothing written, nothing to say.
        m_exporting = false;
        Q_EMIT changed();
        co_return;
    }
    try {
        // The export runs synchronously; its replaced count becomes exportRemoved, e.g. 3 when
        // three private pieces were taken out.
        const DiagnosticsExport::Outcome outcome = deps.exportTo(*path);
        m_exportRemoved = outcome.replaced;
    } catch (const std::exception& e) {
        qCWarning(lcDebug).noquote() << QStringLiteral("Diagnostics export failed: %1").arg(errorText(e));
        m_exportFailed = true;
    }
    m_exporting = false;
    Q_EMIT changed();
}
