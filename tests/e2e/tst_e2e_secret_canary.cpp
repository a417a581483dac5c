// Secret canaries: one account goes through every flow the app has, with each secret of the run known
// to the test (the passwords it types, the mailed and computed codes, the two-factor secret, the
// sign-in token and device secret the app keeps in the credential store, the AI server's gateway
// token, a chat text and the chat nickname, the address and title of a page visited in the private
// browser, and the code and password in a link handed to the app). Afterwards none of them may be
// readable in the app's files: settings, data (the log included), caches, temporary and runtime
// files, the app's own output (crash output included), the diagnostics export, nor in chat.db outside
// its message history, the one place a chat text (and the nickname it was sent under) belongs.
//
// A flow is a member function that drives the app and records the secrets it saw with `canary()`;
// adding one is one line in `flows()`.

#include "e2e_flows.h"

#include <functional>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace e2e;

namespace {
constexpr int aiDeadlineMs = 20'000;

// A random tag that makes each canary unique to this run.
QString tag()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace

class TestE2eSecretCanary : public QObject {
    Q_OBJECT

    struct Canary {
        QString what;
        QString value;
        bool isCode = false;     // six digits: only a stand-alone number counts as a find
        bool isChatText = false; // may appear in chat.db's message history
    };

    std::unique_ptr<E2eStack> stack;
    std::unique_ptr<BackendClient> backend;
    QList<Canary> canaries;

    // The account of the run.
    const QString email = uniqueEmail("canary");
    const QString firstPassword = QStringLiteral("Canary-First-") + tag();
    const QString newPassword = QStringLiteral("Canary-Renewed-") + tag();
    const QString chatText = QStringLiteral("canary chat text ") + tag();
    QByteArray totpKey;

    InspectorClient& app() { return stack->inspector(); }

    void canary(const QString& what, const QString& value, bool isCode = false, bool isChatText = false)
    {
        QVERIFY2(!value.isEmpty(), qPrintable(what + QStringLiteral(" is empty")));
        canaries << Canary{what, value, isCode, isChatText};
    }

    QString storedSecretOf(const QString& key) const { return storedSecret(stack->channelPrefix(), key); }

    // Connected, with the tab `tab` open (the sheet slides open as the tunnel connects; a tap lands
    // once it is in place).
    bool openTab(const QString& tab, const QString& waitFor)
    {
        return openHomeTab(app(), tab, waitFor, aiDeadlineMs);
    }

    // ---- The flows, in the order they run. ---------------------------------------------------------

    using Flow = void (TestE2eSecretCanary::*)();
    static QList<std::pair<const char*, Flow>> flows()
    {
        return {
            {"account with two-factor sign-in", &TestE2eSecretCanary::twoFactorAccount},
            {"password reset with a mailed code", &TestE2eSecretCanary::passwordReset},
            {"sign-in with the new password and a one-time code", &TestE2eSecretCanary::twoFactorSignIn},
            {"a page visited in the private browser", &TestE2eSecretCanary::privateBrowsing},
            {"a link with secrets in its path", &TestE2eSecretCanary::deepLink},
            {"VPN connected", &TestE2eSecretCanary::vpn},
            {"skill installed on the AI server", &TestE2eSecretCanary::skills},
            {"chat", &TestE2eSecretCanary::chat},
            {"diagnostics export", &TestE2eSecretCanary::diagnosticsExport},
            // Flows still to come: linked devices, account deletion.
        };
    }

    // Made at the backend: the address confirmed, two-factor sign-in switched on.
    void twoFactorAccount()
    {
        canary(QStringLiteral("first password"), firstPassword);
        const QByteArray token = backend->registerVerified(email, firstPassword).toUtf8();
        QVERIFY(!token.isEmpty());
        const QList<std::pair<QByteArray, QByteArray>> auth{{"Authorization", "Bearer " + token}};
        const BackendClient::Reply enroll =
            backend->call("POST", QStringLiteral("/api/v1/auth/2fa/enroll-start"), {}, auth);
        QCOMPARE(enroll.status, 200);
        const QString secret = enroll.body.value(QStringLiteral("secret")).toString();
        canary(QStringLiteral("two-factor secret"), secret);
        totpKey = base32Decode(secret);
        const qint64 now = serverNow(backend->call("GET", QStringLiteral("/dev/clock")));
        QVERIFY(now > 0);
        QCOMPARE(backend
                     ->call("POST", QStringLiteral("/api/v1/auth/2fa/enroll-verify"),
                            {{"code", totp(totpKey, now)}}, auth)
                     .status,
                 200);
    }

    void passwordReset()
    {
        canary(QStringLiteral("new password"), newPassword);
        const auto before = backend->lastMail(email);
        QCOMPARE(backend->call("POST", QStringLiteral("/dev/clock"), {{"advance_seconds", 5}}).status, 200);
        QVERIFY(reachAuthPage(app()));
        QVERIFY(ok(app().type(QStringLiteral("auth_email_field"), email)));
        QVERIFY(ok(app().click(QStringLiteral("authForgotPasswordLink"))));
        QVERIFY(topPageIs(app(), QStringLiteral("EmailVerifyPage")));
        std::pair<QString, double> mail;
        QVERIFY(InspectorClient::waitFor([&] {
            mail = backend->lastMail(email);
            return mail.second > before.second;
        }));
        canary(QStringLiteral("reset code"), mail.first, true);
        QVERIFY(typeCode(app(), mail.first));
        QVERIFY(topPageIs(app(), QStringLiteral("ResetPasswordPage")));
        QVERIFY(ok(app().type(QStringLiteral("resetPasswordField"), newPassword)));
        QVERIFY(ok(app().type(QStringLiteral("resetConfirmField"), newPassword)));
        QVERIFY(ok(app().click(QStringLiteral("resetSubmitButton"))));
        QVERIFY(onlyPage(app(), QStringLiteral("AuthPage")));
        QVERIFY(
            InspectorClient::waitFor([&] { return app().isVisible(QStringLiteral("auth_submit_button")); }));
    }

    void twoFactorSignIn()
    {
        // The enrolment's step is spent: one step later.
        const qint64 now =
            serverNow(backend->call("POST", QStringLiteral("/dev/clock"), {{"advance_seconds", 30}}));
        QVERIFY(now > 0);
        const QString code = totp(totpKey, now);
        canary(QStringLiteral("one-time code"), code, true);
        QVERIFY(submitSignIn(app(), email, newPassword));
        QVERIFY(topPageIs(app(), QStringLiteral("TwoFactorLoginPage")));
        QVERIFY(ok(app().type(QStringLiteral("twoFactorCodeField"), code)));
        QVERIFY(ok(app().click(QStringLiteral("twoFactorSubmit"))));
        QVERIFY(onlyPage(app(), QStringLiteral("VpnHomePage")));
        canary(QStringLiteral("sign-in token"), storedSecretOf(QStringLiteral("auth_token")));
        canary(QStringLiteral("device secret"), storedSecretOf(QStringLiteral("device_secret_v2")));
    }

    void vpn()
    {
        QVERIFY(ok(app().click(QStringLiteral("home_connect_button"))));
        QVERIFY(InspectorClient::waitFor([&] {
            return textOf(app(), QStringLiteral("home_status_label")) == QLatin1String("CONNECTION SECURED");
        }));
    }

    // A page of a site of this test, on a loopback address of its own: neither its address nor its
    // title may be kept anywhere.
    void privateBrowsing()
    {
        const QString title = QStringLiteral("Canary page ") + tag();
        QTcpServer site;
        QString host;
        for (int attempt = 0; attempt < 50 && host.isEmpty(); ++attempt) {
            const QString candidate = QStringLiteral("127.%1.%2.%3")
                                          .arg(QRandomGenerator::global()->bounded(1, 255))
                                          .arg(QRandomGenerator::global()->bounded(0, 255))
                                          .arg(QRandomGenerator::global()->bounded(2, 255));
            if (site.listen(QHostAddress(candidate), 0))
                host = candidate;
        }
        QVERIFY(!host.isEmpty());
        canary(QStringLiteral("visited host"), host);
        canary(QStringLiteral("visited page title"), title);
        QObject::connect(&site, &QTcpServer::newConnection, &site, [&site, title] {
            while (QTcpSocket* socket = site.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, title] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    const QByteArray body = "<!DOCTYPE html><html><head><title>" + title.toUtf8() +
                                            "</title></head><body><script>console.log(location.href)</script>"
                                            "</body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
        QVERIFY(InspectorClient::waitFor([&] {
            return app().find(QStringLiteral("homeBrowserButton")).value(QStringLiteral("enabled")).toBool();
        }));
        QVERIFY(ok(app().click(QStringLiteral("homeBrowserButton"))));
        QVERIFY(topPageIs(app(), QStringLiteral("BrowserPage")));
        const QString address = QStringLiteral("http://%1:%2/private/page").arg(host).arg(site.serverPort());
        QVERIFY(InspectorClient::waitFor([&] {
            return app().isVisible(QStringLiteral("browserWebView_1")) &&
                   ok(app().type(QStringLiteral("browserAddressField"), address)) &&
                   ok(app().click(QStringLiteral("browserGoButton")));
        }));
        QVERIFY(InspectorClient::waitFor(
            [&] {
                return app()
                           .request({{QStringLiteral("cmd"), QStringLiteral("property")},
                                     {QStringLiteral("name"), QStringLiteral("browserWebView_1")},
                                     {QStringLiteral("property"), QStringLiteral("title")}})
                           .value(QStringLiteral("value"))
                           .toString() == title;
            },
            aiDeadlineMs));
        QVERIFY(ok(app().click(QStringLiteral("browserCloseButton"))));
        QVERIFY(topPageIs(app(), QStringLiteral("VpnHomePage")));
    }

    // A link like the one a password reset might carry, handed to the running app by a second start.
    void deepLink()
    {
        const QString code = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
        const QString password = QStringLiteral("Link-Pass-") + tag();
        canary(QStringLiteral("code in a link"), code, true);
        canary(QStringLiteral("password in a link"), password);
        QProcess second;
        second.setProcessEnvironment(stack->appEnvironment());
        second.start(qEnvironmentVariable("ZEMBRIO_APP"),
                     {QStringLiteral("zembrio://reset/%1/%2/%3")
                          .arg(code, QString::fromLatin1(QUrl::toPercentEncoding(email)), password)});
        QVERIFY(second.waitForFinished(20'000));
        QVERIFY(InspectorClient::waitFor(
            [&] { return hasLogged(app(), QStringLiteral("Deep link: zembrio://reset")); }));
    }

    // The export the user sends to support: checked with the rest below.
    void diagnosticsExport()
    {
        QVERIFY(ok(app().request({{QStringLiteral("cmd"), QStringLiteral("push")},
                                  {QStringLiteral("type"), QStringLiteral("HelpSupportPage")}})));
        QVERIFY(topPageIs(app(), QStringLiteral("HelpSupportPage")));
        QVERIFY(ok(app().request(
            {{QStringLiteral("cmd"), QStringLiteral("saveAs")}, {QStringLiteral("path"), exportPath()}})));
        QVERIFY(ok(app().click(QStringLiteral("helpSupportExportButton"))));
        QVERIFY(InspectorClient::waitFor(
            [&] { return app().isVisible(QStringLiteral("helpSupportExportResult")); }));
        QVERIFY(QFile::exists(exportPath()));
    }
    QString exportPath() const { return QDir(stack->folder()).filePath(QStringLiteral("diagnostics.txt")); }

    void skills()
    {
        QVERIFY(backend->createReadyAiServer(storedSecretOf(QStringLiteral("auth_token"))));
        const auto server =
            backend->call("GET", QStringLiteral("/dev/ai/server?email=%1")
                                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(email))));
        canary(QStringLiteral("gateway token"),
               server.body.value(QStringLiteral("gateway_admin_token")).toString());

        QVERIFY(openTab(QStringLiteral("home_skills_tab"), QStringLiteral("skills_search_field")));
        const QString pdf = QStringLiteral("skill_card_pdf-tools");
        QVERIFY(InspectorClient::waitFor(
            [&] {
                if (app().isVisible(pdf + QStringLiteral("/skill_installed_badge")))
                    return true;
                if (!app().isVisible(pdf + QStringLiteral("/skill_installing")))
                    app().click(pdf + QStringLiteral("/skill_install_button"));
                return false;
            },
            aiDeadlineMs));
    }

    void chat()
    {
        canary(QStringLiteral("chat text"), chatText, false, true);
        // The nickname the chat signs in with is the address's local part (kept as the sender of the
        // user's messages in the history, masked everywhere else).
        QString nickname = email.section(QLatin1Char('@'), 0, 0);
        nickname.replace(QRegularExpression(QStringLiteral("[^a-zA-Z0-9_]")), QStringLiteral("_"));
        canary(QStringLiteral("chat nickname"), nickname.left(16), false, true);
        QVERIFY(openTab(QStringLiteral("home_ai_tab"), QStringLiteral("ai_assistant_tile")));
        QVERIFY(InspectorClient::waitFor(
            [&] {
                if (app().topPage() == QLatin1String("ChatPage"))
                    return true;
                app().click(QStringLiteral("ai_assistant_tile"));
                return false;
            },
            aiDeadlineMs));
        QVERIFY(InspectorClient::waitFor(
            [&] { return textOf(app(), QStringLiteral("chatStatus")) == QLatin1String("Connected"); },
            aiDeadlineMs));
        QVERIFY(ok(app().type(QStringLiteral("chatInput"), chatText)));
        QVERIFY(ok(app().click(QStringLiteral("chatSendButton"))));
        QVERIFY(InspectorClient::waitFor(
            [&] { return textOf(app(), QStringLiteral("chatBubble_1")).contains(chatText); }, aiDeadlineMs));
    }

    // ---- The search. -------------------------------------------------------------------------------

    static QString patternText(const Canary& c)
    {
        const QString escaped = QRegularExpression::escape(c.value);
        return c.isCode ? QStringLiteral("(?<![0-9])%1(?![0-9])").arg(escaped) : escaped;
    }

    QRegularExpression patternOf(bool withChatText) const
    {
        QStringList alternatives;
        for (const Canary& c : canaries)
            if (!c.isChatText || withChatText)
                alternatives << patternText(c);
        return QRegularExpression(alternatives.join(QLatin1Char('|')));
    }

    // Which canaries `text` holds, by name.
    QStringList namesIn(const QString& text) const
    {
        QStringList names;
        for (const Canary& c : canaries)
            if (QRegularExpression(patternText(c)).match(text).hasMatch())
                names << c.what;
        return names;
    }

    QStringList hitsIn(const QString& folder, const QRegularExpression& pattern,
                       const QString& skipPrefix = {}) const
    {
        QStringList hits;
        const QDir root(stack->folder());
        for (const QString& hit : filesMatching(root.filePath(folder), pattern)) {
            if (!skipPrefix.isEmpty() && QFileInfo(hit).fileName().startsWith(skipPrefix))
                continue;
            QFile file(root.filePath(folder + QLatin1Char('/') + hit));
            const QString content =
                file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
            hits
                << QStringLiteral("%1/%2 (%3)").arg(folder, hit, namesIn(content).join(QStringLiteral(", ")));
        }
        return hits;
    }

    // Every row of every table of chat.db but the message history, as text.
    QString chatDbOutsideMessages(const QString& path, QString* messages) const
    {
        QString out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("canary"));
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery tables(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), db);
                QStringList names;
                while (tables.next())
                    names << tables.value(0).toString();
                for (const QString& table : names) {
                    QSqlQuery rows(QStringLiteral("SELECT * FROM \"%1\"").arg(table), db);
                    // The history's search index (its table and the tables it keeps) is the history's
                    // words by design; nothing else may hold them.
                    const bool history =
                        table == QLatin1String("messages") || table.startsWith(QLatin1String("messages_fts"));
                    QString& into = history ? *messages : out;
                    while (rows.next())
                        for (int i = 0; i < rows.record().count(); ++i)
                            into += rows.value(i).toString() + QLatin1Char('\n');
                }
                // The schema itself (names, defaults) is outside the history too.
                QSqlQuery schema(QStringLiteral("SELECT sql FROM sqlite_master"), db);
                while (schema.next())
                    out += schema.value(0).toString() + QLatin1Char('\n');
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("canary"));
        return out;
    }

private Q_SLOTS:
    void init()
    {
        E2eStack::Options options;
        options.startAi = true;
        options.aiArgs = QStringList{QStringLiteral("--install-delay-ms"), QStringLiteral("300")};
        options.devConfig.insert(QStringLiteral("ai_status_poll_ms"), 500);
        options.devConfig.insert(QStringLiteral("skills_poll_ms"), 300);
        options.appEnv.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        const QString error = bringUpStack(stack, backend, options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        canaries.clear();
    }

    void cleanup() { reportAndStop(stack, backend); }

    void noSecretLeftReadable()
    {
        for (const auto& [name, flow] : flows()) {
            (this->*flow)();
            if (QTest::currentTestFailed()) {
                qWarning("flow failed: %s", name);
                return;
            }
        }
        // A clean exit flushes whatever is still buffered.
        stack->stopApp();

        const QRegularExpression anySecret = patternOf(false);
        const QRegularExpression anySecretOrChat = patternOf(true);
        QStringList hits;
        // chat.db and its journal files may hold the chat text; everything else may not.
        for (const char* folder : {"config", "data", "cache", "tmp", "runtime"}) {
            hits << hitsIn(QLatin1String(folder), anySecretOrChat, QStringLiteral("chat.db"));
            QDirIterator chatFiles(QDir(stack->folder()).filePath(QLatin1String(folder)),
                                   {QStringLiteral("chat.db*")}, QDir::Files, QDirIterator::Subdirectories);
            while (chatFiles.hasNext()) {
                QFile file(chatFiles.next());
                if (file.open(QIODevice::ReadOnly) &&
                    anySecret.match(QString::fromLatin1(file.readAll())).hasMatch())
                    hits << file.fileName();
            }
        }
        // The app's own output (crash reports included); the stand-ins' logs are theirs.
        for (const QString& hit : hitsIn(QStringLiteral("logs"), anySecretOrChat))
            if (hit.startsWith(QStringLiteral("logs/app.")))
                hits << hit;

        // chat.db: the chat text in the history and nowhere else.
        QDirIterator db(QDir(stack->folder()).filePath(QStringLiteral("data")), {QStringLiteral("chat.db")},
                        QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(db.hasNext(), "no chat.db in the data folder");
        QString messages;
        const QString outside = chatDbOutsideMessages(db.next(), &messages);
        QVERIFY2(messages.contains(chatText), "the chat text is not in the history");
        if (anySecretOrChat.match(outside).hasMatch())
            hits << QStringLiteral("chat.db outside the messages (%1)")
                        .arg(namesIn(outside).join(QStringLiteral(", ")));

        // The diagnostics export.
        QFile exported(exportPath());
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QString exportedText = QString::fromUtf8(exported.readAll());
        QVERIFY2(exportedText.contains(QStringLiteral("[chat]")), "the export holds the log");
        if (anySecretOrChat.match(exportedText).hasMatch())
            hits << QStringLiteral("diagnostics export (%1)")
                        .arg(namesIn(exportedText).join(QStringLiteral(", ")));

        // The search covered this run's log.
        QDirIterator logs(QDir(stack->folder()).filePath(QStringLiteral("data")),
                          {QStringLiteral("zembrio.log*")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(logs.hasNext(), "no log file in the data folder");
        QVERIFY2(hits.isEmpty(), qPrintable(hits.join(QStringLiteral("; "))));
    }
};

QTEST_GUILESS_MAIN(TestE2eSecretCanary)
#include "tst_e2e_secret_canary.moc"
