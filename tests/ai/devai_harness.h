#pragma once
// Starts the AI-server stand-in (zembrio-devai) as a process of its own in a temporary folder and
// reads where its IRC server listens. Also makes certificates with the dev-key tool. Paths come from
// the environment: ZEMBRIO_DEVAI, ZEMBRIO_DEVKEYS_TOOL and ZEMBRIO_DEV_KEYS (the build's dev-keys).

#include <memory>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

class DevAi {
public:
    ~DevAi() { stop(); }

    // Empty text on success.
    QString start(const QStringList& extraArgs = {})
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        m_process = std::make_unique<QProcess>();
        m_process->setStandardOutputFile(m_dir.filePath(QStringLiteral("out")));
        m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("err")));
#ifdef Q_OS_LINUX
        m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        m_process->start(qEnvironmentVariable("ZEMBRIO_DEVAI"),
                         QStringList{QStringLiteral("--keys"), devKeys(), QStringLiteral("--data-dir"),
                                     m_dir.filePath(QStringLiteral("data"))} +
                             extraArgs);
        if (!m_process->waitForStarted(10'000))
            return QStringLiteral("zembrio-devai did not start: %1").arg(m_process->errorString());
        QDeadlineTimer deadline(20'000);
        while (!deadline.hasExpired()) {
            QFile out(m_dir.filePath(QStringLiteral("out")));
            if (out.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(out.readAll());
                const qsizetype at = text.indexOf(QStringLiteral("devai listening irc="));
                if (at >= 0 && text.indexOf(QLatin1Char('\n'), at) > 0) {
                    const QString where =
                        text.mid(at + 20, text.indexOf(QLatin1Char('\n'), at) - at - 20).trimmed();
                    address = where.section(QLatin1Char(':'), 0, 0);
                    port = where.section(QLatin1Char(':'), 1, 1).toInt();
                    return {};
                }
            }
            if (m_process->state() == QProcess::NotRunning)
                return QStringLiteral("zembrio-devai ended: %1").arg(errors());
            m_process->waitForFinished(20);
        }
        return QStringLiteral("zembrio-devai was not ready: %1").arg(errors());
    }

    void stop()
    {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(5'000))
            m_process->kill();
        m_process->waitForFinished(2'000);
    }

    QString errors() const
    {
        QFile err(m_dir.filePath(QStringLiteral("err")));
        return err.open(QIODevice::ReadOnly) ? QString::fromUtf8(err.readAll().right(2000)) : QString();
    }

    static QString devKeys()
    {
        return qEnvironmentVariable("ZEMBRIO_DEV_KEYS");
    }
    static QList<QSslCertificate> trust()
    {
        return QSslCertificate::fromPath(devKeys() + QStringLiteral("/zembrio-ai-ca.crt"));
    }

    // Runs the dev-key tool; empty text on success.
    static QString devkeys(const QStringList& args)
    {
        QProcess tool;
        tool.start(qEnvironmentVariable("ZEMBRIO_DEVKEYS_TOOL"), args);
        if (!tool.waitForFinished(30'000) || tool.exitCode() != 0)
            return QString::fromUtf8(tool.readAllStandardError()) + tool.errorString();
        return {};
    }

    // The TLS settings of a server of a test on `address`, with a certificate of the dev AI CA made in
    // `certDir` (the address among its alternative names, or with `altName` false in its common name
    // only); empty text on success.
    static QString serverTls(const QString& address, const QString& certDir, QSslConfiguration* tls,
                             bool altName = true)
    {
        if (const QString e = devkeys(
                {QStringLiteral("issue-ai-cert"), QStringLiteral("--ca"), devKeys(), QStringLiteral("--ip"),
                 address, QStringLiteral("--days"), QStringLiteral("5"), QStringLiteral("--out"), certDir,
                 QStringLiteral("--alt-name"), altName ? QStringLiteral("yes") : QStringLiteral("no")});
            !e.isEmpty())
            return e;
        *tls = QSslConfiguration::defaultConfiguration();
        tls->setLocalCertificateChain(QSslCertificate::fromPath(certDir + QStringLiteral("/server.crt")));
        QFile keyFile(certDir + QStringLiteral("/server.key"));
        if (!keyFile.open(QIODevice::ReadOnly))
            return keyFile.errorString();
        tls->setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        tls->setPeerVerifyMode(QSslSocket::VerifyNone);
        return {};
    }

    // Arguments that make the stand-in issue its certificate from a CA of its own, made in `dir`;
    // empty when the CA could not be made.
    static QStringList otherCaArgs(const QString& dir)
    {
        if (!devkeys({QStringLiteral("ai-ca"), QStringLiteral("--out"), dir}).isEmpty())
            return {};
        return {QStringLiteral("--ca"), dir};
    }

    QString folder() const
    {
        return m_dir.path();
    }

    QString address;
    int port = 0;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
};
