/*
 * Caches the trust state and signals its changes. request() asks the source, then starts a
 * coroutine that sleeps and reads again until trust is granted. The loop then ends, so a later
 * withdrawal is noticed through refresh() or another request().
 */
#include "AccessibilityPermission.h"

#include "AccessibilityTrustSource.h"
#include "Clock.h"

AccessibilityPermission::AccessibilityPermission(AccessibilityTrustSource& source, Clock& clock,
                                                 QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_clock(clock)
    , m_isGranted(source.isTrusted()) {}

void AccessibilityPermission::setGranted(bool granted) {
    if (m_isGranted == granted)
        return;
    m_isGranted = granted;
    emit isGrantedChanged(granted);
}

void AccessibilityPermission::refresh() {
    setGranted(m_source.isTrusted());
}

void AccessibilityPermission::request() {
    setGranted(m_source.requestTrust());
    startMonitoring();
}

void AccessibilityPermission::startMonitoring() {
    // request() stores the answer first, so an immediate grant starts no loop. The monitoring flag
    // keeps repeated requests from running several loops side by side.
    if (m_isMonitoring || m_isGranted)
        return;
    m_isMonitoring = true;
    poll(QPointer(this), m_clock);
}

// Holds the permission weakly: once it is released the loop ends at its next tick.
QCoro::Task<void> AccessibilityPermission::poll(QPointer<AccessibilityPermission> self,
                                                Clock& clock) {
    while (true) {
        co_await clock.sleep(pollingInterval);
        // The object may have been destroyed during the sleep, so no member is touched before this
        // test; that is also why the clock is passed separately.
        if (!self)
            co_return;
        self->setGranted(self->m_source.isTrusted());
        if (self->m_isGranted) {
            self->m_isMonitoring = false;
            co_return;
        }
    }
}

const QUrl& AccessibilityPermission::settingsURL() {
    // Desktops name their accessibility settings differently and none is known to exist here.
    static const QUrl url;
    return url;
}
