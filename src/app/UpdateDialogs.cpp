/*
 * Shows each stage of an update in a message box that never blocks the caller. Every show function
 * builds its box with messageWindow() and hands it to present(), which closes the box before it
 * and remembers the new one. The user's answer comes back later, through the box's signal.
 */
#include "UpdateDialogs.h"

#include "LocalizedFormat.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox* messageWindow(QMessageBox::Icon icon, const QString& text, const QString& detail) {
    auto* box = new QMessageBox;
    // The box has no parent and show() returns at once, so closing is what frees it; the QPointer
    // in the class then turns null by itself.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(QStringLiteral("Vernel"));
    box->setIcon(icon);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setInformativeText(detail);
    return box;
}

} // namespace

UpdateDialogs::~UpdateDialogs() {
    // Deleted directly, since closing would only schedule the deletion, and the event loop may
    // have ended by now. Deleting null does nothing.
    delete m_window.data();
}

void UpdateDialogs::present(QWidget* window, Presentation presentation) {
    // The old box is freed only once control is back in the event loop, so a new window can be
    // presented from inside a button handler of the old one.
    if (m_window)
        m_window->close();
    m_window = window;
    if (presentation == Presentation::gentle) {
        // Has to be set before show() to have an effect: the window then appears without taking
        // the keyboard from what the user is doing.
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->show();
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void UpdateDialogs::showUpdateFound(const UpdateRelease& release, const QString& installedVersion,
                                    Presentation presentation, std::function<void()> install) {
    // Each call takes one value, hence the nesting: the inner one is given the offered version,
    // the outer one the installed version, in the order in which the sentence names them.
    const QString detail = LocalizedFormat::withString(
        LocalizedFormat::withString(tr("Vernel %@ est disponible ; vous utilisez la version %@. "
                                       "Le fichier sera enregistré dans votre dossier "
                                       "Téléchargements une fois sa signature vérifiée."),
                                    release.version.toString()),
        installedVersion);
    QMessageBox* box = messageWindow(QMessageBox::Information,
                                     tr("Une nouvelle version de Vernel est disponible."), detail);
    if (!release.notes.isEmpty())
        box->setDetailedText(release.notes);
    QPushButton* download = box->addButton(tr("Télécharger"), QMessageBox::AcceptRole);
    box->addButton(tr("Plus tard"), QMessageBox::RejectRole);
    box->setDefaultButton(download);
    // The box is the context of the connection, so the callback is released with it. "Plus tard"
    // runs nothing. `install` is called without a test and must not be empty.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [download, install = std::move(install)](QAbstractButton* clicked) {
                         if (clicked == download)
                             install();
                     });
    present(box, presentation);
}

void UpdateDialogs::showUpToDate(const QString& installedVersion) {
    present(messageWindow(QMessageBox::Information, tr("Vernel est à jour."),
                          LocalizedFormat::withString(tr("La version %@ est la plus récente."),
                                                      installedVersion)),
            Presentation::inFront);
}

void UpdateDialogs::showCheckFailed(const QString& message) {
    present(
        messageWindow(QMessageBox::Warning, tr("La recherche de mises à jour a échoué."), message),
        Presentation::inFront);
}

void UpdateDialogs::showDownloading(const UpdateRelease& release) {
    QMessageBox* box = messageWindow(
        QMessageBox::Information,
        LocalizedFormat::withString(tr("Téléchargement de Vernel %@…"), release.version.toString()),
        tr("La signature du fichier sera vérifiée avant son enregistrement."));
    box->setStandardButtons(QMessageBox::NoButton);
    // This button is also the box's escape button: QMessageBox ignores a request to close when it
    // has none, and present() could not replace the window. No handler is attached, so hiding the
    // window does not stop the download.
    box->addButton(tr("Masquer"), QMessageBox::RejectRole);
    present(box, Presentation::inFront);
}

// The text says that the signature is valid, so this may be called only after the verification has
// succeeded.
void UpdateDialogs::showDownloadSaved(const QString& filePath) {
    present(messageWindow(QMessageBox::Information, tr("La mise à jour a été téléchargée."),
                          LocalizedFormat::withString(
                              tr("Sa signature est valide. Le fichier « %@ » se trouve dans "
                                 "votre dossier Téléchargements : ouvrez-le avec l'outil "
                                 "d'installation de votre système."),
                              QFileInfo(filePath).fileName())),
            Presentation::inFront);
    // Opens the folder and not the file: for /tmp/d/v.deb it is /tmp/d.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}

void UpdateDialogs::showInstallFailed(const QString& message) {
    present(
        messageWindow(QMessageBox::Warning, tr("La mise à jour n'a pas été installée."), message),
        Presentation::inFront);
}
