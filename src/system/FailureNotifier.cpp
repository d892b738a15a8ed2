/*
 * Posts a notification when a translation fails and withdraws the posted ones when the activity
 * turns idle. A failure must pass conversion, the interval for its identifier and the permission
 * check, in that order. Withdrawal forgets the delivered identifiers but keeps the post times, so
 * a success does not shorten the interval.
 */
#include "FailureNotifier.h"

FailureNotifier::FailureNotifier(NotificationCentering& center, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_center(center)
    , m_clock(clock)
{
}

QCoro::Task<> FailureNotifier::handle(TranslationActivity activity)
{
    switch (activity.kind()) {
    // Notifications stay up while a new attempt runs.
    case TranslationActivity::Kind::translating:
        break;
    case TranslationActivity::Kind::idle:
        withdrawDelivered();
        break;
    case TranslationActivity::Kind::failed:
        co_await handleFailure(*activity.failure());
        break;
    }
}

// Taken by value, so that the coroutine owns its copy across suspensions.
QCoro::Task<> FailureNotifier::handleFailure(TranslationFailure failure)
{
    const std::optional<FailureNotification> notification = FailureNotification::from(failure);
    if (!notification)
        co_return;
    const Clock::TimePoint now = m_clock.now();
    const auto last = m_lastPostTimes.constFind(notification->identifier);
    // After a post at 0 s, the same identifier is dropped at 59 s and passes at 60 s. A dropped
    // failure does not renew the time, so steady failures still get through once per interval.
    if (last != m_lastPostTimes.constEnd() && now - *last < minimumInterval)
        co_return;
    // Recorded before the permission is known: a refusal counts as a post for the rule.
    m_lastPostTimes.insert(notification->identifier, now);
    if (!co_await ensureAuthorized())
        co_return;
    m_deliveredIdentifiers.insert(notification->identifier);
    co_await m_center.post(*notification);
}

void FailureNotifier::withdrawDelivered()
{
    if (m_deliveredIdentifiers.isEmpty())
        return;
    m_center.removeDelivered(m_deliveredIdentifiers.values());
    m_deliveredIdentifiers.clear();
}

QCoro::Task<bool> FailureNotifier::ensureAuthorized()
{
    setAuthorizationStatus(co_await m_center.authorizationStatus());
    // Only an undetermined status leads to a request; a denial returns false without asking again.
    // The outcome is taken from the second status read, not from the request.
    if (m_authorizationStatus == AuthorizationStatus::notDetermined) {
        co_await m_center.requestAuthorization();
        setAuthorizationStatus(co_await m_center.authorizationStatus());
    }
    co_return m_authorizationStatus == AuthorizationStatus::authorized
        || m_authorizationStatus == AuthorizationStatus::provisional;
}

QCoro::Task<> FailureNotifier::requestAuthorization()
{
    co_await m_center.requestAuthorization();
    setAuthorizationStatus(co_await m_center.authorizationStatus());
}

QCoro::Task<> FailureNotifier::refreshAuthorization()
{
    setAuthorizationStatus(co_await m_center.authorizationStatus());
}

void FailureNotifier::openNotificationSettings() { m_center.openNotificationSettings(); }

void FailureNotifier::setAuthorizationStatus(AuthorizationStatus status)
{
    if (status == m_authorizationStatus)
        return;
    m_authorizationStatus = status;
    emit authorizationStatusChanged();
}
