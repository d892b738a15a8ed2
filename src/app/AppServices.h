#pragma once

#include "APIKeyStore.h"
#include "APIKeyVerifying.h"
#include "AccessibilityTrustSource.h"
#include "DesktopActions.h"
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

class Clock;
class PressKeyRelay;

// What the application model is built over: the one backend of each protocol and the desktop's
// actions. Whoever builds the set owns the backends, which must outlive the model: the program's
// composition root for the desktop, a test's fakes otherwise.
struct AppServices {
    LoginItemService& loginItem;
    AccessibilityTrustSource& accessibilityTrust;
    APIKeyStore& keyStore;
    // One DeepL client serves as translator, key verifier and language lister.
    TranslationService& translator;
    APIKeyVerifying& keyVerifier;
    LanguageListing& languageLister;
    // The key of the press under way, for the translator's key provider.
    PressKeyRelay& keyRelay;
    QString languageCachePath;
    QString shippedLanguagesPath;
    UserDefaults& defaults;
    HotKeyRegistering& hotKeyCenter;
    KeyboardLayoutProviding& keyboardLayout;
    SystemShortcutsProviding& systemShortcuts;
    NotificationCentering& notificationCenter;
    UpdateEngineBridge::ControllerFactory updateControllerFactory;
    SelectionReading& selectionReader;
    TextReplacing& textReplacer;
    DesktopActions& desktop;
    Clock& clock;
};
