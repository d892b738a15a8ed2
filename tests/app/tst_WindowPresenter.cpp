/*
 * Checks which top-level widget a window name selects, and how presentWindow waits for it,
 * restores it and brings it forward. The tests start the coroutine and then move a FakeClock by
 * hand, so the waits for a window are exact and cost no real time; the clock's list of requested
 * sleeps shows how often the search was repeated. A FakeCurrentDesktopMover records the window it
 * is asked to move. The widgets live on the stack of their test function, so none is left over for
 * the next one to find.
 */
#include "FakeClock.h"
#include "FakeCurrentDesktopMover.h"
#include "WindowPresenter.h"

#include <QLabel>
#include <QMenu>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Sleeps = std::vector<std::chrono::milliseconds>;

class tst_WindowPresenter : public QObject {
    Q_OBJECT

private slots:
    void matching_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("windowType");
        QTest::addColumn<bool>("matches");
        // The column is declared as int, and QtTest insists that the streamed type match it, so
        // the enum value is converted once here.
        const int window = Qt::Window;
        QTest::newRow("exact") << QStringLiteral("onboarding") << window << true;
        QTest::newRow("dash and more") << QStringLiteral("onboarding-2") << window << true;
        QTest::newRow("dash alone") << QStringLiteral("onboarding-") << window << true;
        QTest::newRow("other character") << QStringLiteral("onboardingX") << window << false;
        QTest::newRow("underscore") << QStringLiteral("onboarding_2") << window << false;
        QTest::newRow("other case") << QStringLiteral("Onboarding") << window << false;
        QTest::newRow("prefix only") << QStringLiteral("onboard") << window << false;
        QTest::newRow("no name") << QString() << window << false;
        // Qt's window types share bits: Qt::Window is 1, Dialog 3, Popup 9 and ToolTip 13. All of
        // them contain the Window bit, so testing that bit alone would let the popup and tooltip
        // rows through; the type has to be compared as a whole.
        QTest::newRow("dialog") << QStringLiteral("onboarding") << int(Qt::Dialog) << true;
        QTest::newRow("popup") << QStringLiteral("onboarding") << int(Qt::Popup) << false;
        QTest::newRow("tooltip") << QStringLiteral("onboarding") << int(Qt::ToolTip) << false;
    }

    void matching() {
        QFETCH(QString, name);
        QFETCH(int, windowType);
        QFETCH(bool, matches);
        QWidget widget(nullptr, Qt::WindowType(windowType));
        widget.setObjectName(name);

        FakeClock clock;
        FakeCurrentDesktopMover desktops;
        // The coroutine runs at once up to its first wait. With a delay of 0ms it searches before
        // this call returns, so a match never touches the clock.
        auto task = presentWindow(QStringLiteral("onboarding"), 0ms, clock, desktops);
        clock.advance(1s);

        QCOMPARE(widget.isVisible(), matches);
        // A match on the first look asks for no sleep at all. A miss sleeps between three looks,
        // hence two sleeps and not three.
        QCOMPARE(clock.requestedSleeps(), matches ? Sleeps() : (Sleeps{100ms, 100ms}));
    }

    void trayMenuAndChildren_neverMatch() {
        // A QMenu is a top-level widget of type Qt::Popup, so it is ruled out by its type although
        // its name fits.
        QMenu menu;
        menu.setObjectName(QStringLiteral("com_apple_SwiftUI_Settings_window"));
        QWidget window;
        // The label has the right name but a parent, so it is no top-level window.
        auto* child = new QLabel(&window);
        child->setObjectName(QStringLiteral("com_apple_SwiftUI_Settings_window"));
        QCOMPARE(findPresentableWindow(QStringLiteral("com_apple_SwiftUI_Settings_window")),
                 nullptr);
    }

    void noWindow_searchesThreeTimesOverATenthApart_thenStops() {
        FakeClock clock;
        FakeCurrentDesktopMover desktops;
        bool done = false;
        // The wrapper exists to set `done` once presentWindow has ended. It stays a named local
        // because the suspended coroutine reaches its captures through the closure.
        auto run = [&]() -> QCoro::Task<> {
            co_await presentWindow(QStringLiteral("onboarding"), 0ms, clock, desktops);
            done = true;
        };
        auto task = run();
        QCOMPARE(clock.requestedSleeps(), (Sleeps{100ms}));
        clock.advance(99ms);
        QCOMPARE(clock.requestedSleeps(), (Sleeps{100ms}));
        clock.advance(1ms);
        QCOMPARE(clock.requestedSleeps(), (Sleeps{100ms, 100ms}));
        QVERIFY(!done);
        // At 200ms the third look also finds nothing, and the coroutine ends without asking for
        // another sleep.
        clock.advance(100ms);
        QVERIFY(done);
        QCOMPARE(clock.pendingSleepers(), 0);
    }

    void windowCreatedDuringTheSearch_isFoundOnTheThirdLook() {
        FakeClock clock;
        FakeCurrentDesktopMover desktops;
        auto task = presentWindow(QStringLiteral("com_apple_SwiftUI_Settings_window"), 0ms, clock,
                                  desktops);
        // This uses up the second look, at 100ms, before the widget exists. Only the look at 200ms
        // can find it.
        clock.advance(100ms);
        QWidget settings;
        settings.setObjectName(QStringLiteral("com_apple_SwiftUI_Settings_window"));
        QVERIFY(!settings.isVisible());
        clock.advance(100ms);
        QVERIFY(settings.isVisible());
        QCOMPARE(clock.requestedSleeps(), (Sleeps{100ms, 100ms}));
    }

    void delay_waitsBeforeTheFirstSearch() {
        FakeClock clock;
        FakeCurrentDesktopMover desktops;
        QWidget settings;
        settings.setObjectName(QStringLiteral("com_apple_SwiftUI_Settings_window"));
        auto task = presentWindow(QStringLiteral("com_apple_SwiftUI_Settings_window"), 250ms, clock,
                                  desktops);
        clock.advance(249ms);
        QVERIFY(!settings.isVisible());
        clock.advance(1ms);
        QVERIFY(settings.isVisible());
        // Only the delay is recorded: the first search, at 250ms, succeeds, so no 100ms pause
        // follows.
        QCOMPARE(clock.requestedSleeps(), (Sleeps{250ms}));
    }

    void minimizedWindow_isRestoredMovedRaisedAndActivated() {
        FakeClock clock;
        FakeCurrentDesktopMover desktops;
        QWidget settings;
        settings.setObjectName(QStringLiteral("com_apple_SwiftUI_Settings_window"));
        settings.showMinimized();
        QVERIFY(settings.isMinimized());

        auto task = presentWindow(QStringLiteral("com_apple_SwiftUI_Settings_window"), 0ms, clock,
                                  desktops);

        // No clock step is needed before these checks, because a zero delay and an immediate match
        // let presentWindow finish inside the call.
        QVERIFY(!settings.isMinimized());
        QVERIFY(settings.isVisible());
        QCOMPARE(desktops.moved.size(), 1);
        QCOMPARE(desktops.moved.first().data(), settings.windowHandle());
        // The window system activates a window asynchronously, so this check has to poll while the
        // ones above need not.
        QTRY_COMPARE(QApplication::activeWindow(), &settings);
    }

    void shownWindow_winsOverAHiddenOne() {
        FakeClock clock;
        FakeCurrentDesktopMover desktops;
        QWidget hidden;
        hidden.setObjectName(QStringLiteral("onboarding"));
        QWidget shown;
        // The hidden window has the exact name and this one only the dash form, so being shown
        // must outweigh the closer name.
        shown.setObjectName(QStringLiteral("onboarding-1"));
        shown.show();
        QCOMPARE(findPresentableWindow(QStringLiteral("onboarding")), &shown);
    }

    // A second launch opens a window only while none of Vernel's own is shown; the tray's own
    // widget (an XEmbed tray shows Qt's as a window) and other windows don't count.
    void vernelWindowShown_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<bool>("counts");
        QTest::newRow("settings") << WindowID::settings << false << true;
        QTest::newRow("assistant") << WindowID::onboarding << false << true;
        // Qt reports a minimized widget as visible, so isVisible() alone would give the wrong
        // answer for this row.
        QTest::newRow("minimized settings") << WindowID::settings << true << false;
        QTest::newRow("tray widget") << QStringLiteral("QSystemTrayIconSys") << false << false;
        QTest::newRow("update dialog") << QString() << false << false;
    }
    void vernelWindowShown() {
        QFETCH(QString, name);
        QFETCH(bool, minimized);
        QFETCH(bool, counts);
        // Guards the starting point: a window left over from an earlier row would make the final
        // comparison meaningless.
        QVERIFY(!isVernelWindowShown());
        QWidget window;
        window.setObjectName(name);
        if (minimized)
            window.showMinimized();
        else
            window.show();
        QCOMPARE(isVernelWindowShown(), counts);
    }
};

QTEST_MAIN(tst_WindowPresenter)
#include "tst_WindowPresenter.moc"
