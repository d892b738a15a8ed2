#pragma once

#include "AppServices.h"
#include "FailureNotification.h"
#include "HotKeyError.h"
#include "KeyCombination.h"
#include "ShortcutRejection.h"
#include "TranslationActivity.h"

#include <QCoroTask>
#include <QObject>

#include <deque>
#include <memory>
#include <optional>

class APIKeyStore;
class APIKeyVerifying;
class AccessibilityPermission;
class AppUpdater;
class UpdateEngineBridge;
class FailureNotifier;
class HotKeyController;
class LanguageCatalog;
class LaunchAtLogin;
class SettingsStore;
class TranslateSelectionCoordinator;

// The composition root: builds every service once, in a fixed order, owns them for the life of
// the process, wires the hot key to the coordinator and the coordinator's activity to the failure
// notifier, and carries the little state the interfaces share. Main thread only.
class AppModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int settingsRequest READ settingsRequest NOTIFY settingsRequestChanged)
    Q_PROPERTY(int onboardingRequest READ onboardingRequest NOTIFY onboardingRequestChanged)
    Q_PROPERTY(bool hasHotKeyError READ hasHotKeyError NOTIFY hotKeyErrorChanged)
    Q_PROPERTY(
        int keyboardLayoutRevision READ keyboardLayoutRevision NOTIFY keyboardLayoutRevisionChanged)
    Q_PROPERTY(QString shortcutDisplay READ shortcutDisplay NOTIFY shortcutDisplayChanged)

public:
    explicit AppModel(AppServices services, QObject* parent = nullptr);
    ~AppModel() override;

    // Registers the stored shortcut, starts the observations and the updater. Once.
    void start();

    AccessibilityPermission& permission() const { return *m_permission; }
    TranslateSelectionCoordinator& coordinator() const { return *m_coordinator; }
    APIKeyStore& apiKeyStore() const { return m_services.keyStore; }
    APIKeyVerifying& keyVerifier() const { return m_services.keyVerifier; }
    SettingsStore& settings() const { return *m_settings; }
    LanguageCatalog& languageCatalog() const { return *m_languageCatalog; }
    LaunchAtLogin& launchAtLogin() const { return *m_launchAtLogin; }
    FailureNotifier& failureNotifier() const { return *m_failureNotifier; }
    AppUpdater& updater() const { return *m_updater; }
    HotKeyController& hotKeys() const { return *m_hotKeys; }
    const KeyboardLayoutProviding& keyboardLayout() const { return m_services.keyboardLayout; }
    UpdateEngineBridge& updateBridge() const { return *m_updateBridge; }

    int settingsRequest() const { return m_settingsRequest; }
    int onboardingRequest() const { return m_onboardingRequest; }
    bool needsOnboardingAtLaunch() const { return m_needsOnboardingAtLaunch; }
    const std::optional<HotKeyError>& hotKeyError() const { return m_hotKeyError; }
    bool hasHotKeyError() const { return m_hotKeyError.has_value(); }
    int keyboardLayoutRevision() const { return m_keyboardLayoutRevision; }

    // The stored shortcut's caption: modifier symbols, then the key on the current layout.
    QString shortcutDisplay() const;

    // A recorded shortcut: absent when accepted (registered and stored), else why not.
    std::optional<ShortcutRejection> applyShortcut(const KeyCombination& combination);
    void beginShortcutRecording();
    void endShortcutRecording();
    void setShowsDockIcon(bool shows);

    // A launch while running, with none of Vernel's windows visible.
    void handleReopen();
    void handleNotificationAction(FailureNotification::Action action);
    // Brings the window named `windowID` to the front after `after`, if it exists.
    void presentWindow(const QString& windowID, std::chrono::milliseconds after = {}) const;
    // Opens the address in the user's browser.
    void openURL(const QUrl& url) const;
    // The application is about to quit.
    void prepareToQuit();

signals:
    void settingsRequestChanged();
    void onboardingRequestChanged();
    void hotKeyErrorChanged();
    void keyboardLayoutRevisionChanged();
    void shortcutDisplayChanged();

private:
    void handleHotKey();
    void observeKeyboardLayout();
    void startActivityObservation();
    void observeApplication();
    void startUpdater();
    void applyActivationPolicy();
    bool hasStoredKey() const;
    void setHotKeyError(std::optional<HotKeyError> error);
    void enqueueActivity(const TranslationActivity& activity);
    static QCoro::Task<> forwardActivities(QPointer<AppModel> self);

    AppServices m_services;
    std::unique_ptr<LaunchAtLogin> m_launchAtLogin;
    std::unique_ptr<AccessibilityPermission> m_permission;
    std::unique_ptr<LanguageCatalog> m_languageCatalog;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<HotKeyController> m_hotKeys;
    std::unique_ptr<FailureNotifier> m_failureNotifier;
    std::unique_ptr<UpdateEngineBridge> m_updateBridge;
    std::unique_ptr<AppUpdater> m_updater;
    std::unique_ptr<TranslateSelectionCoordinator> m_coordinator;
    std::unique_ptr<NotificationResponder> m_notificationResponder;

    int m_settingsRequest = 0;
    int m_onboardingRequest = 0;
    bool m_needsOnboardingAtLaunch = false;
    std::optional<HotKeyError> m_hotKeyError;
    int m_keyboardLayoutRevision = 0;
    bool m_observingLayout = false;
    bool m_observingApplication = false;
    bool m_forwardingStarted = false;
    bool m_forwarding = false;
    std::deque<TranslationActivity> m_pendingActivities;
};
