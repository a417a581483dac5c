/*
 * Checks that the new-account action of DeviceLimitDialogController ends the session once, even
 * under repeated taps, while closing the dialog keeps the session. Each test starts from init,
 * which installs a fresh shared store holding the token, puts the same token in AppState, and
 * builds a stack of VpnHomePage with the dialog pushed on top. The controller gets the dialog's
 * entry id from that push. The store's slow removal keeps a run in flight, so a test can tap
 * again, close, or change the stack before the run finishes.
 */
#include "base/async.h"
#include "navigation/navigator.h"
#include "services/app_state.h"
#include "services/auth_service.h"
#include "support/fake_stores.h"
#include "support/navigation_policy.h"
#include "support/qcoro_test.h"
#include "widgets/device_limit_dialog.h"

#include <QTest>

namespace {
// Written both to the store under AuthService::tokenKey and to AppState in init, so each test can
// check whether either copy survives.
const QString kToken = QStringLiteral("header.payload.signature");

// A key store whose deletion takes a moment, so a second tap can arrive while the first one runs.
class SlowSecureStore final : public SecureStore {
public:
    // Reads, contains checks and writes finish at once; only remove suspends.
    QCoro::Task<std::optional<QString>> read(const QString& key) override
    {
        co_return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    QCoro::Task<bool> contains(const QString& key) override { co_return values.contains(key); }
    QCoro::Task<> write(const QString& key, const QString& value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(const QString& key) override
    {
        // Counted before the wait, so a second concurrent run shows up here even before either run
        // finishes.
        ++removals;
        // The pause leaves time to tap again, close, or replace the stack while the deletion is
        // pending.
        co_await sleepFor(30);
        // When set, the key stays in values and the PlatformError reaches the caller after the
        // pause.
        if (failRemove)
            throw PlatformError(QStringLiteral("test"), QStringLiteral("store locked"));
        values.remove(key);
    }
    QCoro::Task<> removeAll() override
    {
        values.clear();
        co_return;
    }

    QMap<QString, QString> values;
    int removals = 0;
    bool failRemove = false;
};
} // namespace

class TestDeviceLimitDialog : public QObject {
    Q_OBJECT

    // Where a sign-in or the end of a session leads, as the application root installs it.
    const std::unique_ptr<NavigationPolicy> policy = navigationPolicy();

    // Shared because SecureStore::setShared takes it while the tests still read its counters and
    // values.
    std::shared_ptr<SlowSecureStore> store;
    std::unique_ptr<DeviceLimitDialogController> dialog;
    // Id returned by the Navigator push, handed to the controller through setEntryId.
    int dialogEntry = 0;

private Q_SLOTS:
    void init()
    {
        store = std::make_shared<SlowSecureStore>();
        store->values.insert(AuthService::tokenKey, kToken);
        SecureStore::setShared(store);
        AppState::instance().reset();
        AppState::instance().authToken = kToken;
        Navigator::instance()->replaceAll(QStringLiteral("VpnHomePage"));
        dialogEntry =
            Navigator::instance()->push(QStringLiteral("DeviceLimitDialog"), {}, Navigator::Kind::Dialog);
        dialog = std::make_unique<DeviceLimitDialogController>();
        dialog->setEntryId(dialogEntry);
    }

    // Only the controller is dropped here; the next init replaces the store, AppState and the
    // stack.
    void cleanup() { dialog.reset(); }

    void newAccountTappedTwiceRunsOnce()
    {
        dialog->createNewAccount();
        QVERIFY(dialog->busy());
        dialog->createNewAccount();
        // Both the second tap and the close arrive while the first run is still waiting in the
        // store, and the stack must stay unchanged.
        dialog->dismiss(); // the close button is disabled while busy
        QCOMPARE(Navigator::instance()->typeNames(),
                 (QStringList{QStringLiteral("VpnHomePage"), QStringLiteral("DeviceLimitDialog")}));
        // The store's deletion starts before the first wait: a second run would have started one too.
        QCOMPARE(store->removals, 1);

        // QTRY_COMPARE keeps the event loop running until the slow removal ends and the single run
        // replaces the whole stack with AuthPage.
        QTRY_COMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("AuthPage")});
        // Still one after the run completes, so the second tap never started a deletion of its
        // own.
        QCOMPARE(store->removals, 1);
        QVERIFY(!store->values.contains(AuthService::tokenKey));
        QVERIFY(!AppState::instance().authToken);
    }

    void closingLeavesTheSessionAlone()
    {
        // Not busy, so closing pops only the dialog and no removal starts.
        dialog->dismiss();
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("VpnHomePage")});
        QCOMPARE(store->values.value(AuthService::tokenKey), kToken);
        QCOMPARE(AppState::instance().authToken, std::optional<QString>(kToken));
        QCOMPARE(store->removals, 0);
    }

    void aStoreThatCannotDeleteStillEndsTheSession()
    {
        store->failRemove = true;
        // QTest fails the test if this expected warning is not logged.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("clearing the stored token failed")));
        // Awaited directly so the test waits for the whole run, including the failed removal.
        awaitTask(dialog->startNewAccount());
        QVERIFY(!AppState::instance().authToken);
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("AuthPage")});
    }

    void dialogGoneMeanwhileDoesNotNavigate()
    {
        // QCoro tasks start eagerly, so when this returns the run is already suspended inside the
        // store's removal.
        QCoro::Task<> run = dialog->startNewAccount();
        // Something else takes over the stack while the token is being deleted.
        Navigator::instance()->replaceAll(QStringLiteral("LockScreen"));
        awaitTask(std::move(run));
        QVERIFY(!store->values.contains(AuthService::tokenKey));
        // The token is still deleted, but the LockScreen stays because the dialog's entry is no
        // longer on the stack.
        QCOMPARE(Navigator::instance()->typeNames(), QStringList{QStringLiteral("LockScreen")});
    }
};

QTEST_MAIN(TestDeviceLimitDialog)
#include "tst_device_limit_dialog.moc"
