#pragma once

#include "LaunchAtLoginSectionModel.h"
#include "PermissionsSectionModel.h"

#include <QObject>
#include <QString>

class AppModel;

// What the assistant's permissions step shows and does: the assistive-technology switch, which
// Vernel cannot work without, and the two optional companions, notifications and opening at
// login, each with the control that moves it forward; then one footer, a login failure first.
// Everything is read again when the step comes on screen and whenever Vernel becomes active;
// access granted while the step is shown, after the step asked for it, brings the assistant's
// window back to the front unless a translation runs. Main thread only.
class OnboardingPermissionsStepModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY changed)
    Q_PROPERTY(NotificationControl notificationControl READ notificationControl NOTIFY changed)
    Q_PROPERTY(bool launchesAtLogin READ launchesAtLogin NOTIFY changed)
    Q_PROPERTY(Footer footer READ footer NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)

public:
    // "Autorisée", "Ouvrir les paramètres du système…" or "Autoriser…".
    using NotificationControl = PermissionsSectionModel::NotificationRow;

    enum class Footer {
        none,
        // The login item's last change failed: its message, in the error colour.
        loginError,
        // The login item waits for the user's approval, with the way to the desktop's settings.
        loginApproval,
        // Assistive technologies are off.
        accessibilityHint,
    };
    Q_ENUM(Footer)

    // `model` must outlive this object.
    explicit OnboardingPermissionsStepModel(AppModel& model, QObject* parent = nullptr);

    bool accessibilityGranted() const { return m_permissions.accessibilityGranted(); }
    NotificationControl notificationControl() const { return m_permissions.notificationRow(); }
    bool launchesAtLogin() const { return m_login.isOn(); }
    Footer footer() const { return m_footer; }
    QString footerText() const { return m_footerText; }

    // On screen: reads every state again. Off screen: grants no longer bring the window forward.
    void setShown(bool shown);
    // While shown, the same as coming on screen again.
    void applicationBecameActive();

    // Turns assistive technologies on, then opens the desktop's accessibility settings when one is
    // known; both on every press.
    void requestAccessibility();
    void requestNotifications();
    void openNotificationSettings();
    void setLaunchesAtLogin(bool launches);
    void openLoginItemsSettings();

signals:
    void changed();

private:
    void refreshAll();
    void accessibilityChanged(bool granted);
    void update();

    AppModel& m_model;
    PermissionsSectionModel m_permissions;
    LaunchAtLoginSectionModel m_login;
    Footer m_footer = Footer::none;
    QString m_footerText;
    bool m_isShown = false;
    bool m_askedForAccess = false;
};
