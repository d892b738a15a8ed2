/*
 * Each callback appends one entry to `shown`, in call order, made of a kind string and the one
 * text worth checking. Only an update found also carries a presentation and replaces
 * `installLast`; the other callbacks leave that action alone, so a test can still run it after
 * later entries have arrived.
 */
#pragma once

#include "UpdatePresenting.h"

#include <QStringList>

#include <optional>

// Records what the engine presents, and keeps the install action of the last update shown.
class RecordingUpdatePresenter final : public UpdatePresenting {
public:
    struct Shown {
        QString kind; // "updateFound", "upToDate", "checkFailed", "downloading", "saved",
                      // "installFailed"
        QString text; // the version found, the installed version, the message or the file path
        // Empty for every kind but "updateFound".
        std::optional<Presentation> presentation;
    };

    // The unnamed string is not recorded.
    void showUpdateFound(const UpdateRelease& release, const QString&, Presentation presentation,
                         std::function<void()> install) override {
        shown.push_back({QStringLiteral("updateFound"), release.version.toString(), presentation});
        installLast = std::move(install);
    }
    void showUpToDate(const QString& installedVersion) override {
        shown.push_back({QStringLiteral("upToDate"), installedVersion, std::nullopt});
    }
    void showCheckFailed(const QString& message) override {
        shown.push_back({QStringLiteral("checkFailed"), message, std::nullopt});
    }
    void showDownloading(const UpdateRelease& release) override {
        shown.push_back({QStringLiteral("downloading"), release.version.toString(), std::nullopt});
    }
    void showDownloadSaved(const QString& filePath) override {
        shown.push_back({QStringLiteral("saved"), filePath, std::nullopt});
    }
    void showInstallFailed(const QString& message) override {
        shown.push_back({QStringLiteral("installFailed"), message, std::nullopt});
    }

    QStringList kinds() const {
        QStringList result;
        for (const Shown& s : shown)
            result << s.kind;
        return result;
    }
    // Needs at least one entry: back() on an empty vector is undefined.
    const Shown& last() const { return shown.back(); }

    std::vector<Shown> shown;
    // Empty until an update is found; calling it before then throws std::bad_function_call.
    std::function<void()> installLast;
};
