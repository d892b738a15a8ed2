#pragma once

#include "DesktopActions.h"

#include <QList>

#include <utility>

// Records what the model asks of the desktop, in call order, and keeps the observer and the
// responder it installs so that a test can drive them.
class FakeDesktopActions final : public DesktopActions {
public:
    void playAlert() override { ++alerts; }
    void setTaskbarPresence(bool shown) override { taskbarPresence.append(shown); }
    void openURL(const QUrl& url) override { openedURLs.append(url); }
    void presentWindow(const QString& windowID, std::chrono::milliseconds after) override {
        presentedWindows.append({windowID, after});
    }
    void observeKeyboardLayout(std::function<void()> changed) override {
        layoutObserver = std::move(changed);
    }
    void setNotificationResponder(NotificationResponder* responder) override {
        installedResponder = responder;
    }
    void prepareToQuit() override { ++quitPreparations; }

    // Runs the observer the model installed for keyboard-layout changes.
    void changeKeyboardLayout() {
        if (layoutObserver)
            layoutObserver();
    }

    int alerts = 0;
    QList<bool> taskbarPresence;
    QList<QUrl> openedURLs;
    QList<std::pair<QString, std::chrono::milliseconds>> presentedWindows;
    NotificationResponder* installedResponder = nullptr;
    std::function<void()> layoutObserver;
    int quitPreparations = 0;
};
