/*
 * Exercises KeychainSecureStore against the OS credential store under a service name made unique
 * by a random UUID, so separate runs never see each other's entries. Each store call is a
 * coroutine awaited to completion. The tests cover a write, read, contains and remove round trip
 * with non-ASCII text, removeAll over SecureStore::applicationKeys(), and isolation between two
 * service names. The whole case is skipped when no D-Bus session bus is present.
 */
#include "base/errors.h"
#include "platform/secure_store.h"
#include "support/qcoro_test.h"

#include <QTest>
#include <QUuid>

// Runs against the real OS credential store (the test runner provides a private, unlocked keyring).
class TestSecureStore : public QObject {
    Q_OBJECT

    QString service = QStringLiteral("zembrio-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no session bus: run through scripts/run-tests");
    }

    void writeReadRemove()
    {
        KeychainSecureStore store(service);
        QCOMPARE(awaitTask(store.read(QStringLiteral("auth_token"))), std::nullopt);
        QVERIFY(!awaitTask(store.contains(QStringLiteral("auth_token"))));
        // The accented characters must come back unchanged from the keyring.
        awaitTask(store.write(QStringLiteral("auth_token"), QStringLiteral("héllo.wörld")));
        QCOMPARE(awaitTask(store.read(QStringLiteral("auth_token"))),
                 std::optional<QString>(u"héllo.wörld"_qs));
        QVERIFY(awaitTask(store.contains(QStringLiteral("auth_token"))));
        awaitTask(store.remove(QStringLiteral("auth_token")));
        QCOMPARE(awaitTask(store.read(QStringLiteral("auth_token"))), std::nullopt);
        // Removing a key that is already gone must complete without an error.
        awaitTask(store.remove(QStringLiteral("auth_token"))); // removing nothing is fine
    }

    void removeAllClearsEveryApplicationKey()
    {
        KeychainSecureStore store(service);
        for (const QString& key : SecureStore::applicationKeys())
            awaitTask(store.write(key, QStringLiteral("value-of-") + key));
        awaitTask(store.removeAll());
        for (const QString& key : SecureStore::applicationKeys())
            QCOMPARE(awaitTask(store.read(key)), std::nullopt);
    }

    void servicesAreIsolated()
    {
        KeychainSecureStore a(service + QStringLiteral("-a"));
        KeychainSecureStore b(service + QStringLiteral("-b"));
        awaitTask(a.write(QStringLiteral("device_secret_v2"), QStringLiteral("a-secret")));
        QCOMPARE(awaitTask(b.read(QStringLiteral("device_secret_v2"))), std::nullopt);
        // Clears the written entry so the keyring is left as it was found.
        awaitTask(a.removeAll());
    }
};

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
