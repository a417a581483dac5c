// The support request (service and form checks), the help page's controller around it, and the
// diagnostics export it offers.

#include "base/async.h"
#include "navigation/notices.h"
#include "pages/help_support_page.h"
#include "platform/file_chooser.h"
#include "services/app_state.h"
#include "services/support_service.h"
#include "support/english_catalogue.h"
#include "support/fake_native_channel.h"
#include "support/qcoro_test.h"

#include <QCborMap>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A file chooser whose save dialog returns a preset answer, so export tests can choose a path or
// cancel without any dialog.
class FixedChooser final : public FileChooser {
public:
    // Left as std::nullopt it stands for a cancelled dialog; exportDiagnostics sets a path only in
    // the rows where the user picks a file.
    std::optional<QString> answer;
    int asked = 0;
    // Both arguments are ignored; the counter is raised before completing, so a cancelled dialog
    // still counts as one question.
    QCoro::Task<std::optional<QString>> chooseSaveFile(QString, QString) override
    {
        ++asked;
        co_return answer;
    }
};
} // namespace

// Every test shares one fake native channel; init() wipes what a previous test left on it, so each
// row sees only its own calls and queued replies.
class TestHelpSupport : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeNativeChannel> core = std::make_shared<FakeNativeChannel>();

    // A fresh service over an HTTP client that talks through the shared fake channel, so each
    // request it makes lands in core's call log.
    SupportService service() { return SupportService(HTTPClient(core, 1)); }

    // Argument map of the most recent httpRequest call; it assumes at least one such call was
    // recorded.
    QCborMap lastRequest() const { return core->callsOf(QStringLiteral("httpRequest")).last().args.toMap(); }

private Q_SLOTS:
    // The refusal rows compare against English message texts, so the catalogue must be installed
    // before any row runs.
    void initTestCase() { QVERIFY(installEnglishCatalogue()); }
    // Runs before every test function and every data row: it resets the app state, installs a
    // token so submitRequest counts as signed in, and clears the fake channel's recorded calls,
    // handler and standing httpRequest answer, plus any notice left showing.
    void init()
    {
        AppState::instance().reset();
        // requestCarriesBothTextsInOrder expects this token back verbatim after "Bearer " in the
        // Authorization header.
        AppState::instance().authToken = QStringLiteral("header.payload.sig");
        core->clearCalls();
        core->setHandler({});
        core->clearStanding(QStringLiteral("httpRequest"));
        // telegramLink reads the shared notice text, so a notice left by an earlier row would leak
        // into the next one.
        Notices::instance()->dismiss();
    }

    // Each row gives the message id each check should return; an empty id means that input passes.
    void formChecks_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("descriptionProblem");
        QTest::addColumn<QString>("emailProblem");
        const QString ok = QStringLiteral("a@b.c");
        // 250 characters plus "@b.c" make 254, the longest address accepted; the "255" row
        // prefixes one more character and is refused.
        const QString at254 = QString(250, QLatin1Char('x')) + QStringLiteral("@b.c");
        QTest::newRow("both fine") << "It drops." << ok << "" << "";
        QTest::newRow("empty description") << "" << ok << "helpSupportDescriptionRequired" << "";
        QTest::newRow("spaces only") << "  \n\t " << ok << "helpSupportDescriptionRequired" << "";
        // Raw, this is 2 + 4000 + 1 = 4003 characters, but trimming leaves exactly 4000, which
        // passes; the "4001" row is one over.
        QTest::newRow("4000 after trimming") << "  " + QString(4000, QLatin1Char('d')) + "\n" << ok << "" << "";
        QTest::newRow("4001") << QString(4001, QLatin1Char('d')) << ok << "helpSupportDescriptionTooLong" << "";
        // A lone space trims to nothing, so it counts as an empty address, just as whitespace
        // counts as an empty description.
        QTest::newRow("empty email") << "x" << " " << "" << "helpSupportAlternativeEmailRequired";
        QTest::newRow("254 with @") << "x" << at254 << "" << "";
        QTest::newRow("255") << "x" << "x" + at254 << "" << "authValidEmail";
        QTest::newRow("no @") << "x" << "ab.c" << "" << "authValidEmail";
        QTest::newRow("inner space") << "x" << "a b@c.d" << "" << "authValidEmail";
        // Surrounding spaces are trimmed before the check, unlike the inner space in the row
        // above, which is refused.
        QTest::newRow("surrounding spaces") << "x" << "  a@b.c  " << "" << "";
        QTest::newRow("both wrong") << "" << "nope" << "helpSupportDescriptionRequired" << "authValidEmail";
    }
    // Both checks are static functions of the text alone, so no service or channel is involved.
    void formChecks()
    {
        QFETCH(QString, description);
        QFETCH(QString, email);
        QFETCH(QString, descriptionProblem);
        QFETCH(QString, emailProblem);
        QCOMPARE(SupportService::descriptionProblem(description), descriptionProblem);
        QCOMPARE(SupportService::alternativeEmailProblem(email), emailProblem);
    }

    // Known error codes map to their own sentence, both auth codes share the session-expired text,
    // and an unknown code in a JSON object gets the generic text. A body without a text "error"
    // member (HTML, no member, a number, an array) falls back to "Request failed (status)."
    void refusalMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("description_required") << 400 << QByteArray(R"({"error":"description_required"})")
                                              << "Enter a description of the issue.";
        QTest::newRow("description_too_long") << 400 << QByteArray(R"({"error":"description_too_long"})")
                                              << "Keep the description under 4,000 characters.";
        QTest::newRow("alternative_email_required")
            << 400 << QByteArray(R"({"error":"alternative_email_required"})")
            << "Enter an alternative reply email address.";
        QTest::newRow("invalid_alternative_email") << 400 << QByteArray(R"({"error":"invalid_alternative_email"})")
                                                   << "Enter a valid alternative email address.";
        QTest::newRow("alternative_email_too_long")
            << 400 << QByteArray(R"({"error":"alternative_email_too_long"})")
            << "The alternative email address is too long.";
        QTest::newRow("missing_auth") << 401 << QByteArray(R"({"error":"missing_auth"})")
                                      << "Your session has expired. Please sign in again.";
        QTest::newRow("invalid_auth") << 401 << QByteArray(R"({"error":"invalid_auth"})")
                                      << "Your session has expired. Please sign in again.";
        QTest::newRow("other code") << 429 << QByteArray(R"({"error":"slow_down"})")
                                    << "Something went wrong. Please try again.";
        QTest::newRow("HTML 502") << 502 << QByteArray("<html><body>Bad gateway</body></html>")
                                  << "Request failed (502).";
        QTest::newRow("500 without error") << 500 << QByteArray(R"({"detail":"x"})") << "Request failed (500).";
        QTest::newRow("error not text") << 400 << QByteArray(R"({"error":7})") << "Request failed (400).";
        QTest::newRow("array body") << 400 << QByteArray(R"(["description_required"])") << "Request failed (400).";
    }
    void refusalMessages()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // Queues one reply for the next httpRequest call; envelope wraps the status and body.
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(status, body)));
        try {
            // The service's exception surfaces through awaitTask into the catch below; reaching
            // QFAIL means the refusal was taken as success.
            awaitTask(service().submitRequest(QStringLiteral("a@b.c"), QStringLiteral("d")));
            QFAIL("a refused request must fail");
        } catch (const SupportServiceException& e) {
            QCOMPARE(e.message, message);
            // toString is the same message prefixed with the class name and a colon.
            QCOMPARE(e.toString(), QStringLiteral("SupportServiceException: ") + message);
        }
        QCOMPARE(core->callCount(QStringLiteral("httpRequest")), 1); // never retried
    }

    // Checks the wire format: POST to the support path with a JSON body that has description first
    // and alternative_email second, plus bearer and content-type headers.
    void requestCarriesBothTextsInOrder()
    {
        // A 201 with an empty object counts as success; nothing in the body is read.
        core->pushResult(QStringLiteral("httpRequest"), QCborValue(envelope(201, "{}")));
        awaitTask(service().submitRequest(QStringLiteral("reply@x.y"), QStringLiteral("Line \"one\"\nünïcode")));
        const QCborMap record = lastRequest();
        QCOMPARE(record.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QCOMPARE(record.value(QStringLiteral("path")).toString(), QStringLiteral("/api/v1/support"));
        const QByteArray expected =
            "{\"description\":\"Line \\\"one\\\"\\nünïcode\",\"alternative_email\":\"reply@x.y\"}";
        QCOMPARE(record.value(QStringLiteral("body")).toByteArray(), expected);
        const QCborMap headers = record.value(QStringLiteral("headers")).toMap();
        QCOMPARE(headers.value(QStringLiteral("Authorization")).toString(), QStringLiteral("Bearer header.payload.sig"));
        QCOMPARE(headers.value(QStringLiteral("Content-Type")).toString(), QStringLiteral("application/json"));
    }

    // With no token the service throws before touching the channel, so not a single httpRequest is
    // recorded.
    void signedOutSendsNothing()
    {
        AppState::instance().authToken = QString();
        QVERIFY_THROWS_EXCEPTION(SupportServiceException,
                                 awaitTask(service().submitRequest(QStringLiteral("a@b.c"), QStringLiteral("d"))));
        QCOMPARE(core->callCount(QStringLiteral("httpRequest")), 0);
    }

    // The page's send: the states it passes through and what each outcome leaves.
    void pageOutcomes_data()
    {
        QTest::addColumn<QString>("outcome"); // ok, refused, transport
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("cleared");
        // Per row: whether the page reports success, the error it shows (helpSupportSendFailed
        // stands for its translation), and whether it emits fieldsCleared.
        QTest::newRow("sent") << "ok" << true << "" << true;
        QTest::newRow("refused") << "refused" << false << "Enter a valid alternative email address." << false;
        QTest::newRow("no reply") << "transport" << false << "helpSupportSendFailed" << false;
    }
    void pageOutcomes()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, sent);
        QFETCH(QString, error);
        QFETCH(bool, cleared);
        QStringList sentTexts;
        HelpSupportDependencies deps;
        // Records what the page forwarded, then throws the row's kind of failure, if any.
        deps.submit = [&](QString email, QString description) -> QCoro::Task<> {
            sentTexts = {email, description};
            // The pause keeps the send in flight, so sending() is still true on the lines right
            // after submit.
            co_await sleepFor(1);
            if (outcome == QLatin1String("refused"))
                throw SupportServiceException(QStringLiteral("Enter a valid alternative email address."));
            if (outcome == QLatin1String("transport"))
                throw ApiNetworkException(QStringLiteral("down"));
        };
        // Signed out: no email is known, so signedInEmail() must read as an empty string.
        deps.signedInEmail = [] { return std::optional<QString>(); };
        HelpSupportPageController page(deps);
        page.open();
        QSignalSpy clearedSpy(&page, &HelpSupportPageController::fieldsCleared);
        // submit takes (description, email), trims both and forwards them to deps.submit as
        // (email, description), as the comparison of sentTexts shows.
        QVERIFY(page.submit(QStringLiteral("  Broken  "), QStringLiteral(" me@x.y ")));
        QVERIFY(page.sending());
        // While a send is pending, a second submit returns false and never reaches deps.submit;
        // sentTexts still holds the first texts afterwards.
        QVERIFY(!page.submit(QStringLiteral("again"), QStringLiteral("me@x.y"))); // one at a time
        QTRY_VERIFY(!page.sending());
        QCOMPARE(sentTexts, (QStringList{QStringLiteral("me@x.y"), QStringLiteral("Broken")}));
        QCOMPARE(page.sent(), sent);
        // A refusal shows the server's message as given; a transport failure shows the translated
        // send-failed text, not the exception's own text.
        QCOMPARE(page.error(), error == QLatin1String("helpSupportSendFailed") ? qtTrId("helpSupportSendFailed") : error);
        QCOMPARE(clearedSpy.count(), cleared ? 1 : 0);
        QCOMPARE(page.signedInEmail(), QString());
    }

    // Both fields fail at once: 4001 characters is one over the description limit, and 251 + 4 =
    // 255 characters is one over the address limit. The page names each field's error and starts
    // no send.
    void invalidFormSendsNothingAndNamesTheField()
    {
        int sends = 0;
        HelpSupportDependencies deps;
        deps.submit = [&](QString, QString) -> QCoro::Task<> {
            ++sends;
            co_return;
        };
        HelpSupportPageController page(deps);
        page.open();
        QVERIFY(!page.submit(QString(4001, QLatin1Char('x')), QString(251, QLatin1Char('a')) + QStringLiteral("@b.c")));
        QCOMPARE(page.descriptionError(), QStringLiteral("helpSupportDescriptionTooLong"));
        QCOMPARE(page.emailError(), QStringLiteral("authValidEmail"));
        QVERIFY(!page.sending());
        QCOMPARE(sends, 0);
    }

    // A new send clears the earlier success at once, so sent() is false and sending() true until
    // the second send completes.
    void secondSubmitHidesTheSuccessWhileSending()
    {
        HelpSupportDependencies deps;
        deps.submit = [](QString, QString) -> QCoro::Task<> { co_await sleepFor(5); };
        HelpSupportPageController page(deps);
        page.open();
        QVERIFY(page.submit(QStringLiteral("one"), QStringLiteral("a@b.c")));
        QTRY_VERIFY(page.sent());
        QVERIFY(page.submit(QStringLiteral("two"), QStringLiteral("a@b.c")));
        QVERIFY(!page.sent());
        QVERIFY(page.sending());
        QTRY_VERIFY(page.sent());
    }

    // Closing the page while a send is in flight lets the task finish but drops its result: no
    // success state and no fieldsCleared.
    void resultAfterLeavingThePageIsDropped()
    {
        HelpSupportDependencies deps;
        deps.submit = [](QString, QString) -> QCoro::Task<> { co_await sleepFor(5); };
        HelpSupportPageController page(deps);
        page.open();
        QSignalSpy clearedSpy(&page, &HelpSupportPageController::fieldsCleared);
        QVERIFY(page.submit(QStringLiteral("one"), QStringLiteral("a@b.c")));
        page.close();
        // sending() still returns to false after close, so the page is not left busy.
        QTRY_VERIFY(!page.sending());
        QVERIFY(!page.sent());
        QCOMPARE(clearedSpy.count(), 0);
    }

    // opens is what the fake openUrl returns, and notice says whether the open-failed notice must
    // appear. The empty link shows the notice even though openUrl would report success.
    void telegramLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("notice");
        QTest::newRow("opened") << "https://t.me/zembrio_support_bot?start=x" << true << false;
        QTest::newRow("refused") << "https://t.me/zembrio_support_bot" << false << true;
        QTest::newRow("no link configured") << "" << true << true;
    }
    void telegramLink()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        QFETCH(bool, notice);
        QList<QUrl> opened;
        HelpSupportDependencies deps;
        deps.telegramUrl = QUrl(link);
        deps.openUrl = [&](QUrl url) {
            opened << url;
            return opens;
        };
        HelpSupportPageController page(deps);
        page.open();
        page.openTelegram();
        // For the empty link only the notice is checked, not what openUrl received.
        if (!link.isEmpty())
            QCOMPARE(opened, QList<QUrl>{QUrl(link)}); // exactly as configured
        QCOMPARE(Notices::instance()->text(), notice ? qtTrId("helpSupportTelegramOpenFailed") : QString());
    }

    // removed is what exportRemoved() reports: 3 after a save, -1 when nothing was written or the
    // write threw; failed says whether exportFailed() is set.
    void exportDiagnostics_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<int>("removed");
        QTest::addColumn<bool>("failed");
        QTest::newRow("saved") << true << false << 3 << false;
        QTest::newRow("cancelled") << false << false << -1 << false;
        QTest::newRow("cannot write") << true << true << -1 << true;
    }
    void exportDiagnostics()
    {
        QFETCH(bool, choose);
        QFETCH(bool, writeFails);
        QFETCH(int, removed);
        QFETCH(bool, failed);
        // Held by a shared pointer so the lambda given to the page keeps it alive and the test can
        // read asked afterwards.
        auto chooser = std::make_shared<FixedChooser>();
        if (choose)
            chooser->answer = QStringLiteral("/somewhere/diag.txt");
        QStringList written;
        HelpSupportDependencies deps;
        // The page reaches the chooser through a function returning a reference, so each call gets
        // this same instance.
        deps.chooser = [chooser]() -> FileChooser& { return *chooser; };
        // Called only once a path was chosen; a cancelled dialog leaves written empty.
        deps.exportTo = [&](QString path) {
            written << path;
            if (writeFails)
                throw DiagnosticsExportException(QStringLiteral("disk full"));
            // The outcome carries the removed count that exportRemoved() must report (3) and a
            // redactor value that is not checked here.
            return DiagnosticsExport::Outcome{3, DiagnosticsRedactor::Token};
        };
        HelpSupportPageController page(deps);
        page.open();
        page.exportDiagnostics();
        // Waits until the export has run to its end, whichever way it ends, before checking what
        // it left.
        QTRY_VERIFY(!page.exporting());
        QCOMPARE(chooser->asked, 1);
        QCOMPARE(written, choose ? QStringList{QStringLiteral("/somewhere/diag.txt")} : QStringList());
        QCOMPARE(page.exportRemoved(), removed);
        QCOMPARE(page.exportFailed(), failed);
    }

    // The lambdas in these tests capture locals by reference, so every test must end with no
    // detached task still running.
    void cleanup() { QTRY_COMPARE(detachedTasksRunning(), 0); }
};

// The support tests need an event loop but no windows.
QTEST_GUILESS_MAIN(TestHelpSupport)
#include "tst_help_support.moc"
