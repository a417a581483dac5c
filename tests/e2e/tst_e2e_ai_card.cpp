// The AI tab, the skills tab and the model level end to end: the real app against the backend
// stand-in and the AI-server stand-in with its gateway (timings shortened through the dev config).

#include "e2e_flows.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace e2e;

namespace {
const QString password = QStringLiteral("correct horse battery");
constexpr int readyDeadlineMs = 30'000;
const QString failingSkill = QStringLiteral("translator");
const QString failingMessage = QStringLiteral("Could not fetch the translator package");
} // namespace

class TestE2eAiCard : public QObject {
    Q_OBJECT

    std::unique_ptr<E2eStack> stack;
    std::unique_ptr<BackendClient> backend;
    // Set by init for each test's user; the token is sent as a Bearer credential when a test
    // creates the server directly.
    QString email;
    QString token;

    InspectorClient& app() { return stack->inspector(); }

    QString appLog() const
    {
        // The app's error log under the stack folder; an empty string comes back when the file
        // cannot be opened.
        QFile file(stack->folder() + QStringLiteral("/logs/app.err"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The app's preference files, as stored on disk.
    QString storedPreferences() const
    {
        QString all;
        // Joins every file under config, subfolders included; callers only search for a substring,
        // so file order does not matter.
        QDirIterator it(stack->folder() + QStringLiteral("/config"), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(file.readAll());
        }
        return all;
    }

    QJsonObject server()
    {
        // The backend's record of this user's AI server; the tests read its status, model_level,
        // applied_model_level and gateway_admin_token fields.
        return backend->call("GET", QStringLiteral("/dev/ai/server?email=") + email).body;
    }

    int setProvisioningSeconds(int seconds)
    {
        // Returns the HTTP status; the tests expect 200.
        return backend
            ->call("POST", QStringLiteral("/dev/lifetimes"),
                   {{QStringLiteral("provisioning_seconds"), seconds}})
            .status;
    }

    // Connected, with the tab `tab` open (the sheet slides open as the tunnel connects; a tap lands
    // once it is in place).
    bool openTab(const QString& tab, const QString& waitFor)
    {
        // The AI tab is visible only once connected, so the connect button is pressed only when
        // the tab is hidden; a failed press ends the attempt.
        if (!app().isVisible(QStringLiteral("home_ai_tab")) &&
            !ok(app().click(QStringLiteral("home_connect_button"))))
            return false;
        return openHomeTab(app(), tab, waitFor);
    }

    // Clicks `name` until `until` holds (a tap made while the sheet still moves may miss).
    bool clickUntil(const QString& name, const std::function<bool()>& until, int deadlineMs = stepDeadlineMs)
    {
        // The condition is checked before each click, so no click follows once it holds, and again
        // straight after, so a tap that landed ends the wait in the same round. Click results are
        // ignored because missed taps are expected.
        return InspectorClient::waitFor(
            [&] {
                if (until())
                    return true;
                app().click(name);
                return until();
            },
            deadlineMs);
    }

private Q_SLOTS:
    void init()
    {
        E2eStack::Options options;
        options.startAi = true;
        // The 1500 ms install delay keeps a skill's installing state on screen long enough to be
        // seen; the failing-skill argument takes the form name=message.
        options.aiArgs =
            QStringList{QStringLiteral("--install-delay-ms"), QStringLiteral("1500"),
                        QStringLiteral("--failing-skill"), failingSkill + QLatin1Char('=') + failingMessage};
        // Short poll intervals let server and skill status changes show within the test's
        // deadlines.
        options.devConfig.insert(QStringLiteral("ai_status_poll_ms"), 500);
        options.devConfig.insert(QStringLiteral("skills_poll_ms"), 300);
        const QString error = bringUpStack(stack, backend, options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        email = uniqueEmail("aicard");
        token = signUpAndReachHome(app(), *backend, email, password);
        QVERIFY(!token.isEmpty());
    }

    void cleanup() { reportAndStop(stack, backend); }

    // Reserve → provisioning with its progress → ready → the week's usage → a skill installed, and one
    // whose installation fails with the server's error; a smart tip's prompt into the chat.
    void reserveUntilReadyThenInstall()
    {
        // Six seconds of provisioning keeps the setting-up state on screen for a while and still
        // ends well inside readyDeadlineMs.
        QCOMPARE(setProvisioningSeconds(6), 200);
        // Usage is filed under today's UTC date so it falls in the current week; the 7 requests
        // and 2.5 cost are what the tab must show as "7 requests this week" and "50% of weekly
        // limit".
        const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
        QCOMPARE(backend
                     ->call("POST", QStringLiteral("/dev/ai/usage"),
                            {{QStringLiteral("email"), email},
                             {QStringLiteral("day"), today},
                             {QStringLiteral("cost"), 2.5},
                             {QStringLiteral("request_count"), 7}})
                     .status,
                 200);

        QVERIFY(openTab(QStringLiteral("home_ai_tab"), QStringLiteral("ai_reserve_button")));
        QCOMPARE(textOf(app(), QStringLiteral("ai_reserve_title")), QStringLiteral("Reserve AI Backend"));
        // Matches a percentage of one or two digits, e.g. "Setting Up Your AI 0%" or "Setting Up
        // Your AI 42%".
        const QRegularExpression settingUp(QStringLiteral("^Setting Up Your AI \\d{1,2}%$"));
        QVERIFY(clickUntil(QStringLiteral("ai_reserve_button"), [&] {
            return settingUp.match(textOf(app(), QStringLiteral("ai_reserve_title"))).hasMatch();
        }));
        // Once the title reads as setting up, the backend must hold the server as provisioning.
        QCOMPARE(server().value(QStringLiteral("status")).toString(), QStringLiteral("provisioning"));
        // The percentage climbs with the seconds.
        QVERIFY(InspectorClient::waitFor(
            [&] {
                return textOf(app(), QStringLiteral("ai_reserve_title")) ==
                       QLatin1String("Setting Up Your AI 1%");
            },
            readyDeadlineMs));

        // Ready on a poll: the tiles and the week's usage.
        QVERIFY(InspectorClient::waitFor([&] { return app().isVisible(QStringLiteral("ai_assistant_tile")); },
                                         readyDeadlineMs));
        QVERIFY(InspectorClient::waitFor([&] {
            return textOf(app(), QStringLiteral("ai_usage_requests")) ==
                   QLatin1String("7 requests this week");
        }));
        QCOMPARE(textOf(app(), QStringLiteral("ai_usage_percent")), QStringLiteral("50% of weekly limit"));
        QCOMPARE(textOf(app(), QStringLiteral("ai_usage_title")), QStringLiteral("AI Pro"));
        // The reserve card is replaced by the tiles once the server is ready.
        QVERIFY(!app().isVisible(QStringLiteral("ai_reserve_card")));

        // Skills: install one; it shows as installing, then installed at the top.
        QVERIFY(openTab(QStringLiteral("home_skills_tab"), QStringLiteral("skills_search_field")));
        // A name of the form "card/child" addresses a child inside that card;
        // "skills_installed_list/" plus the card name checks that the card sits in the installed
        // list.
        const QString pdf = QStringLiteral("skill_card_pdf-tools");
        QVERIFY(ok(app().click(pdf + QStringLiteral("/skill_install_button"))));
        QVERIFY(InspectorClient::waitFor(
            [&] { return app().isVisible(pdf + QStringLiteral("/skill_installing")); }));
        QVERIFY(InspectorClient::waitFor(
            [&] { return app().isVisible(pdf + QStringLiteral("/skill_installed_badge")); },
            readyDeadlineMs));
        QVERIFY(app().isVisible(QStringLiteral("skills_installed_list/") + pdf));

        // The server reports the failing one's error on its card, which offers to try again.
        const QString translator = QStringLiteral("skill_card_") + failingSkill;
        QVERIFY(ok(app().click(translator + QStringLiteral("/skill_install_button"))));
        QVERIFY(InspectorClient::waitFor(
            [&] { return textOf(app(), translator + QStringLiteral("/skill_error_text")) == failingMessage; },
            readyDeadlineMs));
        QCOMPARE(textOf(app(), translator + QStringLiteral("/skill_install_button")),
                 QStringLiteral("Retry"));

        // A smart tip's prompt lands in the chat's input, unsent.
        QVERIFY(openTab(QStringLiteral("home_ai_tab"), QStringLiteral("smart_tips_tile")));
        QVERIFY(clickUntil(QStringLiteral("smart_tips_tile"),
                           [&] { return app().topPage() == QLatin1String("SmartTipsPage"); }));
        QVERIFY(ok(app().click(QStringLiteral("smart_tip_2/smart_tip_use_prompt"))));
        QVERIFY(topPageIs(app(), QStringLiteral("ChatPage")));
        QCOMPARE(textOf(app(), QStringLiteral("chatInput")),
                 QStringLiteral(
                     "Review the inbox sources I connect for order, billing, and support updates. Send me "
                     "a daily summary with urgent items first."));
        // No first chat bubble means the prompt was placed in the input and not sent.
        QVERIFY(!app().find(QStringLiteral("chatBubble_0")).value(QStringLiteral("found")).toBool());

        // The gateway's credential never reaches the app's log.
        const QString gatewayToken = server().value(QStringLiteral("gateway_admin_token")).toString();
        // An empty token would make the log check below pass for any log, so it must be present.
        QVERIFY(!gatewayToken.isEmpty());
        QVERIFY(!appLog().contains(gatewayToken));
        // The log does hold the install request to the AI server's port 18800, so the log is being
        // written and the missing token is meaningful.
        QVERIFY(
            appLog().contains(QStringLiteral("[skills] install pdf-tools → https://%1:18800/skills/install")
                                  .arg(stack->aiAddress())));
    }

    // Advanced chosen while the server is set up is saved, not applied live; a confirmed deletion
    // (after a cancelled one) removes the server and the cached level.
    void modelLevelWhileProvisioningAndDelete()
    {
        // Six hundred seconds keeps the server provisioning for the rest of this test.
        QCOMPARE(setProvisioningSeconds(600), 200);
        // The server is created straight through the API with the user's token, not through the
        // reserve button.
        const auto created =
            backend->call("POST", QStringLiteral("/api/v1/ai/droplets"), {},
                          {{QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()}});
        QCOMPARE(created.body.value(QStringLiteral("status")).toString(), QStringLiteral("provisioning"));

        QVERIFY(openTab(QStringLiteral("home_settings_tab"), QStringLiteral("settings_ai_model_row")));
        // Lite is the level shown before any choice.
        QVERIFY(InspectorClient::waitFor([&] {
            return textOf(app(), QStringLiteral("settings_ai_model_value")) == QLatin1String("Lite");
        }));
        QVERIFY(clickUntil(QStringLiteral("settings_ai_model_row"),
                           [&] { return app().isVisible(QStringLiteral("ai_model_option_advanced")); }));
        QVERIFY(ok(app().click(QStringLiteral("ai_model_option_advanced"))));
        QVERIFY(InspectorClient::waitFor([&] {
            // The backend stores the chosen level, while applied_model_level stays null and no
            // apply line is logged, so it is saved but not pushed to the provisioning server.
            return server().value(QStringLiteral("model_level")).toString() == QLatin1String("advanced");
        }));
        QVERIFY(InspectorClient::waitFor(
            [&] { return storedPreferences().contains(QStringLiteral("advanced")); }));
        QVERIFY(server().value(QStringLiteral("applied_model_level")).isNull());
        QVERIFY(!appLog().contains(QStringLiteral("[ai-model] apply")));
        // Escape sent to the sheet closes it and returns to the home page.
        QVERIFY(ok(app().request({{QStringLiteral("cmd"), QStringLiteral("key")},
                                  {QStringLiteral("name"), QStringLiteral("ai_model_sheet")},
                                  {QStringLiteral("key"), QStringLiteral("Escape")}})));
        QVERIFY(topPageIs(app(), QStringLiteral("VpnHomePage")));
        QVERIFY(InspectorClient::waitFor([&] {
            return textOf(app(), QStringLiteral("settings_ai_model_value")) == QLatin1String("Advanced");
        }));

        // Deleting: cancelled first, then confirmed.
        QVERIFY(openTab(QStringLiteral("home_ai_tab"), QStringLiteral("ai_delete_button")));
        QVERIFY(clickUntil(QStringLiteral("ai_delete_button"),
                           [&] { return app().isVisible(QStringLiteral("ai_delete_cancel")); }));
        QVERIFY(ok(app().click(QStringLiteral("ai_delete_cancel"))));
        QVERIFY(
            InspectorClient::waitFor([&] { return !app().isVisible(QStringLiteral("ai_delete_dialog")); }));
        // A cancelled deletion leaves the server provisioning and the stored level in place.
        QCOMPARE(server().value(QStringLiteral("status")).toString(), QStringLiteral("provisioning"));
        QVERIFY(storedPreferences().contains(QStringLiteral("ai_model_level")));

        QVERIFY(clickUntil(QStringLiteral("ai_delete_button"),
                           [&] { return app().isVisible(QStringLiteral("ai_delete_confirm")); }));
        QVERIFY(ok(app().click(QStringLiteral("ai_delete_confirm"))));
        QVERIFY(
            InspectorClient::waitFor([&] { return app().isVisible(QStringLiteral("ai_reserve_button")); }));
        // After confirmation the backend reports the server as missing and the app removes the
        // stored level.
        QCOMPARE(server().value(QStringLiteral("status")).toString(), QStringLiteral("missing"));
        QVERIFY(!storedPreferences().contains(QStringLiteral("ai_model_level")));
    }
};

QTEST_GUILESS_MAIN(TestE2eAiCard)
#include "tst_e2e_ai_card.moc"
