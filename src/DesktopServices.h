#pragma once

#include "AppServices.h"
#include "DesktopActions.h"

#include <QString>

#include <memory>

class AtspiAccessibilityStatus;
class AtspiFocusedText;
class DeepLClient;
class EwmhCurrentDesktopMover;
class EwmhTaskbarPresence;
class FreedesktopNotificationCenter;
class KeyEventMonitoring;
class PasteboardTextTransfer;
class PressKeyRelay;
class QNetworkAccessManager;
class SecretServiceKeyStore;
class SymbolicHotKeys;
class SystemSelectionReader;
class SystemTextReplacer;
class UserDefaultsFile;
class X11FrontApplication;
class X11HotKeyCenter;
class X11KeyEventMonitor;
class X11SelectionPasteboard;
class XTestKeystrokeSender;
class XdgAutostartLoginItem;
class XkbcommonX11KeyboardLayout;

// The program's composition root: builds the one desktop backend of each protocol (X11, AT-SPI,
// the Secret Service, the notification server, XDG autostart, DeepL over the network), owns them
// for the life of the process, and carries out the model's desktop actions. Main thread only.
class DesktopServices final : public DesktopActions {
public:
    // `taskbar` carries the Dock-icon choice; it must outlive this object.
    explicit DesktopServices(EwmhTaskbarPresence& taskbar);
    ~DesktopServices() override;
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    // The set the application model is built over; this object must outlive the model.
    AppServices appServices();
    // Key events for the windows' shortcut recorders.
    KeyEventMonitoring& keyEvents();

    void playAlert() override;
    void setTaskbarPresence(bool shown) override;
    void openURL(const QUrl& url) override;
    void presentWindow(const QString& windowID, std::chrono::milliseconds after) override;
    void observeKeyboardLayout(std::function<void()> changed) override;
    void setNotificationResponder(NotificationResponder* responder) override;
    void prepareToQuit() override;

private:
    EwmhTaskbarPresence& m_taskbar;
    // In the order of the model's needs; members are destroyed in reverse.
    std::unique_ptr<XdgAutostartLoginItem> m_loginItem;
    std::unique_ptr<AtspiAccessibilityStatus> m_accessibilityTrust;
    std::unique_ptr<XTestKeystrokeSender> m_keystrokes;
    std::unique_ptr<X11SelectionPasteboard> m_clipboard;
    std::unique_ptr<X11SelectionPasteboard> m_primary;
    std::unique_ptr<PasteboardTextTransfer> m_transfer;
    std::unique_ptr<SecretServiceKeyStore> m_keyStore;
    std::unique_ptr<PressKeyRelay> m_keyRelay;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<DeepLClient> m_deepL;
    std::unique_ptr<UserDefaultsFile> m_defaults;
    std::unique_ptr<X11HotKeyCenter> m_hotKeyCenter;
    std::unique_ptr<XkbcommonX11KeyboardLayout> m_keyboardLayout;
    std::unique_ptr<SymbolicHotKeys> m_systemShortcuts;
    std::unique_ptr<FreedesktopNotificationCenter> m_notificationCenter;
    std::unique_ptr<X11FrontApplication> m_frontApplication;
    std::unique_ptr<AtspiFocusedText> m_focusedText;
    std::unique_ptr<SystemSelectionReader> m_selectionReader;
    std::unique_ptr<SystemTextReplacer> m_textReplacer;
    std::unique_ptr<EwmhCurrentDesktopMover> m_desktopMover;
    std::unique_ptr<X11KeyEventMonitor> m_keyEvents;
};
