#include "AppModel.h"
#include "DesktopServices.h"
#include "Identity.h"
#include "ReducedMotionSetting.h"
#include "SessionSingleInstance.h"
#include "SystemClock.h"
#include "TaskbarPresence.h"
#include "TrayIcon.h"
#include "X11Display.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

bool hasVisibleWindow() {
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Popup &&
               w->windowType() != Qt::ToolTip;
    });
}

} // namespace

int main(int argc, char* argv[]) {
    // Qt aborts when it cannot reach the display: say why instead, in words a user can act on.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "xcb") {
        const QString reason = X11Display::unavailabilityReason();
        if (!reason.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(reason));
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vernel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vernel"));
    QApplication::setDesktopFileName(QString::fromLatin1(Identity::bundleIdentifier));
    QApplication::setApplicationVersion(Identity::shortVersion());
    QApplication::setQuitOnLastWindowClosed(false);

    SessionSingleInstance instance;
    if (instance.claim() == SessionSingleInstance::Claim::alreadyRunning)
        return 0;

    TaskbarPresence taskbar;
    AppModel model(DesktopServices::make(taskbar));
    model.start();

    ReducedMotionSetting motion;
    // The Settings window and the assistant arrive with their own interfaces: until then a
    // request only brings an existing window forward.
    TrayIcon tray(
        model, SystemClock::shared(), [&motion] { return motion.isReduced(); },
        {[&model] { model.presentWindow(QStringLiteral("com_apple_SwiftUI_Settings_window")); },
         [&model] { model.presentWindow(QStringLiteral("onboarding")); }});

    QObject::connect(&instance, &SessionSingleInstance::reopenRequested, &model, [&model] {
        if (!hasVisibleWindow())
            model.handleReopen();
    });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &model,
                     [&model] { model.prepareToQuit(); });
    return QApplication::exec();
}
