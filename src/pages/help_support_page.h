#pragma once

#include "services/diagnostics_export.h"

#include <functional>
#include <optional>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

class FileChooser;

// Where the help page gets its collaborators; tests pass their own.
struct HelpSupportDependencies {
    // (alternativeEmail, description), both trimmed.
    std::function<QCoro::Task<>(QString, QString)> submit;
    std::function<bool(QUrl)> openUrl;
    std::function<std::optional<QString>()> signedInEmail;
    QUrl telegramUrl;
    std::function<FileChooser&()> chooser;
    // Writes the redacted log to the path; throws on failure.
    std::function<DiagnosticsExport::Outcome(QString)> exportTo;

    static HelpSupportDependencies standard();
};

// The help and support page: the Telegram support link, a support request sent to the backend, and
// the export of redacted diagnostics for the support team.
class HelpSupportPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool sent READ sent NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Catalogue ids of the field messages; empty while the field is fine.
    Q_PROPERTY(QString descriptionError READ descriptionError NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    // The signed-in address; empty when none is known.
    Q_PROPERTY(QString signedInEmail READ signedInEmail CONSTANT)
    Q_PROPERTY(bool exporting READ exporting NOTIFY changed)
    // After an export: how many private pieces were taken out, or -1 (none yet); a failure sets
    // exportFailed.
    Q_PROPERTY(int exportRemoved READ exportRemoved NOTIFY changed)
    Q_PROPERTY(bool exportFailed READ exportFailed NOTIFY changed)

public:
    explicit HelpSupportPageController(QObject* parent = nullptr);
    HelpSupportPageController(HelpSupportDependencies dependencies, QObject* parent = nullptr);
    ~HelpSupportPageController() override;

    bool sending() const { return m_sending; }
    bool sent() const { return m_sent; }
    QString error() const { return m_error; }
    QString descriptionError() const { return m_descriptionError; }
    QString emailError() const { return m_emailError; }
    QString signedInEmail() const { return m_signedInEmail; }
    bool exporting() const { return m_exporting; }
    int exportRemoved() const { return m_exportRemoved; }
    bool exportFailed() const { return m_exportFailed; }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // Validates; sends when both fields are fine. False when a field is invalid or a send runs.
    Q_INVOKABLE bool submit(const QString& description, const QString& alternativeEmail);
    Q_INVOKABLE void openTelegram();
    Q_INVOKABLE void exportDiagnostics();

    QCoro::Task<> send(QString description, QString alternativeEmail);
    QCoro::Task<> runExport();

Q_SIGNALS:
    void changed();
    // The request went out: the view empties both fields.
    void fieldsCleared();

private:
    HelpSupportDependencies m_deps;
    bool m_open = false;
    bool m_sending = false;
    bool m_sent = false;
    QString m_error;
    QString m_descriptionError;
    QString m_emailError;
    QString m_signedInEmail;
    bool m_exporting = false;
    int m_exportRemoved = -1;
    bool m_exportFailed = false;
};
