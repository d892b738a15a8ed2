/*
 * Presents real windows with presentWindow and EwmhCurrentDesktopMover, then checks where they end
 * up. The state is set and read mostly through xdotool, a separate process, so the answers come
 * from the X session and not from what Qt believes. The window manager acts in its own time, hence
 * the QTRY checks, which repeat the question until the answer fits or time runs out.
 */
#include "EwmhCurrentDesktopMover.h"
#include "SystemClock.h"
#include "WindowPresenter.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

// Empty when xdotool cannot start or takes over 5 seconds; within QTRY_COMPARE that is merely a
// mismatch, and the question is asked again.
QString xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

// Presenting a window under the session's real window manager, with workspaces.
class tst_EwmhCurrentDesktopMover : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        xdotool({QStringLiteral("set_num_desktops"), QStringLiteral("3")});
        // The test below switches to desktop 2, which exists only once there are three, counted
        // from 0.
        QTRY_COMPARE(xdotool({QStringLiteral("get_num_desktops")}), QStringLiteral("3"));
    }

    // Runs after each test, failed ones included, so that the next does not begin on desktop 2.
    void cleanup() { xdotool({QStringLiteral("set_desktop"), QStringLiteral("0")}); }

    void windowOnAnotherDesktop_comesToTheCurrentOneAndIsActive() {
        QWidget settings;
        settings.setObjectName(QStringLiteral("com_apple_SwiftUI_Settings_window"));
        settings.resize(300, 200);
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        const QString id = QString::number(settings.winId());
        // The window must have settled on desktop 0 before the switch; otherwise it could open on
        // desktop 2 and pass without being moved.
        QTRY_COMPARE(xdotool({QStringLiteral("get_desktop_for_window"), id}), QStringLiteral("0"));

        xdotool({QStringLiteral("set_desktop"), QStringLiteral("2")});
        QTRY_COMPARE(xdotool({QStringLiteral("get_desktop")}), QStringLiteral("2"));

        // Declared before the task, so it is destroyed after it.
        EwmhCurrentDesktopMover desktops;
        auto task = presentWindow(QStringLiteral("com_apple_SwiftUI_Settings_window"), 0ms,
                                  SystemClock::shared(), desktops);
        QTRY_COMPARE(xdotool({QStringLiteral("get_desktop_for_window"), id}), QStringLiteral("2"));
        QTRY_COMPARE(xdotool({QStringLiteral("getactivewindow")}), id);
        // Still 2: the window came to the user, and the user was not taken back to desktop 0.
        QCOMPARE(xdotool({QStringLiteral("get_desktop")}), QStringLiteral("2"));
    }

    void minimizedWindow_isRestoredAndActive() {
        QWidget other;
        other.setObjectName(QStringLiteral("other"));
        other.show();
        QWidget onboarding;
        onboarding.setObjectName(QStringLiteral("onboarding"));
        onboarding.resize(300, 200);
        onboarding.show();
        QVERIFY(QTest::qWaitForWindowExposed(&onboarding));
        onboarding.showMinimized();
        QTRY_VERIFY(onboarding.isMinimized());
        // Asks for the focus to go elsewhere, so that the minimized window has to gain it by being
        // presented.
        other.activateWindow();

        EwmhCurrentDesktopMover desktops;
        auto task =
            presentWindow(QStringLiteral("onboarding"), 0ms, SystemClock::shared(), desktops);
        QTRY_VERIFY(!onboarding.isMinimized());
        QTRY_COMPARE(xdotool({QStringLiteral("getactivewindow")}),
                     QString::number(onboarding.winId()));
    }
};

QTEST_MAIN(tst_EwmhCurrentDesktopMover)
#include "tst_EwmhCurrentDesktopMover.moc"
