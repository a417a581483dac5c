#pragma once

#include "base/errors.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// The export could not be written. Text form: "DiagnosticsExportException: {reason}".
class DiagnosticsExportException : public ZembrioError {
public:
    explicit DiagnosticsExportException(const QString& reason)
        : ZembrioError(QStringLiteral("DiagnosticsExportException: ") + reason)
    {}
};

// Takes what must not leave the machine out of log text: sign-in and gateway tokens, device secrets,
// tunnel credentials, passwords and codes, e-mail addresses, IP addresses (the AI servers' among
// them) and the home folder path. Each is replaced by a bracketed mark naming its kind.
class DiagnosticsRedactor {
public:
    enum Kind { Token = 1, DeviceSecret = 2, Password = 4, Code = 8, Email = 16, IpAddress = 32, HomeFolder = 64 };

    struct Result {
        QString text;
        int kinds = 0;    // the kinds found, or-ed
        int replaced = 0; // how many pieces were taken out
    };

    struct Secret {
        QString value;
        Kind kind;
    };

    // `knownSecrets`: values held right now (the sign-in token, the device secret, ...), taken out
    // wherever they appear whatever their shape. `homePath`: the user's home folder.
    DiagnosticsRedactor(QList<Secret> knownSecrets, QString homePath);

    Result redact(const QString& text) const;

    // The secrets the running client holds (AppState's token and device secret).
    static QList<Secret> currentSecrets();

private:
    QList<Secret> m_secrets;
    QString m_home;
};

// Writes the log files, oldest first and redacted, into one text file.
class DiagnosticsExport {
public:
    struct Outcome {
        int replaced = 0;
        int kinds = 0;
    };

    // `logFiles`: oldest first; missing ones are skipped.
    DiagnosticsExport(QStringList logFiles, DiagnosticsRedactor redactor);

    // The files of the running client's log.
    static QStringList currentLogFiles();
    // "zembrio-diagnostics-YYYYMMDD-HHMMSS.txt"
    static QString suggestedFileName();

    // Replaces `destination` whole or not at all. Throws DiagnosticsExportException.
    Outcome writeTo(const QString& destination) const;

private:
    QStringList m_logFiles;
    DiagnosticsRedactor m_redactor;
};
