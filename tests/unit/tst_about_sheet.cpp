// The about sheet's controller: the version line, the support e-mail draft and the legal pages.

#include "base/async.h"
#include "navigation/notices.h"
#include "sheets/about_sheet.h"
#include "support/english_catalogue.h"

#include <stdexcept>
#include <QTest>

// Each test builds a controller from deps(), which records every URL passed to openUrl and answers
// with urlsOpen, so a row can check the requested URL and also simulate the platform refusing it.
class TestAboutSheet : public QObject {
    Q_OBJECT

    QList<QUrl> opened;
    bool urlsOpen = true;

    AboutSheetDependencies deps(std::function<QCoro::Task<QString>()> version = {})
    {
        AboutSheetDependencies d;
        // An empty version callback falls back to one that formats 1.4.2 and 37 as 1.4.2 (37).
        d.versionText = version ? version : []() -> QCoro::Task<QString> {
            co_return AboutSheetController::formatVersion(QStringLiteral("1.4.2"), QStringLiteral("37"));
        };
        d.openUrl = [this](QUrl url) {
            opened << url;
            return urlsOpen;
        };
        d.companyName = QStringLiteral("Qimo Labs");
        d.supportEmail = QStringLiteral("support@zembrio.test");
        d.backendBaseUrl = QStringLiteral("https://api.zembrio.test");
        return d;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(installEnglishCatalogue()); }
    void init()
    {
        // Resets the recorded URLs, the refusal flag and any notice left over from the previous
        // row.
        opened.clear();
        urlsOpen = true;
        Notices::instance()->dismiss();
    }
    // Waits until the detached task count drops to 0, so no task from one test runs on into the
    // next.
    void cleanup() { QTRY_COMPARE(detachedTasksRunning(), 0); }

    void version()
    {
        AboutSheetController about(deps());
        QVERIFY(about.version().isEmpty()); // "Loading..." until read
        about.open();
        QTRY_COMPARE(about.version(), QStringLiteral("1.4.2 (37)"));
        QVERIFY(!about.versionFailed());
        QCOMPARE(about.companyName(), QStringLiteral("Qimo Labs"));
    }

    // The callback sleeps before it throws, so the failure arrives asynchronously after open().
    // The version stays empty and the failure flag is set, while composeEmail still reaches
    // openUrl.
    void unreadableVersion()
    {
        AboutSheetController about(deps([]() -> QCoro::Task<QString> {
            co_await sleepFor(1);
            throw std::runtime_error("no package info");
        }));
        about.open();
        QTRY_VERIFY(about.versionFailed());
        QVERIFY(about.version().isEmpty());
        about.composeEmail(); // the rest still works
        QCOMPARE(opened.size(), 1);
    }

    // Expected strings are fully encoded: a space becomes +, a literal + becomes %2B, & becomes
    // %26, and non-ASCII text is UTF-8 percent-encoded.
    void mailto_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("english") << "Zembrio support" << "mailto:support@zembrio.test?subject=Zembrio+support";
        QTest::newRow("plus and ampersand") << "A+B & C" << "mailto:support@zembrio.test?subject=A%2BB+%26+C";
        QTest::newRow("persian") << "پشتیبانی Zembrio"
                                 << "mailto:support@zembrio.test?subject=%D9%BE%D8%B4%D8%AA%DB%8C%D8%A8%D8%A7%D9%86%DB%8C+Zembrio";
    }
    void mailto()
    {
        QFETCH(QString, subject);
        QFETCH(QString, encoded);
        QCOMPARE(AboutSheetController::mailtoUrl(QStringLiteral("support@zembrio.test"), subject).toString(QUrl::FullyEncoded),
                 encoded);
    }

    void tappedRows_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("notice");
        QTest::newRow("privacy") << "privacy" << true << "https://api.zembrio.test/privacy.html" << "";
        QTest::newRow("terms") << "terms" << true << "https://api.zembrio.test/terms.html" << "";
        QTest::newRow("privacy refused") << "privacy" << false << "https://api.zembrio.test/privacy.html"
                                         << "aboutPrivacyOpenFailed";
        QTest::newRow("terms refused") << "terms" << false << "https://api.zembrio.test/terms.html" << "aboutTermsOpenFailed";
        // The e-mail row leaves url empty, so the URL check is skipped and only the notice is
        // compared.
        QTest::newRow("no e-mail app") << "email" << false << "" << "aboutNoEmailApp";
    }
    void tappedRows()
    {
        QFETCH(QString, row);
        QFETCH(bool, opens);
        QFETCH(QString, url);
        QFETCH(QString, notice);
        urlsOpen = opens;
        AboutSheetController about(deps());
        about.open();
        if (row == QLatin1String("privacy"))
            about.openPrivacyPolicy();
        else if (row == QLatin1String("terms"))
            about.openTermsOfUse();
        else
            about.composeEmail();
        if (!url.isEmpty())
            QCOMPARE(opened, QList<QUrl>{QUrl(url)});
        // An empty notice column means no notice may be shown; otherwise the column holds a
        // message id, translated through the installed English catalogue.
        QCOMPARE(Notices::instance()->text(), notice.isEmpty() ? QString() : qtTrId(qPrintable(notice)));
    }
};

// Runs under a core application with no window, since no test here needs one.
QTEST_GUILESS_MAIN(TestAboutSheet)
#include "tst_about_sheet.moc"
