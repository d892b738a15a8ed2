#pragma once

#include "FailureNotification.h"

#include <QCoroTask>
#include <QStringList>

// The desktop's notification service. Main thread only; the asynchronous operations resume on
// the main thread, each exactly once, and none of them fails.
class NotificationCentering {
public:
    enum class AuthorizationStatus {
        notDetermined = 0,
        denied = 1,
        authorized = 2,
        provisional = 3,
        ephemeral = 4,
    };

    virtual ~NotificationCentering() = default;

    virtual QCoro::Task<AuthorizationStatus> authorizationStatus() = 0;
    // Asks for permission to show alerts; false when refused or on any failure.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // Shows the notification at once, in place of an earlier one with the same identifier.
    // A failure is logged.
    virtual QCoro::Task<> post(FailureNotification notification) = 0;
    // Takes these notifications off the screen and out of the list; unknown ones are skipped.
    virtual void removeDelivered(QStringList identifiers) = 0;
    // Opens the desktop's notification settings when it has some that we know of.
    virtual void openNotificationSettings() = 0;
};
