#include "AppModel.h"
#include "ApplicationScenes.h"
#include "DBusSingleInstance.h"
#include "DesktopServices.h"
#include "EwmhTaskbarPresence.h"
#include "Identity.h"
#include "MenuContent.h"
#include "PortalSetting.h"
#include "SystemClock.h"
#include "TrayIcon.h"
#include "UnixQuitSignals.h"
#include "X11Display.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

namespace {

// The portal's "color-scheme": 1 prefers dark, 2 prefers light, 0 or nothing says neither.
TrayIcon::ColorScheme colorScheme(const QVariant& portalValue) {
    switch (portalValue.toUInt()) {
    case 1:
        return TrayIcon::ColorScheme::dark;
    case 2:
        return TrayIcon::ColorScheme::light;
    default:
        return TrayIcon::ColorScheme::unknown;
    }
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
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(Identity::bundleIdentifier),
                                                 QIcon(QStringLiteral(":/merivault.Vernel.svg"))));

    // A logout, a service stop or a kill quits as the menu does, so that a translation under way
    // gives the user's clipboard back first.
    UnixQuitSignals quitSignals;
    QObject::connect(&quitSignals, &UnixQuitSignals::quitRequested, &application,
                     [] { QCoreApplication::quit(); });

    DBusSingleInstance instance;
    if (instance.claim() == DBusSingleInstance::Claim::alreadyRunning)
        return 0;

    EwmhTaskbarPresence taskbar;
    DesktopServices desktop(taskbar);
    AppModel model(desktop.appServices());
    model.start();

    // GNOME's switch, which the portal passes on; motion stays on wherever nothing says otherwise.
    PortalSetting animations(QStringLiteral("org.gnome.desktop.interface"),
                             QStringLiteral("enable-animations"));
    const auto reduceMotion = [&animations] {
        return animations.value().typeId() == QMetaType::Bool && !animations.value().toBool();
    };
    ApplicationScenes scenes(model, desktop.keyEvents(), reduceMotion);
    TrayIcon tray(model, SystemClock::shared(), reduceMotion,
                  {[&scenes] { scenes.openSettings(); }, [&scenes] { scenes.openOnboarding(); }});
    scenes.setWindowActions(tray.menu().windowActions());
    PortalSetting scheme(QStringLiteral("org.freedesktop.appearance"),
                         QStringLiteral("color-scheme"));
    QObject::connect(&scheme, &PortalSetting::valueChanged, &tray,
                     [&tray](const QVariant& value) { tray.setColorScheme(colorScheme(value)); });

    scenes.showAtLaunch();

    QObject::connect(&instance, &DBusSingleInstance::reopenRequested, &model,
                     [&scenes] { scenes.reopen(); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &model,
                     [&model] { model.prepareToQuit(); });
    return QApplication::exec();
}
