#include "OnboardingPermissionsStepModel.h"

#include "AccessibilityPermission.h"
#include "AppModel.h"
#include "FailureNotifier.h"
#include "LaunchAtLogin.h"
#include "TranslateSelectionCoordinator.h"
#include "WindowPresenter.h"

#include <QTimer>

// The lambda keeps a reference to the application model and may be called long after construction,
// one more reason for that model to outlive this object.
OnboardingPermissionsStepModel::OnboardingPermissionsStepModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_permissions(model.permission(), model.failureNotifier(),
                    [&model](const QUrl& url) { model.openURL(url); })
    , m_login(model.launchAtLogin()) {
    connect(&m_permissions, &PermissionsSectionModel::changed, this,
            &OnboardingPermissionsStepModel::update);
    connect(&m_login, &LaunchAtLoginSectionModel::changed, this,
            &OnboardingPermissionsStepModel::update);
    connect(&model.permission(), &AccessibilityPermission::isGrantedChanged, this,
            &OnboardingPermissionsStepModel::accessibilityChanged);
    // Sets the footer for the state found at construction; no one can be connected to the signal
    // yet, so the creator has to read the properties itself.
    update();
}

void OnboardingPermissionsStepModel::setShown(bool shown) {
    // A repeated call with the same value does nothing, so a second show event causes no second
    // round of reads.
    if (shown == m_isShown)
        return;
    m_isShown = shown;
    if (shown)
        refreshAll();
}

void OnboardingPermissionsStepModel::applicationBecameActive() {
    if (m_isShown)
        refreshAll();
}

// Each read stores only a changed value, so overlapping refreshes leave the latest state.
void OnboardingPermissionsStepModel::refreshAll() {
    AccessibilityPermission& permission = m_model.permission();
    permission.refresh();
    // Watches for the user turning the switch on elsewhere, as long as it is off.
    permission.startMonitoring();
    m_model.launchAtLogin().refresh();
    // Not kept: the answer lands in the notifier, which outlives the step.
    m_model.failureNotifier().refreshAuthorization();
}

// Access the assistant asked for, granted now or later in the desktop's settings: back to where
// the assistant was. Any other grant is the user's business elsewhere, such as a first Alt+T,
// which turns the switch on: the step follows where it stands and the focus stays where it is.
// That press counts as a translation under way only once it has been handled, hence the look at
// the next turn.
void OnboardingPermissionsStepModel::accessibilityChanged(bool granted) {
    if (!granted || !m_isShown || !m_askedForAccess)
        return;
    QTimer::singleShot(0, this, [this] {
        if (m_isShown && !m_model.coordinator().activity().isTranslating())
            m_model.presentWindow(WindowID::onboarding);
    });
}

void OnboardingPermissionsStepModel::requestAccessibility() {
    m_askedForAccess = true;
    m_permissions.requestAccessibility();
}

void OnboardingPermissionsStepModel::requestNotifications() {
    m_permissions.requestNotifications();
}

void OnboardingPermissionsStepModel::openNotificationSettings() {
    m_permissions.openNotificationSettings();
}

void OnboardingPermissionsStepModel::setLaunchesAtLogin(bool launches) {
    m_login.setEnabled(launches);
}

void OnboardingPermissionsStepModel::openLoginItemsSettings() {
    m_login.openSystemSettings();
}

// One footer is shown at a time, and the first match wins. If the login change failed while
// accessibility is off, the error is shown and the hint waits until the message is empty.
void OnboardingPermissionsStepModel::update() {
    Footer footer = Footer::none;
    QString text;
    if (!m_login.message().isEmpty()) {
        footer = Footer::loginError;
        text = m_login.message();
    } else if (m_login.showsApproval()) {
        footer = Footer::loginApproval;
        text = tr("Autorisez Vernel dans les paramètres du système pour qu'il s'ouvre avec votre "
                  "session.");
    } else if (!m_permissions.accessibilityGranted()) {
        footer = Footer::accessibilityHint;
        text = tr("Activez Vernel dans les paramètres d'accessibilité du système (technologies "
                  "d'assistance). Cette fenêtre se met à jour automatiquement.");
    }
    // Both fields are stored before the signal, so a listener never reads a new kind with an old
    // text. The signal goes out even when the footer is the same, because the other properties
    // come from the sections and may have changed.
    m_footer = footer;
    m_footerText = text;
    emit changed();
}
