/*
 * Checks the surroundings that session tests depend on: an X server with a window manager, two
 * services on the session bus and a private home directory. Each part is a separate test, so a
 * failure names the missing piece.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

// The session that tools/test-session.sh provides: if this fails, every session test would fail
// for reasons of its own.
class tst_HeadlessSession : public QObject {
    Q_OBJECT

private slots:
    void xServerWithWindowManager() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        QVERIFY(xprop.waitForFinished(5000));
        // A running window manager sets this root property, which xprop prints with a window id;
        // without it xprop reports that it is not found.
        QVERIFY(xprop.readAllStandardOutput().contains("window id"));
    }

    void busServices_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("AT-SPI bus") << QStringLiteral("org.a11y.Bus");
        QTest::newRow("Secret Service") << QStringLiteral("org.freedesktop.secrets");
    }

    void busServices() {
        QFETCH(QString, name);
        auto bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        // Asks only whether the name has an owner now; it does not start the service.
        QVERIFY2(bus.interface()->isServiceRegistered(name).value(), qPrintable(name));
    }

    void privateHome() {
        QVERIFY(qEnvironmentVariable("HOME").contains(QStringLiteral("vernel-session")));
    }
};

QTEST_MAIN(tst_HeadlessSession)
#include "tst_HeadlessSession.moc"
