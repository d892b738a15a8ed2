#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class NotificationResponder;

// What the application model asks of the desktop beyond its services' protocols. Main thread
// only; every call returns at once.
class DesktopActions {
public:
    virtual ~DesktopActions() = default;

    // The desktop's alert sound.
    virtual void playAlert() = 0;
    // Whether Vernel's windows show in the taskbar and the pager (the Dock icon's meaning here).
    virtual void setTaskbarPresence(bool shown) = 0;
    // Opens the address in the user's browser.
    virtual void openURL(const QUrl& url) = 0;
    // Brings the window named `windowID` to the front after `after`, if it exists then.
    virtual void presentWindow(const QString& windowID, std::chrono::milliseconds after) = 0;
    // Calls `changed` after every change of the keyboard layout. Set up once.
    virtual void observeKeyboardLayout(std::function<void()> changed) = 0;
    // Makes `responder` the receiver of the notification server's actions; null stops it.
    virtual void setNotificationResponder(NotificationResponder* responder) = 0;
    // The application is about to quit: leaves the user's clipboard as it was.
    virtual void prepareToQuit() = 0;
};
