#include "DesktopServices.h"

#include "AtspiAccessibilityStatus.h"
#include "AtspiFocusedText.h"
#include "ClipboardKeeper.h"
#include "DeepLClient.h"
#include "EwmhCurrentDesktopMover.h"
#include "EwmhTaskbarPresence.h"
#include "FreedesktopNotificationCenter.h"
#include "LanguageCatalog.h"
#include "NotificationResponder.h"
#include "PasteboardTextTransfer.h"
#include "SecretServiceKeyStore.h"
#include "SymbolicHotKeys.h"
#include "SystemClock.h"
#include "SystemSelectionReader.h"
#include "SystemTextReplacer.h"
#include "UpdateEngineBridge.h"
#include "UserDefaultsFile.h"
#include "WindowPresenter.h"
#include "X11FrontApplication.h"
#include "X11HotKeyCenter.h"
#include "X11SelectionPasteboard.h"
#include "XTestKeystrokeSender.h"
#include "XdgAutostartLoginItem.h"
#include "XkbcommonX11KeyboardLayout.h"

#include <QApplication>
#include <QDesktopServices>
#include <QNetworkAccessManager>

AppServices DesktopServices::make(EwmhTaskbarPresence& taskbar) {
    AppServices services;
    Clock& clock = SystemClock::shared();
    services.clock = &clock;

    services.loginItem = std::make_unique<XdgAutostartLoginItem>();
    services.accessibilityTrust = std::make_unique<AtspiAccessibilityStatus>();

    // One clipboard transfer and one keystroke sender, shared by the reader and the replacer.
    auto keystrokes = std::make_shared<XTestKeystrokeSender>(clock);
    auto clipboard = std::make_shared<X11SelectionPasteboard>(QClipboard::Clipboard);
    auto primary = std::make_shared<X11SelectionPasteboard>(QClipboard::Selection);
    auto transfer =
        std::make_shared<PasteboardTextTransfer>(*clipboard, *primary, *keystrokes, clock);

    auto keyStore = std::make_shared<SecretServiceKeyStore>();
    services.keyStore = keyStore;

    std::shared_ptr<QNetworkAccessManager> session = DeepLClient::makeSession();
    auto client =
        std::make_shared<DeepLClient>(*session, DeepLClient::keyProvider(*keyStore), clock);
    services.translator = client;
    services.keyVerifier = client;
    services.languageLister = client;
    services.languageCachePath = LanguageCatalog::defaultCacheFilePath();
    services.shippedLanguagesPath = LanguageCatalog::shippedListResourcePath();

    auto defaults = std::make_unique<UserDefaultsFile>();
    UserDefaults& defaultsRef = *defaults;
    services.defaults = std::move(defaults);

    services.hotKeyCenter = std::make_unique<X11HotKeyCenter>();
    auto layout = std::make_unique<XkbcommonX11KeyboardLayout>();
    XkbcommonX11KeyboardLayout* layoutRef = layout.get();
    services.keyboardLayout = std::move(layout);
    services.observeKeyboardLayout = [layoutRef](std::function<void()> changed) {
        layoutRef->setChangeHandler(std::move(changed));
    };
    services.systemShortcuts = std::make_unique<SymbolicHotKeys>();

    auto notifications = std::make_unique<FreedesktopNotificationCenter>();
    notifications->registerCategories();
    FreedesktopNotificationCenter* notificationsRef = notifications.get();
    services.installNotificationResponder = [notificationsRef](NotificationResponder* responder) {
        notificationsRef->setDelegate(responder);
    };
    services.notificationCenter = std::move(notifications);
    services.updateControllerFactory = UpdateEngineBridge::standardControllerFactory(defaultsRef);

    auto front = std::make_shared<X11FrontApplication>();
    auto focus = std::make_shared<AtspiFocusedText>();
    services.selectionReader = std::make_shared<SystemSelectionReader>(*front, *focus, *transfer);
    services.textReplacer = std::make_shared<SystemTextReplacer>(*front, *focus, *transfer);

    services.playAlert = [] { QApplication::beep(); };
    services.setTaskbarPresence = [&taskbar](bool shown) { taskbar.setShown(shown); };
    services.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    auto desktops = std::make_shared<EwmhCurrentDesktopMover>();
    services.presentWindow = [desktops, &clock](const QString& id,
                                                std::chrono::milliseconds after) {
        presentWindow(id, after, clock, *desktops);
    };

    services.beforeQuit = [transfer] {
        transfer->restorePendingNow();
        ClipboardKeeper::handOver();
    };
    services.owned = {keystrokes, clipboard, primary, transfer, session, front, focus, desktops};
    return services;
}
