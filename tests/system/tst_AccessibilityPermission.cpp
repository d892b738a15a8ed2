/*
 * Runs AccessibilityPermission against a fake trust source and a fake clock, so time passes just
 * when a test calls advance. A test sets source.trusted, causes a read through request or a clock
 * tick, then checks the cached isGranted value, the change signal and the number of pending
 * sleepers, which tells whether a polling loop is alive. Clock and source are declared before the
 * permission, so they outlive it.
 */
#include "AccessibilityPermission.h"
#include "FakeAccessibilityTrustSource.h"
#include "FakeClock.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class tst_AccessibilityPermission : public QObject {
    Q_OBJECT

private slots:
    void grantedAtLaunch_neverPolls()
    {
        FakeClock clock;
        FakeAccessibilityTrustSource source;
        source.trusted = true;
        AccessibilityPermission permission(source, clock);
        QVERIFY(permission.isGranted());
        permission.request();
        permission.startMonitoring();
        // The grant was found at construction, so even an explicit startMonitoring starts no loop.
        QVERIFY(!permission.isMonitoring());
        QCOMPARE(clock.pendingSleepers(), 0);
    }

    void requestsWhileMissing_pollOnceASecondUntilGranted()
    {
        FakeClock clock;
        FakeAccessibilityTrustSource source;
        AccessibilityPermission permission(source, clock);
        QSignalSpy changes(&permission, &AccessibilityPermission::isGrantedChanged);
        permission.request();
        permission.request();
        // Both requests reach the source, but the second joins the running loop; a second sleeper
        // would double the reads.
        QCOMPARE(clock.pendingSleepers(), 1);
        QCOMPARE(source.requests, 2);

        // Construction and request may read too, so only the difference from here counts.
        const int readsBefore = source.reads;
        clock.advance(999ms);
        QCOMPARE(source.reads, readsBefore);
        clock.advance(1ms);
        QCOMPARE(source.reads, readsBefore + 1);
        clock.advance(1s); // the prompt was dismissed: polling goes on
        QCOMPARE(source.reads, readsBefore + 2);
        QVERIFY(changes.isEmpty());

        source.trusted = true;
        clock.advance(1s);
        QVERIFY(permission.isGranted());
        QCOMPARE(changes.size(), 1);
        QVERIFY(!permission.isMonitoring());
        QCOMPARE(clock.pendingSleepers(), 0);
        QVERIFY(std::all_of(clock.requestedSleeps().begin(), clock.requestedSleeps().end(),
                            [](auto d) { return d == 1s; }));
    }

    void revokedAfterGrant_staysGrantedUntilReadAgain()
    {
        FakeClock clock;
        FakeAccessibilityTrustSource source;
        source.trusted = true;
        AccessibilityPermission permission(source, clock);
        QSignalSpy changes(&permission, &AccessibilityPermission::isGrantedChanged);
        // No loop runs while granted, so five seconds pass without the loss being noticed.
        source.trusted = false;
        clock.advance(5s);
        QVERIFY(permission.isGranted());
        // Setting the value it already holds emits no signal.
        permission.setGranted(true);
        QVERIFY(changes.isEmpty());
        permission.request();
        QVERIFY(!permission.isGranted());
        QCOMPARE(changes.size(), 1);
        QVERIFY(permission.isMonitoring());
    }

    void released_pollingEndsAtItsNextTick()
    {
        FakeClock clock;
        FakeAccessibilityTrustSource source;
        auto permission = std::make_unique<AccessibilityPermission>(source, clock);
        permission->request();
        permission.reset();
        // The loop's sleeper may outlive the object until its next tick, so time advances before
        // the sleepers are counted.
        const int reads = source.reads;
        clock.advance(3s);
        QCOMPARE(source.reads, reads);
        QCOMPARE(clock.pendingSleepers(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_AccessibilityPermission)
#include "tst_AccessibilityPermission.moc"
