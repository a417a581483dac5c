// The desktop's text size and reduced-motion wish: the clamp, the environment's overrides, the portal's
// values, and a settings portal of our own on a private bus that answers and then changes its mind.
#include "platform/desktop_appearance.h"
#include "support/private_bus.h"
#include "support/qcoro_test.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

namespace {
// Stands in for xdg-desktop-portal's Settings interface: answers Read from a table and can announce a
// change.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keeps its own connection; registration, replies sent by hand and announcements all go out
    // through it, so the appearance under test must use a different connection to be a separate
    // client on the bus.
    explicit FakeSettingsPortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    {}

    bool registerOnBus()
    {
        // Exports the slots and signals at the portal's well-known object path and then claims its
        // well-known service name; the && means the name is not claimed when the export fails.
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
               m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    void announce(const QString& nameSpace, const QString& key, const QVariant& value)
    {
        // The signal carries namespace, key and value. The value is wrapped in QDBusVariant so it
        // travels as a D-Bus variant, which AnnouncementCounter::onChanged expects as its third
        // argument.
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        m_bus.send(signal);
    }

    // Keyed by namespace, one space, then key, e.g. "org.gnome.desktop.interface
    // enable-animations"; Read builds the same string to look a value up.
    QHash<QString, QVariant> values; // "namespace key" → value
    // Counts every Read call, found or not; followsThePortal uses it to check which lookups the
    // appearance made.
    int reads = 0;

public Q_SLOTS:
    // The old method: the value comes wrapped in one more variant.
    QDBusVariant Read(const QString& nameSpace, const QString& key, const QDBusMessage& message)
    {
        // Counted before the lookup so that calls answered with NotFound are included too.
        ++reads;
        const auto it = values.constFind(nameSpace + u' ' + key);
        if (it == values.constEnd()) {
            // With a delayed reply, QtDBus does not send the slot's return value, so the error
            // sent here is the caller's only answer and the empty return below is discarded.
            message.setDelayedReply(true);
            m_bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                QStringLiteral("Requested setting not found")));
            return {};
        }
        // The outer variant is the reply's own variant type; the inner one is the extra wrapping
        // the old Read method adds around the value.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
    }

private:
    QDBusConnection m_bus;
};

// Counts the portal's change announcements that reached one connection.
class AnnouncementCounter : public QObject {
    Q_OBJECT
public:
    int seen = 0;
public Q_SLOTS:
    // Counts every SettingChanged that arrives on the subscribed connection, whatever its
    // namespace, key or value.
    void onChanged(const QString&, const QString&, const QDBusVariant&) { ++seen; }
};

const QString freedesktop = QStringLiteral("org.freedesktop.appearance");
const QString gnome = QStringLiteral("org.gnome.desktop.interface");
} // namespace

class TestDesktopAppearance : public QObject {
    Q_OBJECT

    PrivateBus bus;
    // Stays false when the private bus cannot start; the tests that need it are skipped with
    // busProblem as the reason, while the pure tests still run.
    bool busReady = false;
    QString busProblem;

private Q_SLOTS:
    void initTestCase() { busReady = bus.start(&busProblem); }

    void textScaleClamp_data()
    {
        QTest::addColumn<double>("system");
        QTest::addColumn<double>("shown");
        QTest::newRow("smaller") << 0.8 << 1.0;
        QTest::newRow("normal") << 1.0 << 1.0;
        QTest::newRow("a little larger") << 1.15 << 1.15;
        // The clamp keeps the system scale between 1.0 and 1.3: 0.8 is raised to 1.0, 2.0 is
        // lowered to 1.3, and 1.15 passes through unchanged.
        QTest::newRow("much larger") << 2.0 << 1.3;
    }
    void textScaleClamp()
    {
        QFETCH(double, system);
        QFETCH(double, shown);
        // Empty overrides, so the system scale set next is the only input.
        DesktopAppearance appearance({});
        appearance.setSystemTextScale(system);
        QCOMPARE(appearance.textScale(), shown);
    }

    void overrides_data()
    {
        QTest::addColumn<QByteArray>("motion");
        QTest::addColumn<QByteArray>("scale");
        QTest::addColumn<int>("reduce");       // -1: no override
        QTest::addColumn<double>("textScale"); // 0: no override
        QTest::newRow("unset") << QByteArray() << QByteArray() << -1 << 0.0;
        QTest::newRow("reduce") << QByteArray("1") << QByteArray() << 1 << 0.0;
        QTest::newRow("do not reduce") << QByteArray("0") << QByteArray() << 0 << 0.0;
        // Among these rows, only "1" and "0" give a motion override; any other word counts as
        // unset.
        QTest::newRow("unknown word") << QByteArray("yes") << QByteArray() << -1 << 0.0;
        QTest::newRow("scale") << QByteArray() << QByteArray("1.3") << -1 << 1.3;
        QTest::newRow("scale not a number") << QByteArray() << QByteArray("big") << -1 << 0.0;
        QTest::newRow("scale not positive") << QByteArray() << QByteArray("-2") << -1 << 0.0;
        // "inf" parses as a number but is rejected like a negative one, so no scale override
        // results.
        QTest::newRow("scale infinite") << QByteArray() << QByteArray("inf") << -1 << 0.0;
    }
    void overrides()
    {
        QFETCH(QByteArray, motion);
        QFETCH(QByteArray, scale);
        QFETCH(int, reduce);
        QFETCH(double, textScale);
        // Takes the raw bytes of the two override values, as they would be read from the
        // environment.
        const auto o = DesktopAppearance::overridesFrom(motion, scale);
        QCOMPARE(o.reduceMotion.has_value(), reduce >= 0);
        if (reduce >= 0)
            QCOMPARE(*o.reduceMotion, reduce == 1);
        // value_or maps an absent override onto the 0.0 sentinel used in the table.
        QCOMPARE(o.textScale.value_or(0.0), textScale);
    }

    // The environment wins over the desktop, both ways.
    void overrideWinsOverTheDesktop()
    {
        // Overrides: reduce motion, and a text scale of 1.25.
        DesktopAppearance reduced({true, 1.25});
        QSignalSpy changed(&reduced, &DesktopAppearance::reduceMotionChanged);
        reduced.setDesktopReducesMotion(false);
        reduced.setSystemTextScale(1.0);
        QVERIFY(reduced.reduceMotion());
        QCOMPARE(reduced.textScale(), 1.25);
        // The shown value never moved off the override, so no change signal is emitted.
        QCOMPARE(changed.count(), 0);

        // Motion override off and no scale override: the desktop asking for reduced motion is
        // still ignored.
        DesktopAppearance animated({false, std::nullopt});
        animated.setDesktopReducesMotion(true);
        QVERIFY(!animated.reduceMotion());
    }

    void portalValues_data()
    {
        QTest::addColumn<QString>("nameSpace");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("reduce"); // -1: says nothing
        const QString motion = QStringLiteral("reduced-motion");
        const QString animations = QStringLiteral("enable-animations");
        QTest::newRow("reduce") << freedesktop << motion << QVariant(1u) << 1;
        QTest::newRow("no preference") << freedesktop << motion << QVariant(0u) << 0;
        // A value wrapped twice, as the old Read returns it, is still read as 1.
        QTest::newRow("wrapped twice")
            << freedesktop << motion
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))) << 1;
        // GNOME's key has the opposite meaning: animations off means reduced motion.
        QTest::newRow("animations off") << gnome << animations << QVariant(false) << 1;
        QTest::newRow("animations on") << gnome << animations << QVariant(true) << 0;
        // The string "false" is not a boolean, so the value says nothing.
        QTest::newRow("wrong type") << gnome << animations << QVariant(QStringLiteral("false")) << -1;
        QTest::newRow("another key") << freedesktop << QStringLiteral("color-scheme") << QVariant(1u) << -1;
        // The freedesktop key name under the GNOME namespace is ignored.
        QTest::newRow("another namespace") << gnome << motion << QVariant(1u) << -1;
    }
    void portalValues()
    {
        QFETCH(QString, nameSpace);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, reduce);
        const auto read = DesktopAppearance::reducedMotionFromPortal(nameSpace, key, value);
        QCOMPARE(read.has_value(), reduce >= 0);
        if (reduce >= 0)
            QCOMPARE(*read, reduce == 1);
    }

    // Without a portal nothing changes and nothing waits.
    void noPortal()
    {
        if (!busReady)
            QSKIP(qPrintable(busProblem));
        DesktopAppearance appearance({});
        QSignalSpy changed(&appearance, &DesktopAppearance::reduceMotionChanged);
        // The bus is up but no portal name is registered: followPortal finishes, and motion stays
        // at its default with no signal.
        awaitTask(appearance.followPortal(bus.connect()));
        QVERIFY(!appearance.reduceMotion());
        QCOMPARE(changed.count(), 0);
        // A connection to a dead address is not connected at all; following still finishes without
        // a change.
        awaitTask(appearance.followPortal(
            QDBusConnection::connectToBus(bus.deadAddress(), QStringLiteral("none"))));
        QVERIFY(!appearance.reduceMotion());
    }

    // GNOME's setting when the freedesktop one is unknown; live changes follow; once the freedesktop
    // setting has spoken, GNOME's no longer overrides it.
    void followsThePortal()
    {
        if (!busReady)
            QSKIP(qPrintable(busProblem));
        FakeSettingsPortal portal(bus.connect());
        // Only GNOME's key is set, so the freedesktop Read gets NotFound and the appearance falls
        // back to GNOME.
        portal.values.insert(gnome + QStringLiteral(" enable-animations"), false);
        QVERIFY(portal.registerOnBus());

        DesktopAppearance appearance({});
        QSignalSpy changed(&appearance, &DesktopAppearance::reduceMotionChanged);
        QDBusConnection connection = bus.connect();
        awaitTask(appearance.followPortal(connection));
        QVERIFY(appearance.reduceMotion());
        // The initial read moves motion from false to true: one change.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(portal.reads, 2); // freedesktop (not found), then GNOME

        // Announcements reach the connection in order: once the counter saw the last one, the
        // appearance has handled every one before it.
        AnnouncementCounter counter;
        // Subscribed on the appearance's own connection, so the counter sees each announcement in
        // the same order as the appearance.
        QVERIFY(connection.connect(QStringLiteral("org.freedesktop.portal.Desktop"),
                                   QStringLiteral("/org/freedesktop/portal/desktop"),
                                   QStringLiteral("org.freedesktop.portal.Settings"),
                                   QStringLiteral("SettingChanged"), &counter,
                                   SLOT(onChanged(QString, QString, QDBusVariant))));
        // With freedesktop still unknown, GNOME turning animations on clears reduced motion:
        // change number two.
        portal.announce(gnome, QStringLiteral("enable-animations"), true);
        QTRY_COMPARE(counter.seen, 1);
        QVERIFY(!appearance.reduceMotion());
        // The freedesktop setting now speaks: reduced motion again, change number three.
        portal.announce(freedesktop, QStringLiteral("reduced-motion"), 1u);
        QTRY_COMPARE(counter.seen, 2);
        QVERIFY(appearance.reduceMotion());
        // GNOME can no longer override freedesktop, and color-scheme is not a motion key; neither
        // changes anything, so the count stays at 3.
        portal.announce(gnome, QStringLiteral("enable-animations"), true);
        portal.announce(freedesktop, QStringLiteral("color-scheme"), 1u);
        QTRY_COMPARE(counter.seen, 4);
        QVERIFY(appearance.reduceMotion());
        QCOMPARE(changed.count(), 3);
    }
};

QTEST_GUILESS_MAIN(TestDesktopAppearance)
#include "tst_desktop_appearance.moc"
