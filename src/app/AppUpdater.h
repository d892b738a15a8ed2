#pragma once

#include "SoftwareUpdating.h"

#include <QObject>

// The update engine's state as the menu and Settings show it. Main thread only.
class AppUpdater final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    // Copies the engine's state and becomes the receiver of its can-check changes (replacing
    // any handler set before).
    explicit AppUpdater(SoftwareUpdating& engine, QObject* parent = nullptr);

    SoftwareUpdating& engine() const { return m_engine; }

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    // Every assignment goes to the engine, an unchanged value too.
    void setAutomaticallyChecksForUpdates(bool enabled);

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void automaticallyChecksForUpdatesChanged(bool enabled);

private:
    void setCanCheckForUpdates(bool canCheck);

    SoftwareUpdating& m_engine;
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecksForUpdates = false;
};
