#pragma once

#include "UpdateRelease.h"

#include <QString>

#include <functional>

// How the update engine shows what it found. Main thread only. The production driver uses
// windows; each new presentation replaces the one before.
class UpdatePresenting {
public:
    enum class Presentation {
        inFront, // a window brought to the front, for a check the user started
        gentle,  // a window that does not take the focus, for a scheduled check
    };

    virtual ~UpdatePresenting() = default;

    // An update newer than `installedVersion`; `install` starts its download when the user asks.
    virtual void showUpdateFound(const UpdateRelease& release, const QString& installedVersion,
                                 Presentation presentation, std::function<void()> install) = 0;
    virtual void showUpToDate(const QString& installedVersion) = 0;
    virtual void showCheckFailed(const QString& message) = 0;
    virtual void showDownloading(const UpdateRelease& release) = 0;
    // The verified download was saved as `filePath`; its folder is opened in the file manager.
    virtual void showDownloadSaved(const QString& filePath) = 0;
    // The download was refused (and deleted) or could not be saved.
    virtual void showInstallFailed(const QString& message) = 0;
};
