#pragma once

#include "AppServices.h"
#include "FakeAPIKeyStore.h"
#include "FakeAPIKeyVerifier.h"
#include "FakeAccessibilityTrustSource.h"
#include "FakeClock.h"
#include "FakeHotKeyCenter.h"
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

#include <QList>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <utility>

class NotificationResponder;

// Fills an AppServices with fakes and keeps a handle on each, so that a test builds the
// application model over them and then drives and inspects them. The fakes that the model owns
// live as long as the model; this object must outlive it. take() hands the services over once.
class FakeAppServices {
public:
    FakeAppServices();

    AppServices take();

    // Runs the observer the model installed for keyboard-layout changes.
    void changeKeyboardLayout();

    FakeClock clock;
    QTemporaryDir cacheDir;

    FakeLoginItemService* loginItem = nullptr;
    FakeAccessibilityTrustSource* accessibilityTrust = nullptr;
    std::shared_ptr<FakeAPIKeyStore> keyStore = std::make_shared<FakeAPIKeyStore>();
    std::shared_ptr<FakeTranslationService> translator = std::make_shared<FakeTranslationService>();
    std::shared_ptr<FakeAPIKeyVerifier> keyVerifier = std::make_shared<FakeAPIKeyVerifier>();
    std::shared_ptr<FakeLanguageLister> languageLister = std::make_shared<FakeLanguageLister>();
    InMemoryUserDefaults* defaults = nullptr;
    FakeHotKeyCenter* hotKeyCenter = nullptr;
    FakeKeyboardLayout* keyboardLayout = nullptr;
    FakeSystemShortcuts* systemShortcuts = nullptr;
    FakeNotificationCenter* notificationCenter = nullptr;
    // Built by the model's update bridge; null until then.
    FakeUpdaterController* updaterController = nullptr;
    std::shared_ptr<FakeSelectionReader> selectionReader = std::make_shared<FakeSelectionReader>();
    std::shared_ptr<FakeTextReplacer> textReplacer = std::make_shared<FakeTextReplacer>();

    // What the model asked of the desktop, in call order.
    int alerts = 0;
    QList<bool> taskbarPresence;
    QList<QUrl> openedURLs;
    QList<std::pair<QString, std::chrono::milliseconds>> presentedWindows;
    NotificationResponder* installedResponder = nullptr;
    std::function<void()> layoutObserver;

private:
    std::unique_ptr<LoginItemService> m_loginItem;
    std::unique_ptr<AccessibilityTrustSource> m_accessibilityTrust;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<HotKeyRegistering> m_hotKeyCenter;
    std::unique_ptr<KeyboardLayoutProviding> m_keyboardLayout;
    std::unique_ptr<SystemShortcutsProviding> m_systemShortcuts;
    std::unique_ptr<NotificationCentering> m_notificationCenter;
};
