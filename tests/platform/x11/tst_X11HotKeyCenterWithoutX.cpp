#include "X11HotKeyCenter.h"

#include <QGuiApplication>
#include <QTest>

// Without an X connection (here the offscreen platform) nothing can be grabbed: registering
// fails with a status of ours, and nothing else breaks.
class tst_X11HotKeyCenterWithoutX : public QObject {
    Q_OBJECT

private slots:
    void registration_failsWithoutDisplay() {
        X11HotKeyCenter center;
        const auto result = center.registerHotKey(17, KeyCombination::Modifiers::option, [] {});
        QVERIFY(!result.hasValue());
        QCOMPARE(result.error(), HotKeyError::registrationFailed(X11HotKeyCenter::noDisplayStatus));
        center.unregisterAll();
    }
};

QTEST_MAIN(tst_X11HotKeyCenterWithoutX)
#include "tst_X11HotKeyCenterWithoutX.moc"
