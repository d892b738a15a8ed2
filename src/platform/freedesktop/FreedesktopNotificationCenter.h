#pragma once

#include "NotificationCentering.h"

#include <memory>

class NotificationResponder;

// The notification centre, backed by org.freedesktop.Notifications on the session bus.
// Authorized while a notification server answers; actions are kept here by category and sent
// with each notification; answers are taken only from the current server, for our notifications.
class FreedesktopNotificationCenter final : public NotificationCentering {
public:
    // On the session bus.
    FreedesktopNotificationCenter();
    // On the bus at `busAddress` (tests).
    explicit FreedesktopNotificationCenter(const QString& busAddress);
    ~FreedesktopNotificationCenter() override;

    // Keeps each action, with its French button title, under its own category.
    void registerCategories();
    // The responder that receives the user's answers; null for none. Not owned.
    void setDelegate(NotificationResponder* responder);

    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<> post(FailureNotification notification) override;
    void removeDelivered(QStringList identifiers) override;
    void openNotificationSettings() override;

    // No call waits longer than this for the server.
    static constexpr int callTimeoutMs = 2000;

private:
    class Bus;
    std::unique_ptr<Bus> m_bus;
};
