#pragma once

#include "AppServices.h"
#include "FakeAPIKeyStore.h"
#include "FakeAPIKeyVerifier.h"
#include "FakeAccessibilityTrustSource.h"
#include "FakeClock.h"
#include "FakeDesktopActions.h"
#include "FakeHotKeyCenter.h"
#include "FakeKeyEventMonitor.h"
#include "FakeKeyboardLayout.h"
#include "FakeLanguageLister.h"
#include "FakeLoginItemService.h"
#include "FakeNotificationCenter.h"
#include "FakeSelectionReader.h"
#include "FakeSystemShortcuts.h"
#include "FakeTextReplacer.h"
#include "FakeTranslationService.h"
#include "FakeUpdaterController.h"
#include "InMemoryUserDefaults.h"
#include "PressKeyRelay.h"

#include <QTemporaryDir>

#include <memory>

// The application model's services, all fakes, owned here: a test builds the model over take()
// and then drives and inspects the fakes. This object must outlive the model.
class FakeAppServices {
public:
    FakeAppServices();

    // The set over the fakes below.
    AppServices take();

    // Runs the observer the model installed for keyboard-layout changes.
    void changeKeyboardLayout() { desktop.changeKeyboardLayout(); }

    FakeClock clock;
    QTemporaryDir cacheDir;

    std::unique_ptr<FakeLoginItemService> loginItem = std::make_unique<FakeLoginItemService>();
    std::unique_ptr<FakeAccessibilityTrustSource> accessibilityTrust =
        std::make_unique<FakeAccessibilityTrustSource>();
    std::unique_ptr<FakeAPIKeyStore> keyStore = std::make_unique<FakeAPIKeyStore>();
    std::unique_ptr<FakeTranslationService> translator = std::make_unique<FakeTranslationService>();
    std::unique_ptr<FakeAPIKeyVerifier> keyVerifier = std::make_unique<FakeAPIKeyVerifier>();
    std::unique_ptr<FakeLanguageLister> languageLister = std::make_unique<FakeLanguageLister>();
    PressKeyRelay keyRelay;
    std::unique_ptr<InMemoryUserDefaults> defaults = std::make_unique<InMemoryUserDefaults>();
    std::unique_ptr<FakeHotKeyCenter> hotKeyCenter = std::make_unique<FakeHotKeyCenter>();
    std::unique_ptr<FakeKeyboardLayout> keyboardLayout;
    std::unique_ptr<FakeSystemShortcuts> systemShortcuts = std::make_unique<FakeSystemShortcuts>();
    std::unique_ptr<FakeNotificationCenter> notificationCenter =
        std::make_unique<FakeNotificationCenter>();
    // Built by the model's update bridge; null until then.
    FakeUpdaterController* updaterController = nullptr;
    std::unique_ptr<FakeSelectionReader> selectionReader = std::make_unique<FakeSelectionReader>();
    std::unique_ptr<FakeTextReplacer> textReplacer = std::make_unique<FakeTextReplacer>();
    FakeDesktopActions desktop;
    // Key events for the windows' shortcut recorders, sent by hand.
    FakeKeyEventMonitor keyEvents;
};
