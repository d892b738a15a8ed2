#pragma once

#include "FakeGate.h"
#include "NotificationCentering.h"

#include <QList>
#include <QStringList>

// A notification centre that answers at once: its status is set by the test, a permission
// request moves it to `statusAfterRequest`, and every call is recorded. A post is recorded at once
// and then passes `postGate` when one is set.
class FakeNotificationCenter final : public NotificationCentering {
public:
    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<> post(FailureNotification notification) override;
    void removeDelivered(QStringList identifiers) override;
    void openNotificationSettings() override { ++settingsOpened; }

    AuthorizationStatus status = AuthorizationStatus::authorized;
    AuthorizationStatus statusAfterRequest = AuthorizationStatus::authorized;

    int statusReads = 0;
    int requests = 0;
    int settingsOpened = 0;
    QList<FailureNotification> posted;
    FakeGate* postGate = nullptr;
    QList<QStringList> removals;
};
