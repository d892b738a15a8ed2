#include "AccessibilityPermission.h"
#include "AtspiAccessibilityStatus.h"
#include "FakeClock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QTest>

// Each case needs a session of its own (see CMakeLists.txt): one whose AT-SPI bus runs, one that
// leaves it to D-Bus activation. Run elsewhere, a case fails rather than pass without its bus.
class tst_AtspiAccessibilityStatus : public QObject {
    Q_OBJECT

private:
    static QString busName() { return QStringLiteral("org.a11y.Bus"); }
    static bool busRunning() {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(busName());
    }
    static bool busActivatable() {
        const QDBusReply<QStringList> names =
            QDBusConnection::sessionBus().interface()->activatableServiceNames();
        return names.isValid() && names.value().contains(busName());
    }

    // The press of the permission button, as the application makes it.
    static void verifyRequestTurnsTheSwitchOn(AtspiAccessibilityStatus& status) {
        FakeClock clock;
        AccessibilityPermission permission(status, clock);
        QVERIFY2(!permission.isGranted(), "a fresh session has assistive technologies off");
        permission.request();
        QVERIFY(permission.isGranted());
        QVERIFY(!permission.isMonitoring());
        QVERIFY(status.isTrusted());
    }

private slots:
    void request_onARunningBus_turnsTheSwitchOn() {
        QVERIFY2(busRunning(), "needs a session whose AT-SPI bus runs");
        AtspiAccessibilityStatus status;
        verifyRequestTurnsTheSwitchOn(status);
    }

    void request_onABusLeftToActivation_startsItAndTurnsTheSwitchOn() {
        QVERIFY2(!busRunning() && busActivatable(),
                 "needs a session whose AT-SPI bus starts on demand");
        AtspiAccessibilityStatus status;
        QVERIFY(!status.isTrusted());
        QVERIFY2(!busRunning(), "reading the switch does not start the bus");

        verifyRequestTurnsTheSwitchOn(status);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(busRunning());
    }
};

QTEST_GUILESS_MAIN(tst_AtspiAccessibilityStatus)
#include "tst_AtspiAccessibilityStatus.moc"
