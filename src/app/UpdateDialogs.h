#pragma once

#include "UpdatePresenting.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

// The update engine's windows: one small window at a time, never modal; a newer one replaces it.
class UpdateDialogs final : public UpdatePresenting {
    Q_DECLARE_TR_FUNCTIONS(UpdateDialogs)

public:
    ~UpdateDialogs() override;

    void showUpdateFound(const UpdateRelease& release, const QString& installedVersion,
                         Presentation presentation, std::function<void()> install) override;
    void showUpToDate(const QString& installedVersion) override;
    void showCheckFailed(const QString& message) override;
    void showDownloading(const UpdateRelease& release) override;
    void showDownloadSaved(const QString& filePath) override;
    void showInstallFailed(const QString& message) override;

private:
    void present(QWidget* window, Presentation presentation);

    QPointer<QWidget> m_window;
};
