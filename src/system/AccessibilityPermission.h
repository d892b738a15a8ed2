#pragma once

#include "AccessibilityTrustChecking.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>

class AccessibilityTrustSource;
class Clock;

// The accessibility trust state, kept current: after a request it is read again once a second
// until it is granted.
class AccessibilityPermission final : public QObject, public AccessibilityTrustChecking {
    Q_OBJECT
    Q_PROPERTY(bool isGranted READ isGranted WRITE setGranted NOTIFY isGrantedChanged)

public:
    static constexpr std::chrono::milliseconds pollingInterval{1000};

    // Reads the state once, without asking.
    AccessibilityPermission(AccessibilityTrustSource& source, Clock& clock,
                            QObject* parent = nullptr);

    bool isGranted() const override { return m_isGranted; }
    void setGranted(bool granted);

    void request() override;
    // Reads the switch again, without asking: for the interfaces, each time they are shown.
    void refresh();
    // Starts the polling unless it runs already or the permission is granted.
    void startMonitoring();
    bool isMonitoring() const { return m_isMonitoring; }

    // Where the user turns assistive technologies on; empty when the desktop offers no such page.
    static const QUrl& settingsURL();

signals:
    void isGrantedChanged(bool isGranted);

private:
    static QCoro::Task<void> poll(QPointer<AccessibilityPermission> self, Clock& clock);

    AccessibilityTrustSource& m_source;
    Clock& m_clock;
    bool m_isGranted = false;
    bool m_isMonitoring = false;
};
