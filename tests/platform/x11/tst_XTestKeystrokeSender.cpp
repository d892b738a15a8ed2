/*
 * Presses a real modifier with xdotool, takes a release token from the sender while the key is
 * down, and checks that the token is cancelled by the key going up and not before. Each row
 * repeats this for another modifier, on the left or right side of the keyboard.
 */
#include "OtherXClient.h"
#include "SystemClock.h"
#include "XTestKeystrokeSender.h"

#include <QTest>

// The modifier wait of the clipboard road wakes on the key release itself, as the server sends it.
class tst_XTestKeystrokeSender : public QObject {
    Q_OBJECT

private slots:
    void heldModifier_itsReleaseWakesTheWait_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("Shift") << QStringLiteral("Shift_L");
        QTest::newRow("Ctrl") << QStringLiteral("Control_R");
        QTest::newRow("Alt") << QStringLiteral("Alt_L");
        QTest::newRow("Super") << QStringLiteral("Super_L");
    }

    void heldModifier_itsReleaseWakesTheWait() {
        QFETCH(QString, key);
        XTestKeystrokeSender keys(SystemClock::shared());
        QVERIFY(!keys.areModifiersHeld());
        QVERIFY(xdotool({QStringLiteral("keydown"), key}));
        QTRY_VERIFY(keys.areModifiersHeld());

        // The token must be taken while the key is still down, or its release could be missed.
        const CancellationToken release = keys.nextKeyRelease();
        // Gives a premature cancellation time to show.
        QTest::qWait(50);
        QVERIFY(!release.isCancelled());
        QVERIFY(xdotool({QStringLiteral("keyup"), key}));
        QTRY_VERIFY(release.isCancelled());
        QVERIFY(!keys.areModifiersHeld());
    }
};

QTEST_MAIN(tst_XTestKeystrokeSender)
#include "tst_XTestKeystrokeSender.moc"
