/*
 * Recognises an Electron application by the files beside its executable, which a process id leads
 * to through the /proc link.
 */
#include "ElectronProbe.h"

#include <QDir>
#include <QFileInfo>

namespace ElectronProbe {

bool isElectron(qint32 processIdentifier) {
    if (processIdentifier <= 0)
        return false;
    const QFileInfo executable(QStringLiteral("/proc/%1/exe").arg(processIdentifier));
    const QString target = executable.symLinkTarget();
    if (target.isEmpty())
        return false;
    // An executable /opt/x/x gives the folder /opt/x, so /opt/x/resources is where the test looks.
    return isElectronFolder(QFileInfo(target).absolutePath());
}

bool isElectronFolder(const QString& executableFolder) {
    const QDir folder(executableFolder);
    return QFileInfo::exists(folder.filePath(QStringLiteral("resources/app.asar"))) ||
           QFileInfo(folder.filePath(QStringLiteral("resources/app"))).isDir();
}

} // namespace ElectronProbe
