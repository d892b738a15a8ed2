#pragma once

#include "AppUpdater.h"

#include <QAction>

#include <functional>

// The "Rechercher les mises à jour…" command of the tray menu and the Settings window; enabled
// only while the engine can check.
class CheckForUpdatesButton final : public QAction {
    Q_OBJECT

public:
    CheckForUpdatesButton(AppUpdater& updater, std::function<void()> activate,
                          QObject* parent = nullptr);
    explicit CheckForUpdatesButton(AppUpdater& updater, QObject* parent = nullptr);

    AppUpdater& updater() const { return m_updater; }

public slots:
    // Brings the application to the front, then asks the engine to check; does nothing while
    // the engine cannot check.
    void checkForUpdates();

private:
    AppUpdater& m_updater;
    std::function<void()> m_activate;
};
