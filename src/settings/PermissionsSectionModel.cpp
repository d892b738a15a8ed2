/*
 * Boils the accessibility permission and the notification status down to two cached row states and
 * announces a change only when a row would look different. Reading again only asks the two
 * services; their change signals then lead to update(), the single place where the cache is
 * written. The shown flag decides whether the application becoming active triggers such a reading.
 */
#include "PermissionsSectionModel.h"

#include "AccessibilityPermission.h"
#include "FailureNotifier.h"

PermissionsSectionModel::PermissionsSectionModel(AccessibilityPermission& permission,
                                                 FailureNotifier& notifier, OpenURL openURL,
                                                 QObject* parent)
    : QObject(parent)
    , m_permission(permission)
    , m_notifier(notifier)
    , m_openURL(std::move(openURL)) {
    connect(&permission, &AccessibilityPermission::isGrantedChanged, this,
            &PermissionsSectionModel::update);
    connect(&notifier, &FailureNotifier::authorizationStatusChanged, this,
            &PermissionsSectionModel::update);
    // Fills the cache from what the services know already. Nothing can be connected to changed()
    // yet, so its owner reads the getters after construction.
    update();
}

PermissionsSectionModel::NotificationRow
PermissionsSectionModel::notificationRow(NotificationCentering::AuthorizationStatus status) {
    using Status = NotificationCentering::AuthorizationStatus;
    switch (status) {
    case Status::authorized:
    case Status::provisional:
        return NotificationRow::granted;
    case Status::denied:
        return NotificationRow::denied;
    case Status::notDetermined:
    // An ephemeral status is treated like one not yet determined: both leave the switch and offer
    // the asking button.
    case Status::ephemeral:
        break;
    }
    return NotificationRow::askable;
}

void PermissionsSectionModel::refresh() {
    m_permission.refresh();
    // Not kept: the answer lands in the notifier, which outlives the section.
    m_notifier.refreshAuthorization();
}

void PermissionsSectionModel::setShown(bool shown) {
    // Being told the same state twice does not read the services twice.
    if (shown == m_isShown)
        return;
    m_isShown = shown;
    if (shown)
        refresh();
}

void PermissionsSectionModel::applicationBecameActive() {
    if (m_isShown)
        refresh();
}

void PermissionsSectionModel::requestAccessibility() {
    m_permission.request();
    // The page opens whatever the request led to; an empty address or an empty callback skips it.
    const QUrl& settings = AccessibilityPermission::settingsURL();
    if (!settings.isEmpty() && m_openURL)
        m_openURL(settings);
}

void PermissionsSectionModel::requestNotifications() {
    m_notifier.requestAuthorization();
}

void PermissionsSectionModel::openNotificationSettings() {
    m_notifier.openNotificationSettings();
}

void PermissionsSectionModel::update() {
    const bool granted = m_permission.isGranted();
    const NotificationRow row = notificationRow(m_notifier.authorizationStatus());
    // The mapped rows are compared, not the raw statuses: going from provisional to authorized
    // stays at granted and emits nothing.
    if (granted == m_accessibilityGranted && row == m_notificationRow)
        return;
    m_accessibilityGranted = granted;
    m_notificationRow = row;
    emit changed();
}
