#include "AppModel.h"
#include "FakeAppServices.h"
#include "TrayIcon.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

namespace {

// Qt's XEmbed tray icon: a widget of its own, made once a tray takes it in.
QWidget* embeddedTrayWidget() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return widget;
    }
    return nullptr;
}

} // namespace

// Against a real tray (Debian's trayer) that starts after Vernel, as at login.
class tst_TrayIconLateTray : public QObject {
    Q_OBJECT

private slots:
    void trayStartedAfterVernel_showsTheIcon() {
        FakeAppServices fakes;
        AppModel model(fakes.take());
        model.start();
        TrayIcon tray(model, fakes.clock, [] { return false; }, {[] {}, [] {}});
        QTest::qWait(200);
        QCOMPARE(embeddedTrayWidget(), nullptr);

        QProcess trayer;
        trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        QVERIFY(trayer.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(embeddedTrayWidget() && embeddedTrayWidget()->isVisible(), 10000);
        QVERIFY(tray.isVisible());

        // The tray goes away and comes back (a panel restart): the icon comes back with it.
        trayer.terminate();
        QVERIFY(trayer.waitForFinished());
        trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
        QVERIFY(trayer.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(embeddedTrayWidget() && embeddedTrayWidget()->isVisible(), 10000);
        trayer.terminate();
        trayer.waitForFinished();
    }
};

QTEST_MAIN(tst_TrayIconLateTray)
#include "tst_TrayIconLateTray.moc"
