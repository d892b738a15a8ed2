#pragma once

#include <QObject>

// The update engine as the application's update bridge drives it. Main thread only.
class UpdaterControlling : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the scheduled checks; the engine is built unstarted. Later calls do nothing.
    virtual void startUpdater() = 0;

    // False before the start, while a check or a download runs, and when the build has no feed.
    virtual bool canCheckForUpdates() const = 0;

    // The automatic-check setting, which the engine keeps in the user defaults.
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;

    // A check the user asked for: its result, "up to date" and failures included, is shown in a
    // window in front. Does nothing while canCheckForUpdates() is false.
    virtual void checkForUpdates() = 0;

signals:
    // Emitted on the main thread after every change of canCheckForUpdates().
    void canCheckForUpdatesChanged();
};
