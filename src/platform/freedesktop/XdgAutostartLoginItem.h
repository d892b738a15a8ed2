#pragma once

#include "LoginItemService.h"

#include <QString>

// The login item, backed by the XDG autostart file
// $XDG_CONFIG_HOME/autostart/merivault.Vernel.desktop. Failure codes are errno values.
class XdgAutostartLoginItem final : public LoginItemService {
public:
    // The autostart file under the current XDG_CONFIG_HOME, starting this program.
    XdgAutostartLoginItem();
    // For tests: another autostart file and program.
    XdgAutostartLoginItem(QString autostartFile, QString program);

    // Enabled when the file exists and neither hides nor disables itself; notFound when the
    // program's own path is unknown.
    Status status() const override;
    // Writes the file atomically (a temporary file renamed over it), folders created as needed.
    Result<void, Error> registerItem() override;
    // Removes the file; a missing file fails with notRegisteredCode.
    Result<void, Error> unregisterItem() override;
    // Opens the autostart folder in the file manager (the desktop has no common login-items pane).
    void openSystemSettings() override;

    QString autostartFile() const { return m_autostartFile; }

    // The autostart file's content for `program` (an absolute path).
    static QByteArray desktopEntry(const QString& program);
    // The value of the Exec key that starts `program` without arguments: quoted by the Desktop
    // Entry rules, so that no character of the path is read as a field code or an escape.
    static QString execValue(const QString& program);

private:
    QString m_autostartFile;
    QString m_program;
};
