/*
 * Drives UpdateDialogs as an updater would and inspects the message boxes it puts on screen. The
 * boxes do not block, so a test can call a show method, find the resulting QMessageBox among the
 * application's top-level widgets, then read its texts or click its buttons. A click on the
 * download button comes back through the install callback, and a folder opening through a URL
 * handler that takes the place of the file manager.
 */
#include "UpdateDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// Keeps visible boxes only, since a closed one may still exist hidden. The pointers are not owned
// and last only as long as their dialogs, so the list is built afresh on each call.
QList<QMessageBox*> visibleWindows() {
    QList<QMessageBox*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            windows << box;
    }
    return windows;
}

QAbstractButton* buttonTitled(QMessageBox* box, const QString& title) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// Version 1.2 is newer than the 1.0 that the tests pass as the current one. The notes hold markup
// so that a test can tell plain text from rendered text.
UpdateRelease release() {
    return UpdateRelease{*UpdateVersion::parse(QStringLiteral("1.2")),
                         QDateTime::currentDateTimeUtc(),
                         QUrl(QStringLiteral("https://example.org/v.deb")),
                         10,
                         QByteArray(64, 's'),
                         QStringLiteral("<b>Corrections</b>")};
}

// Receives the folders that the dialogs open in the file manager.
class OpenedUrls : public QObject {
    Q_OBJECT

public slots:
    // Has to stay a slot of this name: QDesktopServices finds it by the string "open".
    void open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

} // namespace

class tst_UpdateDialogs : public QObject {
    Q_OBJECT

private slots:
    void downloadSaved_opensItsFolder() {
        OpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        UpdateDialogs driver;
        driver.showDownloadSaved(QStringLiteral("/tmp/downloads/vernel_1.1.deb"));
        // Removed before the checks, because a failing QCOMPARE returns from the test at once and
        // would skip this call.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/downloads"))});
        QCOMPARE(visibleWindows().size(), 1);
        visibleWindows().front()->close();
    }

    void updateFound_presentation_data() {
        QTest::addColumn<UpdatePresenting::Presentation>("presentation");
        QTest::addColumn<bool>("withoutActivating");
        QTest::newRow("gentle") << UpdatePresenting::Presentation::gentle << true;
        QTest::newRow("in front") << UpdatePresenting::Presentation::inFront << false;
    }

    void updateFound_presentation() {
        QFETCH(UpdatePresenting::Presentation, presentation);
        QFETCH(bool, withoutActivating);
        UpdateDialogs driver;
        int installs = 0;
        driver.showUpdateFound(release(), QStringLiteral("1.0"), presentation, [&] { ++installs; });

        const auto windows = visibleWindows();
        QCOMPARE(windows.size(), 1);
        QMessageBox* box = windows.front();
        QCOMPARE(box->testAttribute(Qt::WA_ShowWithoutActivating), withoutActivating);
        QVERIFY(!box->isModal());
        QVERIFY(box->informativeText().contains(QStringLiteral("Vernel 1.2")));
        QVERIFY(box->informativeText().contains(QStringLiteral("1.0")));
        QCOMPARE(box->detailedText(), QStringLiteral("<b>Corrections</b>")); // shown as plain text

        buttonTitled(box, QStringLiteral("Plus tard"))->click();
        QCOMPARE(installs, 0);
    }

    void updateFound_download_callsInstallOnce() {
        UpdateDialogs driver;
        int installs = 0;
        driver.showUpdateFound(release(), QStringLiteral("1.0"),
                               UpdatePresenting::Presentation::inFront, [&] { ++installs; });
        QAbstractButton* download =
            buttonTitled(visibleWindows().front(), QStringLiteral("Télécharger"));
        QVERIFY(download);
        download->click();
        QCOMPARE(installs, 1);
    }

    // Under the window manager: a gentle window leaves the focus where it was.
    void gentleWindow_doesNotTakeTheFocus_inFrontDoes() {
        // The window manager decides who gets the focus, so the test means something only where
        // one is running.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server and its window manager");
        QWidget other;
        other.setWindowTitle(QStringLiteral("other"));
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        // There must be an active window first, or the gentle one would have no focus to take.
        QVERIFY(QTest::qWaitForWindowActive(&other));

        UpdateDialogs driver;
        driver.showUpdateFound(release(), QStringLiteral("1.0"),
                               UpdatePresenting::Presentation::gentle, [] {});
        QMessageBox* gentle = visibleWindows().front();
        QVERIFY(QTest::qWaitForWindowExposed(gentle));
        // Being exposed does not prove that the focus stayed put, as an activation can arrive
        // later; the wait gives it time to show.
        QTest::qWait(300);
        QCOMPARE(QApplication::activeWindow(), &other);

        driver.showUpdateFound(release(), QStringLiteral("1.0"),
                               UpdatePresenting::Presentation::inFront, [] {});
        // Taking the first box is enough only because showing this one has replaced the gentle
        // one.
        QMessageBox* inFront = visibleWindows().front();
        QVERIFY(QTest::qWaitForWindowActive(inFront));
    }

    void eachPresentation_replacesTheWindowBefore() {
        UpdateDialogs driver;
        driver.showCheckFailed(QStringLiteral("Le serveur des mises à jour est injoignable."));
        QCOMPARE(visibleWindows().front()->informativeText(),
                 QStringLiteral("Le serveur des mises à jour est injoignable."));
        driver.showUpToDate(QStringLiteral("1.0"));
        // The test never closes the failure box itself, so a count of 1 shows that the driver took
        // it away.
        const auto windows = visibleWindows();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.front()->text(), QStringLiteral("Vernel est à jour."));
    }
};

QTEST_MAIN(tst_UpdateDialogs)
#include "tst_UpdateDialogs.moc"
