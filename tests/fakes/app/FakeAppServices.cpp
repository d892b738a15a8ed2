#include "FakeAppServices.h"

#include "LanguageCatalog.h"

FakeAppServices::FakeAppServices() {
    loginItem = new FakeLoginItemService;
    m_loginItem.reset(loginItem);
    accessibilityTrust = new FakeAccessibilityTrustSource;
    m_accessibilityTrust.reset(accessibilityTrust);
    accessibilityTrust->trusted = true;
    defaults = new InMemoryUserDefaults;
    m_defaults.reset(defaults);
    hotKeyCenter = new FakeHotKeyCenter;
    m_hotKeyCenter.reset(hotKeyCenter);
    // The default shortcut's key (t on a US layout).
    keyboardLayout = new FakeKeyboardLayout({{17, QStringLiteral("t")}});
    m_keyboardLayout.reset(keyboardLayout);
    systemShortcuts = new FakeSystemShortcuts;
    m_systemShortcuts.reset(systemShortcuts);
    notificationCenter = new FakeNotificationCenter;
    m_notificationCenter.reset(notificationCenter);
    keyStore->key = QStringLiteral("key");
}

AppServices FakeAppServices::take() {
    AppServices services;
    services.loginItem = std::move(m_loginItem);
    services.accessibilityTrust = std::move(m_accessibilityTrust);
    services.keyStore = keyStore;
    services.translator = translator;
    services.keyVerifier = keyVerifier;
    services.languageLister = languageLister;
    services.languageCachePath = cacheDir.filePath(QStringLiteral("deepl-languages.json"));
    services.shippedLanguagesPath = LanguageCatalog::shippedListResourcePath();
    services.defaults = std::move(m_defaults);
    services.hotKeyCenter = std::move(m_hotKeyCenter);
    services.keyboardLayout = std::move(m_keyboardLayout);
    services.observeKeyboardLayout = [this](std::function<void()> changed) {
        layoutObserver = std::move(changed);
    };
    services.systemShortcuts = std::move(m_systemShortcuts);
    services.notificationCenter = std::move(m_notificationCenter);
    services.installNotificationResponder = [this](NotificationResponder* responder) {
        installedResponder = responder;
    };
    services.updateControllerFactory = [this](UpdatePresentationDelegate& delegate) {
        auto controller = std::make_unique<FakeUpdaterController>(&delegate);
        updaterController = controller.get();
        return std::unique_ptr<UpdaterControlling>(std::move(controller));
    };
    services.selectionReader = selectionReader;
    services.textReplacer = textReplacer;
    services.playAlert = [this] { ++alerts; };
    services.setTaskbarPresence = [this](bool shows) { taskbarPresence.append(shows); };
    services.openURL = [this](const QUrl& url) { openedURLs.append(url); };
    services.presentWindow = [this](const QString& id, std::chrono::milliseconds after) {
        presentedWindows.append({id, after});
    };
    services.clock = &clock;
    return services;
}

void FakeAppServices::changeKeyboardLayout() {
    if (layoutObserver)
        layoutObserver();
}
