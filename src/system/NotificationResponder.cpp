/*
 * Maps the answer to a notification to an action and hands it to the callback given at
 * construction. A button's identifier is tried first, and a click on the notification itself falls
 * back to its category. An answer that matches neither is dropped, as is any answer when the
 * callback is empty.
 */
#include "NotificationResponder.h"

NotificationResponder::NotificationResponder(
    std::function<void(FailureNotification::Action)> onAction)
    : m_onAction(std::move(onAction))
{
}

std::optional<FailureNotification::Action>
NotificationResponder::notificationAction(const QString& actionIdentifier,
                                          const QString& categoryIdentifier)
{
    if (const auto action = FailureNotification::actionFromTextValue(actionIdentifier))
        return action;
    if (actionIdentifier != defaultActionIdentifier())
        return std::nullopt;
    // The first match wins, so the order of allActions would decide between actions sharing a
    // category.
    for (const auto action : FailureNotification::allActions()) {
        if (FailureNotification::categoryIdentifier(action) == categoryIdentifier)
            return action;
    }
    return std::nullopt;
}

void NotificationResponder::didReceive(const QString& actionIdentifier,
                                       const QString& categoryIdentifier)
{
    if (const auto action = notificationAction(actionIdentifier, categoryIdentifier); action && m_onAction)
        m_onAction(*action);
}
