/*
 * One constructor builds the concrete backends in dependency order, and appServices() lends them
 * out as references. An object that takes others by reference is declared after them, so
 * destruction in reverse order removes the user before what it uses. Some instances serve several
 * roles: one DeepL client fills three, and the defaults store also goes to the update engine. The
 * remaining methods forward the model's desktop requests to these objects or to Qt, and
 * prepareToQuit() settles the clipboard.
 */
#include "DesktopServices.h"

#include "AtspiAccessibilityStatus.h"
#include "AtspiFocusedText.h"
#include "DeepLClient.h"
#include "EwmhCurrentDesktopMover.h"
#include "EwmhTaskbarPresence.h"
#include "FreedesktopNotificationCenter.h"
#include "LanguageCatalog.h"
#include "PasteboardTextTransfer.h"
#include "PressKeyRelay.h"
#include "SecretServiceKeyStore.h"
#include "SymbolicHotKeys.h"
#include "SystemClock.h"
#include "SystemSelectionReader.h"
#include "SystemTextReplacer.h"
#include "UpdateDialogs.h"
#include "UpdateEngine.h"
#include "UserDefaultsFile.h"
#include "WindowPresenter.h"
#include "X11FrontApplication.h"
#include "X11HotKeyCenter.h"
#include "X11KeyEventMonitor.h"
#include "X11SelectionPasteboard.h"
#include "XTestKeystrokeSender.h"
#include "XdgAutostartLoginItem.h"
#include "XkbcommonX11KeyboardLayout.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QNetworkAccessManager>

namespace {

// The program's update engine: the build's feed and key, the system clocks, its own windows.
UpdateEngineBridge::ControllerFactory updateEngineFactory(UserDefaults& defaults) {
    // The factory runs after this function has returned, so it holds the defaults by reference and
    // they must outlive both the factory and the engines it makes. Each call builds a new engine
    // with its own dialogs.
    return [&defaults](UpdatePresentationDelegate& delegate) {
        return std::make_unique<UpdateEngine>(
            UpdateEngineOptions::fromBuild(), defaults, SystemClock::shared(),
            [] { return QDateTime::currentDateTimeUtc(); }, &delegate,
            std::make_unique<UpdateDialogs>());
    };
}

} // namespace

DesktopServices::DesktopServices(EwmhTaskbarPresence& taskbar)
    : m_taskbar(taskbar) {
    Clock& clock = SystemClock::shared();
    m_loginItem = std::make_unique<XdgAutostartLoginItem>();
    m_accessibilityTrust = std::make_unique<AtspiAccessibilityStatus>();

    // One clipboard transfer and one keystroke sender, shared by the reader and the replacer.
    m_keystrokes = std::make_unique<XTestKeystrokeSender>(clock);
    m_clipboard = std::make_unique<X11SelectionPasteboard>(QClipboard::Clipboard);
    m_primary = std::make_unique<X11SelectionPasteboard>(QClipboard::Selection);
    // The transfer takes both X11 selections and the sender by reference, so all three must be
    // built by now.
    m_transfer =
        std::make_unique<PasteboardTextTransfer>(*m_clipboard, *m_primary, *m_keystrokes, clock);

    m_keyStore = std::make_unique<SecretServiceKeyStore>();
    m_keyRelay = std::make_unique<PressKeyRelay>();
    m_network = DeepLClient::makeSession();
    // The client receives a key provider, not a key. The relay makes that provider over the store,
    // so the relay, the store and the network session are all built before the client and
    // destroyed after it.
    m_deepL =
        std::make_unique<DeepLClient>(*m_network, m_keyRelay->keyProvider(*m_keyStore), clock);

    m_defaults = std::make_unique<UserDefaultsFile>();
    m_hotKeyCenter = std::make_unique<X11HotKeyCenter>();
    m_keyboardLayout = std::make_unique<XkbcommonX11KeyboardLayout>();
    m_systemShortcuts = std::make_unique<SymbolicHotKeys>();
    m_notificationCenter = std::make_unique<FreedesktopNotificationCenter>();
    // Done during construction, so the categories are registered before appServices() can give the
    // center to the model.
    m_notificationCenter->registerCategories();

    m_frontApplication = std::make_unique<X11FrontApplication>();
    m_focusedText = std::make_unique<AtspiFocusedText>();
    m_selectionReader =
        std::make_unique<SystemSelectionReader>(*m_frontApplication, *m_focusedText, *m_transfer);
    m_textReplacer =
        std::make_unique<SystemTextReplacer>(*m_frontApplication, *m_focusedText, *m_transfer);
    m_desktopMover = std::make_unique<EwmhCurrentDesktopMover>();
    m_keyEvents = std::make_unique<X11KeyEventMonitor>();
}

DesktopServices::~DesktopServices() = default;

// Designated initializers must follow the field order of AppServices, and a reference field cannot
// be left out, so a new service is added at the same position in both places. Each call returns a
// fresh set that refers to the same backends.
AppServices DesktopServices::appServices() {
    return AppServices{
        .loginItem = *m_loginItem,
        .accessibilityTrust = *m_accessibilityTrust,
        .keyStore = *m_keyStore,
        .translator = *m_deepL,
        .keyVerifier = *m_deepL,
        .languageLister = *m_deepL,
        .keyRelay = *m_keyRelay,
        .languageCachePath = LanguageCatalog::defaultCacheFilePath(),
        .shippedLanguagesPath = LanguageCatalog::shippedListResourcePath(),
        .defaults = *m_defaults,
        .hotKeyCenter = *m_hotKeyCenter,
        .keyboardLayout = *m_keyboardLayout,
        .systemShortcuts = *m_systemShortcuts,
        .notificationCenter = *m_notificationCenter,
        .updateControllerFactory = updateEngineFactory(*m_defaults),
        .selectionReader = *m_selectionReader,
        .textReplacer = *m_textReplacer,
        .desktop = *this,
        .clock = SystemClock::shared(),
    };
}

KeyEventMonitoring& DesktopServices::keyEvents() {
    return *m_keyEvents;
}

void DesktopServices::playAlert() {
    QApplication::beep();
}

void DesktopServices::setTaskbarPresence(bool shown) {
    m_taskbar.setShown(shown);
}

void DesktopServices::openURL(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

// The leading :: selects the free function. Without it the name would find this two-parameter
// member, and the call with four arguments would not compile.
void DesktopServices::presentWindow(const QString& windowID, std::chrono::milliseconds after) {
    ::presentWindow(windowID, after, SystemClock::shared(), *m_desktopMover);
}

void DesktopServices::observeKeyboardLayout(std::function<void()> changed) {
    m_keyboardLayout->setChangeHandler(std::move(changed));
}

void DesktopServices::setNotificationResponder(NotificationResponder* responder) {
    m_notificationCenter->setDelegate(responder);
}

void DesktopServices::prepareToQuit() {
    // What is put back, and what is handed over, follows the owners as they are now: an
    // application may have copied since the event loop last ran.
    m_clipboard->catchUp();
    m_primary->catchUp();
    // The restore comes after both selections have caught up, so it acts on the current owners,
    // and before the hand-over, so that what is put back is in place when the selections are
    // handed over.
    m_transfer->restorePendingNow();
    X11SelectionPasteboard::handOver({m_clipboard.get(), m_primary.get()});
}
