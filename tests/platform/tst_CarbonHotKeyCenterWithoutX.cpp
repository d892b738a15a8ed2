#include "CarbonHotKeyCenter.h"

#include <QGuiApplication>
#include <QTest>

// Without an X connection (here the offscreen platform) nothing can be grabbed: registering
// fails with a status of ours, and nothing else breaks.
class tst_CarbonHotKeyCenterWithoutX : public QObject {
    Q_OBJECT

private slots:
    void registration_failsWithoutDisplay() {
        CarbonHotKeyCenter center;
        const auto result = center.registerHotKey(17, KeyCombination::Modifiers::option, [] {});
        QVERIFY(!result.hasValue());
        QCOMPARE(result.error(),
                 HotKeyError::registrationFailed(CarbonHotKeyCenter::noDisplayStatus));
        center.unregisterAll();
    }
};

QTEST_MAIN(tst_CarbonHotKeyCenterWithoutX)
#include "tst_CarbonHotKeyCenterWithoutX.moc"
