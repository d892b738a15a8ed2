/*
 * Answers permission queries from settable fields and records posts and removals.
 */
#include "FakeNotificationCenter.h"

QCoro::Task<NotificationCentering::AuthorizationStatus>
FakeNotificationCenter::authorizationStatus() {
    ++statusReads;
    co_return status;
}

QCoro::Task<bool> FakeNotificationCenter::requestAuthorization() {
    ++requests;
    // Set before the answer is worked out, so the result agrees with later status reads.
    status = statusAfterRequest;
    co_return status == AuthorizationStatus::authorized;
}

QCoro::Task<> FakeNotificationCenter::post(FailureNotification notification) {
    // Recorded ahead of the gate, so a test sees the post while it is still waiting.
    posted.append(std::move(notification));
    if (postGate)
        co_await postGate->pass();
}

void FakeNotificationCenter::removeDelivered(QStringList identifiers) {
    removals.append(std::move(identifiers));
}
