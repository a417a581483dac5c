// The core stand-in's push provider, per notification permission state.
#include "core_harness.h"

#include "platform/local_socket_channel.h"
#include "support/qcoro_test.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// What a call gave, in one comparable text: "=text", "true"/"false", "null", "!code", "token".
QString outcome(LocalSocketChannel& channel, const QString& method)
{
    // The helper folds every call result into one short text, so each data row can list expected
    // answers as plain strings. Errors other than NativeChannelError are not caught here and leave
    // the test.
    try {
        const QCborValue v = awaitTask(channel.call(method));
        // Booleans are checked before strings, so a true result reads "true" and not "=true".
        if (v.isBool())
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (v.isNull())
            return QStringLiteral("null");
        // Only a string of exactly 64 lowercase hex digits becomes "token". Rows can then expect a
        // token without knowing its value, which differs between cores. An uppercase string or one
        // of another length falls through to the "=" form.
        if (v.isString() &&
            QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(v.toString()).hasMatch())
            return QStringLiteral("token");
        // Diagnostic notation quotes strings. A string result authorized therefore reads
        // ="authorized", which is why the expected columns use raw literals holding the quotes.
        return QLatin1Char('=') + v.toDiagnosticNotation();
    } catch (const NativeChannelError& e) {
        // The error's code follows "!", so a call failing with code permission_denied reads
        // "!permission_denied".
        return QLatin1Char('!') + e.code;
    }
}
} // namespace

// Every test function starts its own core process and backend, so no permission state carries over
// between tests or rows.
class TestCorePush : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Without a core binary nothing here can run, so the whole case is skipped, not failed.
        if (CoreProcess::binary().isEmpty())
            QSKIP("ZEMBRIO_CORE not set");
    }

    // Each row: the state the core starts in, then the answers in call order.
    void methodsPerPermissionState_data()
    {
        // Every column after state holds an expected outcome() text, in the same order as the
        // calls in methodsPerPermissionState.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("statusAfter");
        QTest::addColumn<QString>("tokenAfter");
        QTest::addColumn<QString>("disable");
        // Before the request, the token is refused. The request answers true and moves the status
        // to authorized, and from then on the token is issued.
        QTest::newRow("not_determined") << "not_determined"
                                        << R"(="not_determined")"
                                        << "!permission_denied"
                                        << "true"
                                        << R"(="authorized")"
                                        << "token"
                                        << "null";
        // Already authorized: every call succeeds, and the request answers true without changing
        // anything.
        QTest::newRow("authorized") << "authorized"
                                    << R"(="authorized")"
                                    << "token"
                                    << "true"
                                    << R"(="authorized")"
                                    << "token"
                                    << "null";
        // Denied: the request answers false and the state stays as it was, so the second token
        // call is refused again.
        QTest::newRow("denied") << "denied"
                                << R"(="denied")"
                                << "!permission_denied"
                                << "false"
                                << R"(="denied")"
                                << "!permission_denied"
                                << "null";
        // With unsupported, every push method fails the same way, including disable.
        QTest::newRow("unsupported") << "unsupported"
                                     << "!unsupported"
                                     << "!unsupported"
                                     << "!unsupported"
                                     << "!unsupported"
                                     << "!unsupported"
                                     << "!unsupported";
    }
    void methodsPerPermissionState()
    {
        QFETCH(QString, state);
        // The backend answers every request with a default Response; the core needs its URL to
        // start.
        MiniHttpServer backend([](const auto&) { return MiniHttpServer::Response{}; });
        CoreProcess core;
        // The state is passed on the core's command line. An empty result means the core started;
        // any other text is shown as the failure.
        QCOMPARE(core.start(backend.url(), {QStringLiteral("--push-permission"), state}), QString());
        LocalSocketChannel push(core.pushChannel());

        // All calls share one channel and one core, so their order matters: the "After" columns
        // test what requestNotificationPermission changed.
        QTEST(outcome(push, QStringLiteral("notificationPermissionStatus")), "status");
        QTEST(outcome(push, QStringLiteral("requestPushToken")), "token");
        QTEST(outcome(push, QStringLiteral("requestNotificationPermission")), "request");
        QTEST(outcome(push, QStringLiteral("notificationPermissionStatus")), "statusAfter");
        QTEST(outcome(push, QStringLiteral("requestPushToken")), "tokenAfter");
        QTEST(outcome(push, QStringLiteral("disablePushNotifications")), "disable");
    }

    // Both cores start authorized, so each one issues a token.
    void tokenIsStablePerCoreAndDiffersBetweenCores()
    {
        MiniHttpServer backend([](const auto&) { return MiniHttpServer::Response{}; });
        CoreProcess a, b;
        QCOMPARE(a.start(backend.url(), {QStringLiteral("--push-permission"), QStringLiteral("authorized")}),
                 QString());
        QCOMPARE(b.start(backend.url(), {QStringLiteral("--push-permission"), QStringLiteral("authorized")}),
                 QString());
        LocalSocketChannel pushA(a.pushChannel()), pushB(b.pushChannel());
        // The first token of core a is the reference. Asking core a again must give the same text,
        // and core b must give a different one.
        const QString t1 = awaitTask(pushA.call(QStringLiteral("requestPushToken"))).toString();
        QCOMPARE(awaitTask(pushA.call(QStringLiteral("requestPushToken"))).toString(), t1);
        QVERIFY(awaitTask(pushB.call(QStringLiteral("requestPushToken"))).toString() != t1);
    }

    // Faults are set on the vpn channel's `_control` and apply to push methods too.
    void faultsReachPushMethods()
    {
        MiniHttpServer backend([](const auto&) { return MiniHttpServer::Response{}; });
        CoreProcess core;
        QCOMPARE(
            core.start(backend.url(), {QStringLiteral("--push-permission"), QStringLiteral("authorized")}),
            QString());
        // Both channels belong to the same core. The vpn channel carries the _control calls that
        // change how the push channel answers.
        LocalSocketChannel vpn(core.vpnChannel());
        LocalSocketChannel push(core.pushChannel());
        // The map names the method to break, makes it fail with an error, and sets the error code
        // the caller sees.
        awaitTask(vpn.call(QStringLiteral("_control"),
                           QCborMap{{QStringLiteral("method"), QStringLiteral("requestPushToken")},
                                    {QStringLiteral("fault"), QStringLiteral("error")},
                                    {QStringLiteral("code"), QStringLiteral("boom")}}));
        // The injected code comes back through the push channel as an ordinary NativeChannelError.
        QCOMPARE(outcome(push, QStringLiteral("requestPushToken")), QStringLiteral("!boom"));
        // Changing the permission at run time, as the user would in the system settings.
        awaitTask(vpn.call(QStringLiteral("_control"),
                           QCborMap{{QStringLiteral("pushPermission"), QStringLiteral("denied")}}));
        // The permission set through _control shows at once in the next status call, with no
        // restart.
        QCOMPARE(outcome(push, QStringLiteral("notificationPermissionStatus")),
                 QStringLiteral(R"(="denied")"));
    }
};

QTEST_GUILESS_MAIN(TestCorePush)
#include "tst_core_push.moc"
