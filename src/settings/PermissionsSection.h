#pragma once

#include "OpenURL.h"

#include <QWidget>

class AccessibilityPermission;
class FailureNotifier;
class GrantedLabel;
class PermissionsSectionModel;
class QPushButton;
class SettingsGroup;

// The "Autorisations" section: whether assistive technologies are on and notifications allowed,
// each with the action that moves it forward. Both are read again when the section comes on
// screen and when the application becomes active.
class PermissionsSection final : public QWidget {
    Q_OBJECT

public:
    // Everything given must outlive the section; `openURL` opens the desktop's accessibility
    // settings.
    PermissionsSection(AccessibilityPermission& permission, FailureNotifier& notifier,
                       OpenURL openURL, QWidget* parent = nullptr);
    ~PermissionsSection() override;

    PermissionsSectionModel& model() const { return *m_model; }
    SettingsGroup* group() const { return m_group; }
    // What each row shows now: the granted mark, or the widget of its action.
    QWidget* accessibilityContent() const;
    QWidget* notificationsContent() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    PermissionsSectionModel* m_model;
    SettingsGroup* m_group;
    GrantedLabel* m_accessibilityGranted;
    QPushButton* m_allowAccessibility;
    GrantedLabel* m_notificationsGranted;
    QWidget* m_notificationsDenied;
    QPushButton* m_allowNotifications;
};
