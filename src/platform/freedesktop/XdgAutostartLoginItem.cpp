/*
 * Turns starting at login on and off through one desktop entry file, whose content is the only
 * record of the setting. Registering checks the program path, creates the folder, builds the entry
 * and renames a finished temporary file into place. The status is worked out from the file afresh
 * at each call, so an edit made outside the program shows up too. Failed system calls travel up as
 * errno values and become errors with a French message.
 */
#include "XdgAutostartLoginItem.h"

#include "Identity.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString defaultAutostartFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + QLatin1String(Identity::bundleIdentifier) +
           QStringLiteral(".desktop");
}

LoginItemService::Error errnoError(int code, const QString& what, const QString& path) {
    return {LoginItemService::errnoDomain, code,
            QStringLiteral("%1 %2 : %3 (errno %4)")
                .arg(what, path, QString::fromLocal8Bit(std::strerror(code)))
                .arg(code)};
}

// mkdir -p with the real errno of the first failure.
int makePath(const QByteArray& directory) {
    struct stat info {};
    if (::stat(directory.constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    // Parents come first: for "/a/b/c" with only "/a" present, the recursion stops at "/a", then
    // makes "/a/b" and last "/a/b/c". A slash at index 0 ends it, so the root is never created.
    const int slash = directory.lastIndexOf('/');
    if (slash > 0) {
        if (const int error = makePath(directory.left(slash)))
            return error;
    }
    // EEXIST counts as success, since another process may create the folder between the stat and
    // this call.
    if (::mkdir(directory.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// Writes `content` to a fresh file beside `path`, flushes it and renames it over `path`, so that
// the session never reads a half-written entry. Returns 0 or the errno of the failing step.
int writeAtomically(const QByteArray& path, const QByteArray& content) {
    // mkostemp replaces the six X in this buffer, so the later rename and unlink use the name it
    // chose. Staying in the same folder keeps the rename within one file system, which an atomic
    // replacement needs.
    QByteArray temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    qsizetype written = 0;
    while (!error && written < content.size()) {
        // A write may take only part: if 100 of 250 bytes went out, the next round sends the other
        // 150 from offset 100. EINTR leaves the offset alone and tries again.
        const ssize_t n = ::write(fd, content.constData() + written, content.size() - written);
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            written += n;
    }
    // mkostemp creates the file readable by its owner only.
    if (!error && ::fchmod(fd, 0644) != 0)
        error = errno;
    // Flushed before the rename, so that a crash does not leave the final name on content that
    // never reached the disk.
    if (!error && ::fsync(fd) != 0)
        error = errno;
    // Closed after a failure too, but a close error never replaces an earlier one.
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), path.constData()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.constData());
    return error;
}

// The value of a boolean key of the [Desktop Entry] group, if the file sets it.
std::optional<bool> desktopEntryBoolean(const QByteArray& content, QByteArrayView key) {
    // Any other group header ends the main group. A later line overrides an earlier one, and a
    // value other than exactly "true" or "false" changes nothing, so "Hidden=1" alone gives no
    // value.
    bool inMainGroup = false;
    std::optional<bool> value;
    for (const QByteArray& rawLine : content.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || line.left(equals).trimmed() != key)
            continue;
        const QByteArray text = line.mid(equals + 1).trimmed();
        if (text == "true")
            value = true;
        else if (text == "false")
            value = false;
    }
    return value;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem()
    : XdgAutostartLoginItem(defaultAutostartFile(), QCoreApplication::applicationFilePath()) {}

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartFile, QString program)
    : m_autostartFile(std::move(autostartFile))
    , m_program(std::move(program)) {}

LoginItemService::Status XdgAutostartLoginItem::status() const {
    if (m_program.isEmpty() || QFileInfo(m_program).isRelative())
        return Status::notFound;
    QFile file(m_autostartFile);
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    const QByteArray content = file.readAll();
    // The fallbacks differ on purpose: an entry with neither key is not hidden and not disabled,
    // so it counts as enabled.
    if (desktopEntryBoolean(content, "Hidden").value_or(false))
        return Status::notRegistered;
    // GNOME's switch for an entry that stays in place but does not start.
    if (!desktopEntryBoolean(content, "X-GNOME-Autostart-enabled").value_or(true))
        return Status::notRegistered;
    return Status::enabled;
}

Result<void, LoginItemService::Error> XdgAutostartLoginItem::registerItem() {
    if (m_program.isEmpty() || QFileInfo(m_program).isRelative())
        return fail(
            errnoError(ENOENT, QStringLiteral("programme introuvable pour"), m_autostartFile));
    const QByteArray path = QFile::encodeName(m_autostartFile);
    const QByteArray folder = path.left(path.lastIndexOf('/'));
    if (const int error = makePath(folder))
        return fail(
            errnoError(error, QStringLiteral("création du dossier"), QFile::decodeName(folder)));
    if (const int error = writeAtomically(path, desktopEntry(m_program)))
        return fail(errnoError(error, QStringLiteral("écriture de"), m_autostartFile));
    return {};
}

Result<void, LoginItemService::Error> XdgAutostartLoginItem::unregisterItem() {
    if (::unlink(QFile::encodeName(m_autostartFile).constData()) == 0)
        return {};
    // Saved at once, because building the message may change errno.
    const int error = errno;
    if (error == ENOENT)
        return fail(
            errnoError(int(notRegisteredCode), QStringLiteral("aucun fichier"), m_autostartFile));
    return fail(errnoError(error, QStringLiteral("suppression de"), m_autostartFile));
}

void XdgAutostartLoginItem::openSystemSettings() {
    QString folder = QFileInfo(m_autostartFile).absolutePath();
    // Before the first registration the autostart folder may not exist; its parent is opened then.
    if (!QFileInfo::exists(folder))
        folder = QFileInfo(folder).absolutePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QByteArray XdgAutostartLoginItem::desktopEntry(const QString& program) {
    QByteArray entry = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.0\n"
                       "Name=Vernel\n";
    entry += "Icon=" + QByteArray(Identity::bundleIdentifier) + '\n';
    entry += "Exec=" + execValue(program).toUtf8() + '\n';
    entry += "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

// The path /opt/a$b becomes /opt/a\$b after the quoting pass and "/opt/a\\$b", outer quotes
// included, in the file. One backslash in the path ends up as four, doubled once by each pass.
QString XdgAutostartLoginItem::execValue(const QString& program) {
    // Innermost first: the quoting of an argument, then the field-code escape of '%', then the
    // escapes of a string value (where "\\" stands for one backslash).
    QString quoted;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted.replace(u'%', QStringLiteral("%%"));
    QString value = QStringLiteral("\"");
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        // A raw line break would end the Exec line, and the rest of the path would be read as
        // another line of the entry.
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value + u'"';
}
