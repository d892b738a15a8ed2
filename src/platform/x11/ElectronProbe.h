#pragma once

#include <QString>
#include <QtGlobal>

// Whether a running program is an Electron application, whose accessible text cannot be trusted.
namespace ElectronProbe {

// The folder of the process's executable holds "resources/app.asar" or "resources/app/". An
// unreadable /proc entry means not Electron.
bool isElectron(qint32 processIdentifier);
// The same test on the folder of an executable.
bool isElectronFolder(const QString& executableFolder);

} // namespace ElectronProbe
