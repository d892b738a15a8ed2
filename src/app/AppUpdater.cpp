/*
 * Mirrors two engine values as Qt properties. Can-check changes flow from the engine through a
 * handler; the automatic-check choice flows the other way, from a setter to the engine. Signals
 * are sent only when the mirrored value differs.
 */
#include "AppUpdater.h"

#include <QPointer>

AppUpdater::AppUpdater(SoftwareUpdating& engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_canCheckForUpdates(engine.canCheckForUpdates())
    , m_automaticallyChecksForUpdates(engine.automaticallyChecksForUpdates()) {
    // The engine may outlive this object, so the handler holds a guarded pointer and does nothing
    // once the mirror is destroyed.
    engine.setOnCanCheckForUpdatesChange([mirror = QPointer<AppUpdater>(this)](bool canCheck) {
        if (mirror)
            mirror->setCanCheckForUpdates(canCheck);
    });
}

void AppUpdater::setCanCheckForUpdates(bool canCheck) {
    if (m_canCheckForUpdates == canCheck)
        return;
    m_canCheckForUpdates = canCheck;
    emit canCheckForUpdatesChanged(canCheck);
}

void AppUpdater::setAutomaticallyChecksForUpdates(bool enabled) {
    if (m_automaticallyChecksForUpdates != enabled) {
        m_automaticallyChecksForUpdates = enabled;
        emit automaticallyChecksForUpdatesChanged(enabled);
    }
    m_engine.setAutomaticallyChecksForUpdates(m_automaticallyChecksForUpdates);
}
