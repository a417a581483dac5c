#pragma once
// What the fault tables share: a fresh stack per test, with the backend's faults set and cleared
// through its /dev/ endpoints.

#include "e2e_flows.h"

#include <QCborMap>
#include <QTest>

namespace e2e {

class FaultFixture : public QObject {
public:
    static inline const QString password = QStringLiteral("fault-Table-Pass-8");

protected:
    std::unique_ptr<E2eStack> stack;
    std::unique_ptr<BackendClient> backend;
    QString email;

    InspectorClient& app() { return stack->inspector(); }
    QString storedToken() const { return storedSecret(stack->channelPrefix(), QStringLiteral("auth_token")); }

    // For a backend that does not answer, the core gives up after 1.5 s instead of 30; only then, so
    // that a slow machine's honest answers are not cut off.
    void setCoreBackendTimeout(int ms)
    {
        const QString error = stack->controlCore(QCborMap{{QStringLiteral("backendTimeoutMs"), ms}});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void injectFault(const QString& kind, const QString& path)
    {
        if (kind == QLatin1String("timeout"))
            setCoreBackendTimeout(1'500);
        QCOMPARE(backend->call("POST", QStringLiteral("/dev/fault"), faultBody(kind, path)).status, 200);
    }
    void clearFaults()
    {
        setCoreBackendTimeout(30'000);
        QCOMPARE(backend->call("POST", QStringLiteral("/dev/faults/clear")).status, 200);
    }

    // One row, "kind", for each kind of fault.
    static void addFaultKindRows()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : faultKinds)
            QTest::newRow(qPrintable(kind)) << kind;
    }

    void startStack()
    {
        E2eStack::Options options;
        // The stand-in: every fault is switched on in it.
        options.core = E2eStack::Core::Fake;
        options.coreArgs = QStringList{QStringLiteral("--transition-ms"), QStringLiteral("50")};
        const QString error = bringUpStack(stack, backend, options);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        email = uniqueEmail("faults");
    }

    void stopStack() { reportAndStop(stack, backend); }
};

} // namespace e2e
