#pragma once

#include "FailureNotification.h"

#include <functional>
#include <optional>

// Turns the user's answer to a failure notification into the action the application carries
// out. The notification centre calls `didReceive` on the main thread.
class NotificationResponder {
public:
    explicit NotificationResponder(std::function<void(FailureNotification::Action)> onAction);
    NotificationResponder(const NotificationResponder&) = delete;
    NotificationResponder& operator=(const NotificationResponder&) = delete;

    // The action key of a click on the notification itself.
    static QString defaultActionIdentifier() { return QStringLiteral("default"); }

    // A button's own action, or for a click on the notification the action of its category;
    // none for anything else.
    static std::optional<FailureNotification::Action>
    notificationAction(const QString& actionIdentifier, const QString& categoryIdentifier);

    void didReceive(const QString& actionIdentifier, const QString& categoryIdentifier);

private:
    std::function<void(FailureNotification::Action)> m_onAction;
};
