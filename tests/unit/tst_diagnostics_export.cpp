// What the diagnostics export takes out of the log, and how it writes the file.

#include "services/diagnostics_export.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kToken = QStringLiteral(
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiJtYXJpYUBleGFtcGxlLnRlc3QiLCJ1dWlkIjoiMSJ9."
    "c2lnbmF0dXJlLW9mLXRoZS10b2tlbg");
const QString kDeviceSecret =
    QStringLiteral("eyJleHAiOjE4OTk5OTk5OTksImRldmljZV9pZCI6ImFiYyJ9.QmFzZTY0U2lnbmF0dXJlT2ZUaGVEZXZpY2U");
const QString kHome = QStringLiteral("/home/maria.lopez");
} // namespace

class TestDiagnosticsExport : public QObject {
    Q_OBJECT

    DiagnosticsRedactor redactor() const
    {
        return DiagnosticsRedactor({{kToken, DiagnosticsRedactor::Token}, {kDeviceSecret, DiagnosticsRedactor::DeviceSecret}},
                                   kHome);
    }

private Q_SLOTS:
    // Each line holds one secret in one of the shapes a log may carry it; none survives, and its kind
    // is reported.
    void secretsAreTakenOut_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<int>("kind");
        using R = DiagnosticsRedactor;
        const QString t = QStringLiteral("2026-12-16T23:19:05.123Z D zembrio.api: ");
        QTest::newRow("held token anywhere") << t + "token in text " + kToken + "!" << kToken << int(R::Token);
        QTest::newRow("held device secret") << t + "[auth] secret=" + kDeviceSecret << kDeviceSecret
                                            << int(R::DeviceSecret);
        QTest::newRow("bearer header") << t + "Authorization: Bearer abc.def-ghi_jkl" << "abc.def-ghi_jkl" << int(R::Token);
        QTest::newRow("foreign sign-in token")
            << t + "got eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4In0.AAAAAAAAAAAAAAAAAAAA" << "eyJzdWIiOiJ4In0"
            << int(R::Token);
        QTest::newRow("foreign device secret") << t + "X-Device-Auth: Zm9vYmFyYmF6cXV4cXV1eGZvbw.c2lnbmF0dXJlc2lnbmF0dXJl"
                                               << "c2lnbmF0dXJlc2lnbmF0dXJl" << int(R::DeviceSecret);
        QTest::newRow("password in json") << t + R"(body {"email":"x","password":"hunter2 with space"})"
                                          << "hunter2 with space" << int(R::Password);
        QTest::newRow("new_password key") << t + "new_password=S3cret!pass&x=1" << "S3cret!pass" << int(R::Password);
        QTest::newRow("totp code") << t + R"({"totp_code":"492039"})" << "492039" << int(R::Code);
        QTest::newRow("bare six digits") << t + "code 731337 typed" << "731337" << int(R::Code);
        QTest::newRow("otpauth uri") << t + "otpauth://totp/Zembrio:m?secret=JBSWY3DPEHPK3PXP&issuer=Z"
                                     << "JBSWY3DPEHPK3PXP" << int(R::Code);
        QTest::newRow("base32 secret") << t + "enrol GEZDGNBVGY3TQOJQGEZDGNBV" << "GEZDGNBVGY3TQOJQ" << int(R::Code);
        QTest::newRow("email") << t + "[auth] signed in maria.lopez+vpn@example.test ok" << "maria.lopez+vpn@example.test"
                               << int(R::Email);
        QTest::newRow("ai server ip") << t + "[irc] connecting 203.0.113.77:6697" << "203.0.113.77" << int(R::IpAddress);
        QTest::newRow("loopback ai server") << t + "https://127.0.0.5:18800/model-level" << "127.0.0.5" << int(R::IpAddress);
        QTest::newRow("ipv6") << t + "peer 2001:db8:85a3::8a2e:370:7334 up" << "2001:db8:85a3" << int(R::IpAddress);
        QTest::newRow("home folder") << t + "cache " + kHome + "/.local/share/zembrio/chat.db" << "maria.lopez"
                                     << int(R::HomeFolder);
        QTest::newRow("gateway token hex") << t + "gateway_admin_token set 0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c"
                                           << "0f1e2d3c4b5a69788796a5b4c3d2e1f0" << int(R::Token);
        QTest::newRow("tunnel credential") << t + R"({"uuid_hex":"0123456789abcdef0123456789abcdef"})"
                                           << "0123456789abcdef" << int(R::Token);
    }
    void secretsAreTakenOut()
    {
        QFETCH(QString, line);
        QFETCH(QString, secret);
        QFETCH(int, kind);
        const auto result = redactor().redact(line);
        QVERIFY2(!result.text.contains(secret), qPrintable(result.text));
        QVERIFY2(result.kinds & kind, qPrintable(QString::number(result.kinds)));
        QVERIFY(result.replaced >= 1);
        QVERIFY(result.text.startsWith(QStringLiteral("2026-12-16T23:19:05.123Z D zembrio.api: ")));
    }

    // Ordinary lines stay readable for support.
    void ordinaryLinesStay_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("request") << "2026-12-16T23:19:05.123Z I zembrio.api: [api] invoke ok: method=httpRequest "
                                    "path=/api/v1/support envelope=45B elapsed=12ms";
        QTest::newRow("secret length") << "2026-12-16T23:19:05.456Z D zembrio.auth: [auth] token set(len=188)";
        QTest::newRow("state") << "2026-12-16T23:19:06.000Z I zembrio.toggle: [toggle] state connecting -> connected";
        QTest::newRow("version") << "Zembrio 1.0.0 (27) on linux 12";
    }
    void ordinaryLinesStay()
    {
        QFETCH(QString, line);
        const auto result = redactor().redact(line);
        QCOMPARE(result.text, line);
        QCOMPARE(result.replaced, 0);
    }

    // The files oldest first, each under its name, in one file; a missing one is skipped.
    void writesEveryLogFileRedacted()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto write = [&](const QString& name, const QString& text) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
        };
        write(QStringLiteral("zembrio.log.1"), QStringLiteral("older line, password=abc123xyz\n"));
        write(QStringLiteral("zembrio.log"), QStringLiteral("newer line to maria@example.test\n"));
        const QStringList files{dir.filePath(QStringLiteral("zembrio.log.2")), dir.filePath(QStringLiteral("zembrio.log.1")),
                                dir.filePath(QStringLiteral("zembrio.log"))};
        const DiagnosticsExport exporter(files, redactor());
        const QString out = dir.filePath(QStringLiteral("diag.txt"));
        const auto outcome = exporter.writeTo(out);
        QCOMPARE(outcome.replaced, 2);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(!text.contains(QStringLiteral("abc123xyz")));
        QVERIFY(!text.contains(QStringLiteral("maria@example.test")));
        QVERIFY(text.indexOf(QStringLiteral("older line")) < text.indexOf(QStringLiteral("newer line")));
        QVERIFY(text.contains(QStringLiteral("===== zembrio.log.1 =====")));
        QVERIFY(!text.contains(QStringLiteral("zembrio.log.2")));
    }

    void unwritableDestinationFailsAndLeavesNothing()
    {
        QTemporaryDir dir;
        const DiagnosticsExport exporter({}, redactor());
        const QString out = dir.filePath(QStringLiteral("no/such/folder/diag.txt"));
        QVERIFY_THROWS_EXCEPTION(DiagnosticsExportException, exporter.writeTo(out));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestDiagnosticsExport)
#include "tst_diagnostics_export.moc"
