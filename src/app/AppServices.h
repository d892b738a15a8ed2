#pragma once

#include "APIKeyStore.h"
#include "APIKeyVerifying.h"
#include "AccessibilityTrustSource.h"
#include "HotKeyRegistering.h"
#include "KeyboardLayoutProviding.h"
#include "LanguageListing.h"
#include "LoginItemService.h"
#include "NotificationCentering.h"
#include "SelectionReading.h"
#include "SystemShortcutsProviding.h"
#include "TextReplacing.h"
#include "TranslationService.h"
#include "UpdateEngineBridge.h"
#include "UserDefaults.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class Clock;
class NotificationResponder;

// What the application model is built over: the one backend of each platform protocol, and the
// few desktop actions it calls. The desktop set comes from DesktopServices; tests fill in fakes.
struct AppServices {
    std::unique_ptr<LoginItemService> loginItem;
    std::unique_ptr<AccessibilityTrustSource> accessibilityTrust;
    std::shared_ptr<APIKeyStore> keyStore;
    // One DeepL client serves as translator, key verifier and language lister.
    std::shared_ptr<TranslationService> translator;
    std::shared_ptr<APIKeyVerifying> keyVerifier;
    std::shared_ptr<LanguageListing> languageLister;
    QString languageCachePath;
    QString shippedLanguagesPath;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<HotKeyRegistering> hotKeyCenter;
    std::unique_ptr<KeyboardLayoutProviding> keyboardLayout;
    // Calls its argument on every change of the keyboard layout; set up once.
    std::function<void(std::function<void()>)> observeKeyboardLayout;
    std::unique_ptr<SystemShortcutsProviding> systemShortcuts;
    std::unique_ptr<NotificationCentering> notificationCenter;
    // Makes `responder` the receiver of the notification server's actions.
    std::function<void(NotificationResponder* responder)> installNotificationResponder;
    UpdateEngineBridge::ControllerFactory updateControllerFactory;
    std::shared_ptr<SelectionReading> selectionReader;
    std::shared_ptr<TextReplacing> textReplacer;

    std::function<void()> playAlert;
    // true: Vernel's windows show in the taskbar (the Dock icon's meaning here).
    std::function<void(bool showsInTaskbar)> setTaskbarPresence;
    std::function<void(const QUrl&)> openURL;
    std::function<void(const QString& windowID, std::chrono::milliseconds after)> presentWindow;
    Clock* clock = nullptr;
    // Leaves the user's clipboard as it was when Vernel quits.
    std::function<void()> beforeQuit;

    // Platform pieces that the members above use and that must live as long as they do.
    std::vector<std::shared_ptr<void>> owned;
};
