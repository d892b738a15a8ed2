/*
 * Shows update windows through StandardUserDriver and examines them as a user would meet them: the
 * message box on screen, its texts and its buttons. Each test makes its own driver, calls a show
 * method, then looks for the box among the application's top-level widgets and clicks a button by
 * its title. A counter in the install callback tells whether the click asked for the installation.
 * The expected titles and messages are the French ones, so a change of wording must be made here
 * too.
 */
#include "update/StandardUserDriver.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// Hidden boxes are left out because a closed window can remain a top-level widget until it is
// deleted, and would be counted beside its successor.
QList<QMessageBox*> visibleWindows() {
    QList<QMessageBox*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            windows << box;
    }
    return windows;
}

// The title must match exactly, including any mnemonic ampersand; null when no button has it.
QAbstractButton* buttonTitled(QMessageBox* box, const QString& title) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// Version 1.2 must parse, as the result is dereferenced at once. The notes contain tags so that a
// test can see them come through unchanged.
UpdateRelease release() {
    return UpdateRelease{*UpdateVersion::parse(QStringLiteral("1.2")),
                         QDateTime::currentDateTimeUtc(),
                         QUrl(QStringLiteral("https://example.org/v.deb")),
                         10,
                         QByteArray(64, 's'),
                         QStringLiteral("<b>Corrections</b>")};
}

} // namespace

class tst_StandardUserDriver : public QObject {
    Q_OBJECT

private slots:
    void updateFound_presentation_data() {
        QTest::addColumn<UpdateUserDriver::Presentation>("presentation");
        QTest::addColumn<bool>("withoutActivating");
        QTest::newRow("gentle") << UpdateUserDriver::Presentation::gentle << true;
        QTest::newRow("in front") << UpdateUserDriver::Presentation::inFront << false;
    }

    void updateFound_presentation() {
        QFETCH(UpdateUserDriver::Presentation, presentation);
        QFETCH(bool, withoutActivating);
        StandardUserDriver driver;
        int installs = 0;
        driver.showUpdateFound(release(), QStringLiteral("1.0"), presentation, [&] { ++installs; });

        const auto windows = visibleWindows();
        // Checked before front(), which must not be called on an empty list.
        QCOMPARE(windows.size(), 1);
        QMessageBox* box = windows.front();
        QCOMPARE(box->testAttribute(Qt::WA_ShowWithoutActivating), withoutActivating);
        // A modal box would block the application's other windows until it was answered.
        QVERIFY(!box->isModal());
        QVERIFY(box->informativeText().contains(QStringLiteral("Vernel 1.2")));
        QVERIFY(box->informativeText().contains(QStringLiteral("1.0")));
        QCOMPARE(box->detailedText(), QStringLiteral("<b>Corrections</b>")); // shown as plain text

        buttonTitled(box, QStringLiteral("Plus tard"))->click();
        // Putting the update off must not start it.
        QCOMPARE(installs, 0);
    }

    void updateFound_download_callsInstallOnce() {
        StandardUserDriver driver;
        int installs = 0;
        driver.showUpdateFound(release(), QStringLiteral("1.0"),
                               UpdateUserDriver::Presentation::inFront, [&] { ++installs; });
        QAbstractButton* download =
            buttonTitled(visibleWindows().front(), QStringLiteral("Télécharger"));
        QVERIFY(download);
        download->click();
        // click() runs directly connected slots before it returns, so the count is already final;
        // 2 would mean the callback was connected twice.
        QCOMPARE(installs, 1);
    }

    // Under the window manager: a gentle window leaves the focus where it was.
    void gentleWindow_doesNotTakeTheFocus_inFrontDoes() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server and its window manager");
        QWidget other;
        other.setWindowTitle(QStringLiteral("other"));
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        // The other window must really have the focus first, or finding it active later would
        // prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(&other));

        StandardUserDriver driver;
        driver.showUpdateFound(release(), QStringLiteral("1.0"),
                               UpdateUserDriver::Presentation::gentle, [] {});
        QMessageBox* gentle = visibleWindows().front();
        QVERIFY(QTest::qWaitForWindowExposed(gentle));
        // An activation may arrive after the window is exposed. The pause gives an unwanted one
        // time to show before the check.
        QTest::qWait(300);
        QCOMPARE(QApplication::activeWindow(), &other);

        // Same driver and same release: only the presentation differs, so it alone accounts for
        // the change of focus.
        driver.showUpdateFound(release(), QStringLiteral("1.0"),
                               UpdateUserDriver::Presentation::inFront, [] {});
        QMessageBox* inFront = visibleWindows().front();
        QVERIFY(QTest::qWaitForWindowActive(inFront));
    }

    void eachPresentation_replacesTheWindowBefore() {
        StandardUserDriver driver;
        driver.showCheckFailed(QStringLiteral("Le serveur des mises à jour est injoignable."));
        QCOMPARE(visibleWindows().front()->informativeText(),
                 QStringLiteral("Le serveur des mises à jour est injoignable."));
        driver.showUpToDate(QStringLiteral("1.0"));
        const auto windows = visibleWindows();
        // Two calls, one window: the failure message must be gone once the second is shown.
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.front()->text(), QStringLiteral("Vernel est à jour."));
    }
};

QTEST_MAIN(tst_StandardUserDriver)
#include "tst_StandardUserDriver.moc"
