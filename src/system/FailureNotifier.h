#pragma once

#include "Clock.h"
#include "NotificationCentering.h"
#include "TranslationActivity.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

// Turns failures of the translation service (a key that could not be had included) into
// notifications: one per kind of failure a minute at most, only with permission, withdrawn after
// the next success. Main thread only; `handle` calls are awaited one after another.
class FailureNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(NotificationCentering::AuthorizationStatus authorizationStatus READ
                   authorizationStatus NOTIFY authorizationStatusChanged)

public:
    using AuthorizationStatus = NotificationCentering::AuthorizationStatus;

    // `center` and `clock` must outlive this object.
    FailureNotifier(NotificationCentering& center, const Clock& clock, QObject* parent = nullptr);

    // The status last read from the centre; not determined until the first read.
    AuthorizationStatus authorizationStatus() const { return m_authorizationStatus; }
    // Identifiers posted since the last withdrawal.
    const QSet<QString>& deliveredIdentifiers() const { return m_deliveredIdentifiers; }

    QCoro::Task<> handle(TranslationActivity activity);
    // Reads the status, asks for permission while it is not determined; true when notifications
    // may be shown.
    QCoro::Task<bool> ensureAuthorized();
    // Asks for permission whatever the status (the interfaces' buttons), then reads the status.
    QCoro::Task<> requestAuthorization();
    QCoro::Task<> refreshAuthorization();
    void openNotificationSettings();

    static constexpr std::chrono::seconds minimumInterval{60};

signals:
    void authorizationStatusChanged();

private:
    QCoro::Task<> handleFailure(TranslationFailure failure);
    void withdrawDelivered();
    void setAuthorizationStatus(AuthorizationStatus status);

    NotificationCentering& m_center;
    const Clock& m_clock;
    AuthorizationStatus m_authorizationStatus = AuthorizationStatus::notDetermined;
    // Monotonic, so that a wall clock set back cannot silence a kind of failure.
    QHash<QString, Clock::TimePoint> m_lastPostTimes;
    QSet<QString> m_deliveredIdentifiers;
};
