#pragma once

#include "NotificationCentering.h"
#include "OpenURL.h"

#include <QObject>

class AccessibilityPermission;
class FailureNotifier;

// What the Permissions section shows and does: whether assistive technologies are on, what the
// notifications row offers, and the actions that move each forward. Both states are read again
// when the section is shown and when the application becomes active. Main thread only.
class PermissionsSectionModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY changed)
    Q_PROPERTY(NotificationRow notificationRow READ notificationRow NOTIFY changed)

public:
    enum class NotificationRow {
        // "Autorisée"
        granted,
        // "Désactivées", with the way to the desktop's notification settings
        denied,
        // "Autoriser…"
        askable,
    };
    Q_ENUM(NotificationRow)

    // Everything given must outlive this object.
    PermissionsSectionModel(AccessibilityPermission& permission, FailureNotifier& notifier,
                            OpenURL openURL, QObject* parent = nullptr);

    bool accessibilityGranted() const { return m_accessibilityGranted; }
    NotificationRow notificationRow() const { return m_notificationRow; }
    static NotificationRow notificationRow(NotificationCentering::AuthorizationStatus status);

    // Reads both states again; only a changed value is stored.
    void refresh();
    void setShown(bool shown);
    // While shown, the same as coming on screen again.
    void applicationBecameActive();

    // Turns assistive technologies on, then opens the desktop's accessibility settings when one
    // is known.
    void requestAccessibility();
    // Asks for notifications, then reads the status again.
    void requestNotifications();
    void openNotificationSettings();

signals:
    void changed();

private:
    void update();

    AccessibilityPermission& m_permission;
    FailureNotifier& m_notifier;
    OpenURL m_openURL;
    bool m_accessibilityGranted = false;
    NotificationRow m_notificationRow = NotificationRow::askable;
    bool m_isShown = false;
};
