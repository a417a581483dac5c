/*
 * Checks IntroService's rule of showing the intro once per version-and-build text, which is kept
 * under "intro_seen_version" in the preference store. A service built without a version uses
 * BuildConfig's version and build number joined by '+'. shouldShowIntro compares the stored text
 * with the service's own, markIntroSeen writes that text, and resetIntro removes the key.
 * awaitTask runs each returned task to its result.
 */
#include "build_config.h"
#include "services/intro_service.h"
#include "support/fake_stores.h"
#include "support/qcoro_test.h"

#include <QTest>

class TestIntroService : public QObject {
    Q_OBJECT

    InMemoryPreferenceStore prefs;

private Q_SLOTS:
    // Each row and test starts from an empty store.
    void init() { prefs.values.clear(); }

    void versionTextIsVersionPlusBuild()
    {
        QCOMPARE(IntroService::defaultVersionText(),
                 QStringLiteral("%1+%2").arg(QString::fromUtf8(BuildConfig::appVersion),
                                             QString::fromUtf8(BuildConfig::buildNumber)));
        IntroService service(&prefs);
        QCOMPARE(service.versionText(), IntroService::defaultVersionText());
    }

    void shownOncePerVersionAndBuild_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("first start") << QVariant() << true;
        QTest::newRow("seen for this build") << QVariant(QStringLiteral("1.4.0+27")) << false;
        QTest::newRow("earlier build of the same version") << QVariant(QStringLiteral("1.4.0+26")) << true;
        QTest::newRow("earlier version") << QVariant(QStringLiteral("1.3.9+27")) << true;
        QTest::newRow("version without build") << QVariant(QStringLiteral("1.4.0")) << true;
        QTest::newRow("empty text") << QVariant(QString("")) << true;
    }
    void shownOncePerVersionAndBuild()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, shown);
        // The first-start row holds an invalid QVariant, so no key is written at all.
        if (stored.isValid())
            prefs.values.insert(QStringLiteral("intro_seen_version"), stored);
        IntroService service(&prefs, QStringLiteral("1.4.0+27"));
        // Only an exact match with "1.4.0+27" hides the intro. A lower build, a lower version, the
        // version without a build and the empty text all show it.
        QCOMPARE(awaitTask(service.shouldShowIntro()), shown);
    }

    void seenThenUpdatedThenReset()
    {
        IntroService build27(&prefs, QStringLiteral("1.4.0+27"));
        QVERIFY(awaitTask(build27.shouldShowIntro()));
        awaitTask(build27.markIntroSeen());
        QCOMPARE(prefs.value(QStringLiteral("intro_seen_version")).toString(), QStringLiteral("1.4.0+27"));
        QVERIFY(!awaitTask(IntroService(&prefs, QStringLiteral("1.4.0+27")).shouldShowIntro()));

        // An update to build 28 of the same version shows it again.
        IntroService build28(&prefs, QStringLiteral("1.4.0+28"));
        QVERIFY(awaitTask(build28.shouldShowIntro()));
        awaitTask(build28.markIntroSeen());
        // Once marked, build28 reads its own write back as seen.
        QVERIFY(!awaitTask(build28.shouldShowIntro()));

        // The developer reset makes the next start show it.
        awaitTask(build28.resetIntro());
        // resetIntro removes the key rather than storing an empty text.
        QVERIFY(!prefs.contains(QStringLiteral("intro_seen_version")));
        QVERIFY(awaitTask(build28.shouldShowIntro()));
    }

    void storeFailureReachesCaller()
    {
        prefs.failWrites = true;
        IntroService service(&prefs, QStringLiteral("1.0.0+1"));
        // The service passes the store's PlatformError on to its caller. The intro page test shows
        // the controller still navigating on this same failure.
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(service.markIntroSeen()));
    }
};

QTEST_GUILESS_MAIN(TestIntroService)
#include "tst_intro_service.moc"
