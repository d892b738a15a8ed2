/*
 * Connects a hot key press to a translation and the translation's activity to failure
 * notifications. The constructor builds the services in dependency order but registers no
 * shortcut; start() does that, then begins the observations and the updater. Activities pass
 * through a queue drained by a single coroutine, so the notifier handles one at a time. Windows
 * are not opened here: the model raises request counters or asks the desktop to present a window
 * by name.
 */
#include "AppModel.h"

#include "APIKeyStore.h"
#include "AccessibilityPermission.h"
#include "AppUpdater.h"
#include "DeepLWebPages.h"
#include "FailureNotifier.h"
#include "HotKeyController.h"
#include "KeyboardLayoutProviding.h"
#include "LanguageCatalog.h"
#include "LaunchAtLogin.h"
#include "Logging.h"
#include "NotificationResponder.h"
#include "SettingsStore.h"
#include "SymbolicHotKeys.h"
#include "SystemShortcutsProviding.h"
#include "TranslateSelectionCoordinator.h"
#include "UpdateEngineBridge.h"
#include "WindowPresenter.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// The reserved list is left empty, so a stored shortcut is judged on its own form alone. One that
// the desktop has since reserved is not turned down here; applyShortcut() checks the full list for
// a newly recorded one.
bool acceptsStoredShortcut(const KeyCombination& combination) {
    return !ShortcutRejection::validate(combination, {}).has_value();
}

} // namespace

AppModel::AppModel(AppServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {
    Clock& clock = m_services.clock;
    m_launchAtLogin = std::make_unique<LaunchAtLogin>(m_services.loginItem);
    m_permission = std::make_unique<AccessibilityPermission>(m_services.accessibilityTrust, clock);
    m_languageCatalog =
        std::make_unique<LanguageCatalog>(m_services.languageLister, m_services.languageCachePath,
                                          m_services.shippedLanguagesPath, QLocale());
    // Needs the catalogue first: the store receives its languages, along with whether that list
    // has a fetch date.
    m_settings = std::make_unique<SettingsStore>(
        m_services.defaults,
        SettingsStore::KnownLanguages{m_languageCatalog->languages(),
                                      m_languageCatalog->fetchedAt().has_value()},
        &acceptsStoredShortcut);

    // Decided once, here, and not updated when a key is stored or permission granted later;
    // handleReopen() makes the same test afresh. Without a key, the permission is not consulted.
    m_needsOnboardingAtLaunch = !hasStoredKey() || !m_permission->isGranted();

    m_hotKeys = std::make_unique<HotKeyController>(m_services.hotKeyCenter);
    connect(m_hotKeys.get(), &HotKeyController::bindingLost, this,
            [this](const KeyCombination&, const HotKeyError& error) {
                qCCritical(lcApp).noquote() << "Raccourci perdu :" << error.logText();
                setHotKeyError(error);
            });

    m_failureNotifier = std::make_unique<FailureNotifier>(m_services.notificationCenter, clock);
    m_updateBridge = std::make_unique<UpdateEngineBridge>(m_services.updateControllerFactory);
    m_updater = std::make_unique<AppUpdater>(*m_updateBridge);

    // The callbacks capture the store pointer and the desktop reference directly. Translation
    // options are read at each call, so a changed setting applies without rebuilding the
    // coordinator. The coordinator is declared after the settings store and is therefore destroyed
    // before it.
    SettingsStore* settings = m_settings.get();
    DesktopActions& desktop = m_services.desktop;
    m_coordinator = std::make_unique<TranslateSelectionCoordinator>(
        m_services.translator, m_services.keyStore, m_services.selectionReader,
        m_services.textReplacer, *m_permission, [&desktop] { desktop.playAlert(); },
        [settings] { return settings->translationOptions(); }, &m_services.keyRelay);

    // An action delivered after the model is gone finds a null pointer and is dropped.
    QPointer<AppModel> self(this);
    m_notificationResponder =
        std::make_unique<NotificationResponder>([self](FailureNotification::Action action) {
            if (self)
                self->handleNotificationAction(action);
        });
    m_services.desktop.setNotificationResponder(m_notificationResponder.get());

    connect(m_settings.get(), &SettingsStore::translateShortcutChanged, this,
            &AppModel::shortcutDisplayChanged);
}

AppModel::~AppModel() {
    // The notification centre outlives the model and holds a plain pointer to the responder.
    // Clearing it here, before the members are destroyed, keeps that pointer from dangling.
    m_services.desktop.setNotificationResponder(nullptr);
}

void AppModel::start() {
    auto registration =
        m_hotKeys->registerHotKey(m_settings->translateShortcut(), [this] { handleHotKey(); });
    // A failed registration does not stop the launch: the error is kept for the interface, and the
    // remaining steps still run.
    if (!registration) {
        setHotKeyError(registration.error());
        qCCritical(lcApp).noquote()
            << "Enregistrement du raccourci impossible :" << registration.error().logText();
    }
    observeKeyboardLayout();
    startActivityObservation();
    applyActivationPolicy();
    observeApplication();
    startUpdater();
}

void AppModel::handleHotKey() {
    // Not kept: a press during a translation is refused by the coordinator itself.
    m_coordinator->translateSelection();
}

QString AppModel::shortcutDisplay() const {
    return m_settings->translateShortcut().displayString(m_services.keyboardLayout);
}

std::optional<ShortcutRejection> AppModel::applyShortcut(const KeyCombination& combination) {
    // The stored shortcut is accepted as it is only while its binding really works; otherwise
    // recording it again retries the registration.
    if (combination == m_settings->translateShortcut() && !m_hotKeyError &&
        m_hotKeys->activeCombination() == combination && !m_hotKeys->isSuspended())
        return std::nullopt;

    // Validation precedes registration, and registration precedes storing, so a combination
    // refused at either step never replaces the stored one.
    QList<ReservedShortcut> reserved = SymbolicHotKeys::fixedReservedShortcuts();
    reserved += m_services.systemShortcuts.reservedShortcuts();
    if (auto rejection = ShortcutRejection::validate(combination, reserved))
        return rejection;

    auto registration = m_hotKeys->registerHotKey(combination, [this] { handleHotKey(); });
    if (!registration) {
        qCCritical(lcApp).noquote()
            << "Raccourci refusé par le système :" << registration.error().logText();
        // The failure goes back to the caller as a rejection; m_hotKeyError is left as it was.
        return ShortcutRejection::registrationFailed();
    }
    m_settings->setTranslateShortcut(combination);
    setHotKeyError(std::nullopt);
    return std::nullopt;
}

void AppModel::beginShortcutRecording() {
    // The desktop's own shortcuts are held off by the recorder's keyboard grab.
    if (!m_hotKeys->isSuspended())
        m_hotKeys->suspend();
}

void AppModel::endShortcutRecording() {
    // A binding that cannot come back is reported through bindingLost.
    if (m_hotKeys->isSuspended())
        m_hotKeys->resume();
}

// The setting is stored first because applyActivationPolicy() reads it back from the store.
void AppModel::setShowsDockIcon(bool shows) {
    m_settings->setShowsDockIcon(shows);
    applyActivationPolicy();
    presentWindow(WindowID::settings, 250ms);
}

void AppModel::presentWindow(const QString& windowID, std::chrono::milliseconds after) const {
    m_services.desktop.presentWindow(windowID, after);
}

void AppModel::openURL(const QUrl& url) const {
    m_services.desktop.openURL(url);
}

// Requests are counters, not flags, so that two in a row are both seen as changes: 0 becomes 1,
// then 2, with a signal each time. Key and permission are read at the moment of the call.
void AppModel::handleReopen() {
    if (hasStoredKey() && m_permission->isGranted()) {
        ++m_settingsRequest;
        emit settingsRequestChanged();
    } else {
        ++m_onboardingRequest;
        emit onboardingRequestChanged();
    }
}

void AppModel::handleNotificationAction(FailureNotification::Action action) {
    switch (action) {
    case FailureNotification::Action::openSettings:
        ++m_settingsRequest;
        emit settingsRequestChanged();
        break;
    case FailureNotification::Action::openDeepLAccount:
        openURL(DeepLWebPages::accountSummary());
        break;
    }
}

void AppModel::prepareToQuit() {
    m_services.desktop.prepareToQuit();
}

void AppModel::observeKeyboardLayout() {
    if (m_observingLayout)
        return;
    m_observingLayout = true;
    QPointer<AppModel> self(this);
    m_services.desktop.observeKeyboardLayout([self] {
        if (!self)
            return;
        // A new layout can change the shortcut's caption while the stored combination stays the
        // same, so the caption's signal is sent as well as the revision's.
        ++self->m_keyboardLayoutRevision;
        emit self->keyboardLayoutRevisionChanged();
        emit self->shortcutDisplayChanged();
    });
}

void AppModel::startActivityObservation() {
    if (m_forwardingStarted)
        return;
    m_forwardingStarted = true;
    connect(m_coordinator.get(), &TranslateSelectionCoordinator::activityChanged, this,
            &AppModel::enqueueActivity);
    // The signal reports only later changes, so the current activity is queued by hand once.
    enqueueActivity(m_coordinator->activity());
}

// Every distinct value reaches the notifier, in order and one at a time: a value that arrives
// while the notifier still handles the previous one waits its turn instead of replacing it.
void AppModel::enqueueActivity(const TranslationActivity& activity) {
    // While the coroutine is suspended on activity A, arrivals B and C are only appended; when A
    // is done, the running loop takes B, then C. Starting a second coroutine here would let two
    // activities be handled at once.
    m_pendingActivities.push_back(activity);
    if (!m_forwarding)
        forwardActivities(this);
}

// Static, with the guard passed by value, so the coroutine's frame holds its own QPointer across
// suspensions instead of a bare `this`. A QCoro task starts running at the call, so m_forwarding
// is already set when control returns to enqueueActivity(), and discarding the task does not
// cancel it.
QCoro::Task<> AppModel::forwardActivities(QPointer<AppModel> self) {
    self->m_forwarding = true;
    while (self && !self->m_pendingActivities.empty()) {
        // Copied and removed before the wait: the queue then holds only activities not yet begun,
        // and the copy lives in the coroutine's frame.
        const TranslationActivity activity = self->m_pendingActivities.front();
        self->m_pendingActivities.pop_front();
        FailureNotifier& notifier = *self->m_failureNotifier;
        co_await notifier.handle(activity);
    }
    // The model may have been destroyed during the wait. Nothing suspends between the last empty
    // test and this reset, so on the main thread no activity can be queued unnoticed in between.
    if (self)
        self->m_forwarding = false;
}

void AppModel::observeApplication() {
    if (m_observingApplication)
        return;
    // With the model as context object, the timer's call is dropped if the model is destroyed
    // first.
    m_observingApplication = true;
    // Once the event loop runs, as after the end of launching.
    QTimer::singleShot(0, this, &AppModel::applyActivationPolicy);
}

void AppModel::startUpdater() {
    // The variable's presence is enough, even with an empty value, to leave the engine unstarted.
    if (qEnvironmentVariableIsSet("XCTestConfigurationFilePath"))
        return;
    m_updateBridge->controller().startUpdater();
    // AppUpdater copied the can-check state at construction, before the engine started. Handing
    // the present value to its handler brings that copy up to date; an equal value emits nothing.
    if (const auto& handler = m_updateBridge->onCanCheckForUpdatesChange())
        handler(m_updateBridge->canCheckForUpdates());
}

void AppModel::applyActivationPolicy() {
    m_services.desktop.setTaskbarPresence(m_settings->showsDockIcon());
}

bool AppModel::hasStoredKey() const {
    // Any stored value counts, an empty one too; a failed read counts as no key.
    const auto key = m_services.keyStore.read();
    return key.hasValue() && key.value().has_value();
}

void AppModel::setHotKeyError(std::optional<HotKeyError> error) {
    // Setting an equal error again, or clearing when there is none, emits no signal.
    if (error == m_hotKeyError)
        return;
    m_hotKeyError = std::move(error);
    emit hotKeyErrorChanged();
}
