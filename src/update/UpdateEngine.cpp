/*
 * Looks for a newer release in a feed, on a schedule or at the user's request, then downloads,
 * verifies and saves the one that is accepted. Nothing runs until startUpdater is called. Checking
 * and installing both hold m_busy while they wait, so they exclude each other. The coroutines keep
 * their own copy of m_alive and test it after a suspension before touching a member, because the
 * engine may be destroyed meanwhile. Errors travel as Result values up to check or install, which
 * log them and decide what the user sees.
 */
#include "UpdateEngine.h"

#include "Logging.h"
#include "UpdateFeed.h"
#include "UpdatePresentationDelegate.h"
#include "UpdateSignatureVerifier.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr auto checkInterval = 24h;
constexpr auto retryAfterFailure = 1h;
constexpr auto delayAfterStart = 1min;
// Long waits are cut into slices so that a suspended machine or a changed wall clock is noticed.
constexpr auto longestSleep = 1h;
constexpr int maximumNameAttempts = 100;

// A plain name is ASCII, so this is also 200 bytes; the longest addition of numberedName, "
// (100)", brings it to 206, within the usual limit of 255 for a file name.
constexpr qsizetype longestFileName = 200;

bool isSafeFileNameCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'.' || c == u'-' || c == u'_' || c == u'+';
}

// `name` with every character outside letters, digits and ".-_+" made "_", and without the leading
// dots and dashes that would hide the file or read as an option; empty when that leaves no letter
// or digit. Nothing else can make it a path: no "/", no leading ":" (a Qt resource), no "..".
QString plainFileName(const QString& name) {
    QString plain;
    plain.reserve(name.size());
    for (const QChar c : name)
        plain.append(isSafeFileNameCharacter(c) ? c : u'_');
    // For "..my app.deb" the loop above gives "..my_app.deb" and this cut leaves "my_app.deb".
    // When only dots and dashes are present, find_if returns the end and the whole name goes.
    const qsizetype start =
        std::find_if(plain.cbegin(), plain.cend(), [](QChar c) { return c != u'.' && c != u'-'; }) -
        plain.cbegin();
    plain.remove(0, start);
    const bool named =
        std::any_of(plain.cbegin(), plain.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    // A name that is too long is refused, not shortened, so the caller falls back to the name made
    // from the version.
    return named && plain.size() <= longestFileName ? plain : QString();
}

// The file name of the download: the last segment of its address made plain, else one made of
// the version.
QString downloadFileName(const UpdateRelease& release) {
    // Decoding comes before cleaning so that an escaped space, %20, becomes a single "_" and not
    // "_20".
    const QString name = plainFileName(release.downloadUrl.fileName(QUrl::FullyDecoded));
    if (!name.isEmpty())
        return name;
    return QStringLiteral("Vernel-%1").arg(release.version.toString()); // digits and dots only
}

// Whether `path` names an entry of `folder` itself, not of a folder inside or outside it.
bool isDirectlyInside(const QString& path, const QString& folder) {
    return QFileInfo(path).absoluteDir().absolutePath() == QDir(folder).absolutePath();
}

// "name.deb", then "name (2).deb", "name (3).deb"... ("name (2).tar.gz" for a tar archive).
QString numberedName(const QString& name, int attempt) {
    if (attempt == 1)
        return name;
    QString suffix = QFileInfo(name).suffix();
    if (name.endsWith(QStringLiteral(".tar.") + suffix))
        suffix.prepend(QStringLiteral("tar."));
    // For "pkg.tar.gz" and attempt 2 the suffix is "tar.gz", the base is the first 10 - 6 - 1 = 3
    // characters, and the result is "pkg (2).tar.gz".
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    const QString numbered = QStringLiteral("%1 (%2)").arg(base).arg(attempt);
    return suffix.isEmpty() ? numbered : numbered + QLatin1Char('.') + suffix;
}

} // namespace

UpdateEngine::UpdateEngine(UpdateEngineOptions options, UserDefaults& defaults, Clock& clock,
                           std::function<QDateTime()> wallClock,
                           UpdatePresentationDelegate* delegate,
                           std::unique_ptr<UpdatePresenting> driver, QObject* parent)
    : UpdaterControlling(parent)
    , m_options(std::move(options))
    , m_defaults(defaults)
    , m_clock(clock)
    , m_wallClock(std::move(wallClock))
    , m_delegate(delegate)
    , m_driver(std::move(driver))
    , m_transfer(m_options) {}

// The flag is cleared first, so that a coroutine resumed by the cancel or the abort below returns
// without using the dying engine.
UpdateEngine::~UpdateEngine() {
    *m_alive = false;
    if (m_schedule)
        m_schedule->cancel();
    m_transfer.abortAll();
}

bool UpdateEngine::hasFeed() const {
    return !m_options.feedUrl.isEmpty();
}

bool UpdateEngine::canCheckForUpdates() const {
    return m_started && !m_busy && hasFeed();
}

void UpdateEngine::setBusy(bool busy) {
    // The signal follows the combined condition, not m_busy itself: without a feed or before the
    // start, a change of m_busy is silent.
    const bool before = canCheckForUpdates();
    m_busy = busy;
    if (canCheckForUpdates() != before)
        emit canCheckForUpdatesChanged();
}

void UpdateEngine::startUpdater() {
    // A second call must not push the first check back or restart the schedule.
    if (m_started)
        return;
    const bool before = canCheckForUpdates();
    m_started = true;
    // Even an overdue check waits until this moment, a minute after the start.
    m_notBefore = m_wallClock().addSecs(std::chrono::seconds(delayAfterStart).count());
    if (canCheckForUpdates() != before)
        emit canCheckForUpdatesChanged();
    reschedule();
}

bool UpdateEngine::automaticallyChecksForUpdates() const {
    const QVariant stored = m_defaults.value(automaticChecksKey);
    // A missing value, or one of another type, counts as enabled.
    return stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
}

void UpdateEngine::setAutomaticallyChecksForUpdates(bool enabled) {
    m_defaults.setValue(automaticChecksKey, enabled);
    // Applies the choice at once: a waiting schedule is cancelled when switched off, and a new one
    // starts when switched on.
    reschedule();
}

void UpdateEngine::checkForUpdates() {
    if (canCheckForUpdates())
        check(true);
}

QCoro::Task<> UpdateEngine::check(bool userInitiated) {
    const auto alive = m_alive;
    // Set before the first suspension, so a check requested meanwhile is refused by
    // canCheckForUpdates.
    setBusy(true);
    const auto found = co_await findUpdate();
    if (!*alive)
        co_return;
    // Must come before the result is shown, because the install callback does nothing while the
    // engine is busy.
    setBusy(false);

    const QString installed = m_options.installedVersion;
    if (!found) {
        qCWarning(lcApp, "Recherche de mises à jour impossible : %s",
                  qUtf8Printable(found.error().caseName()));
        // An automatic failure stays out of the user's sight. The last check time is not updated,
        // so the check remains due; without the later m_notBefore the schedule would repeat it at
        // once.
        if (userInitiated)
            m_driver->showCheckFailed(found.error().description());
        else
            m_notBefore = m_wallClock().addSecs(std::chrono::seconds(retryAfterFailure).count());
        co_return;
    }
    // Stored for user and automatic checks alike, so a manual check also restarts the 24-hour
    // wait. The format has to match the one timeUntilScheduledCheck parses.
    m_defaults.setValue(lastCheckKey, m_wallClock().toUTC().toString(Qt::ISODateWithMs));

    if (!found->has_value()) {
        if (userInitiated)
            m_driver->showUpToDate(installed);
        co_return;
    }
    // Copied because the callback below may run after this coroutine and its result are gone.
    const UpdateRelease release = **found;
    // A check the user asked for is always presented in front, whatever the delegate offers.
    const bool gentle = !userInitiated && m_delegate && m_delegate->offersGentleReminders();
    if (m_delegate)
        m_delegate->willShowUpdate(true, userInitiated);
    m_driver->showUpdateFound(release, installed,
                              gentle ? UpdatePresenting::Presentation::gentle
                                     : UpdatePresenting::Presentation::inFront,
                              [this, alive, release] {
                                  if (*alive && canCheckForUpdates())
                                      install(release);
                              });
}

QCoro::Task<Result<std::optional<UpdateRelease>, UpdateError>> UpdateEngine::findUpdate() {
    if (!hasFeed())
        co_return fail(UpdateError(UpdateError::Kind::noFeed));
    if (!m_options.acceptsAddress(m_options.feedUrl))
        co_return fail(UpdateError(UpdateError::Kind::insecureAddress));
    const auto alive = m_alive;
    const auto body = co_await m_transfer.fetch(m_options.feedUrl, UpdateFeed::maximumSize);
    // This error only unwinds the coroutine: check sees the cleared flag itself and reports
    // nothing.
    if (!*alive)
        co_return fail(UpdateError(UpdateError::Kind::unreachable));
    if (!body)
        co_return fail(body.error());
    const auto feed = UpdateFeed::parse(*body);
    if (!feed)
        co_return fail(feed.error());
    // An installed version that cannot be parsed is replaced by 0, so the search still has a base
    // to compare with.
    const auto installed = UpdateVersion::parse(m_options.installedVersion);
    co_return feed->newestReleaseAfter(installed ? *installed
                                                 : *UpdateVersion::parse(QStringLiteral("0")));
}

QCoro::Task<> UpdateEngine::install(UpdateRelease release) {
    const auto alive = m_alive;
    // Keeps scheduled and manual checks out for the whole download and verification.
    setBusy(true);
    m_driver->showDownloading(release);
    const Result<QString, UpdateError> saved = co_await downloadVerified(release);
    if (!*alive)
        co_return;
    setBusy(false);
    if (!saved) {
        qCWarning(lcApp, "Mise à jour refusée : %s", qUtf8Printable(saved.error().caseName()));
        m_driver->showInstallFailed(saved.error().description());
        co_return;
    }
    m_driver->showDownloadSaved(*saved);
}

QCoro::Task<Result<QString, UpdateError>> UpdateEngine::downloadVerified(UpdateRelease release) {
    // Both refusals come before any network or disk work, so a release without a signature or with
    // an unacceptable address is not fetched at all.
    if (release.signature.isEmpty())
        co_return fail(UpdateError(UpdateError::Kind::unsignedDownload));
    if (!m_options.acceptsAddress(release.downloadUrl))
        co_return fail(UpdateError(UpdateError::Kind::insecureAddress));

    // Until it is verified the download stays in a private temporary file, removed on failure.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/merivault.Vernel-update-XXXXXX"));
    if (!file.open())
        co_return fail(UpdateError(UpdateError::Kind::saveFailed));
    const auto alive = m_alive;
    const auto downloaded = co_await m_transfer.download(release.downloadUrl, release.size, &file);
    if (!*alive)
        co_return fail(UpdateError(UpdateError::Kind::unreachable));
    if (!downloaded)
        co_return fail(downloaded.error());
    // The verifier opens the file by name, so bytes still held in the write buffer must reach it
    // first or the signature would be tested on a truncated file.
    if (!file.flush())
        co_return fail(UpdateError(UpdateError::Kind::saveFailed));

    const UpdateSignatureVerifier verifier(m_options.publicKey);
    // Only a file that passes gets a place in the download folder; on failure the temporary file
    // disappears with its object.
    if (!verifier.verifyFile(file.fileName(), release.signature))
        co_return fail(UpdateError(UpdateError::Kind::invalidSignature));
    co_return moveIntoDownloads(file, release);
}

Result<QString, UpdateError> UpdateEngine::moveIntoDownloads(QTemporaryFile& file,
                                                             const UpdateRelease& release) const {
    const QString folder = m_options.resolvedDownloadFolder();
    // An existing folder is no failure, as mkpath also succeeds then.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return fail(UpdateError(UpdateError::Kind::saveFailed));
    const QString name = downloadFileName(release);
    for (int attempt = 1; attempt <= maximumNameAttempts; ++attempt) {
        const QString target = QDir(folder).filePath(numberedName(name, attempt));
        // Backs up the cleaning of the name: a target that resolves to another folder is refused
        // outright, without trying further numbers.
        if (!isDirectlyInside(target, folder))
            return fail(UpdateError(UpdateError::Kind::saveFailed));
        if (QFileInfo::exists(target))
            continue;
        // Renaming never replaces an existing file; across file systems it is a copy.
        const bool moved = file.rename(target) || QFile::copy(file.fileName(), target);
        // The cause is not examined, so a folder that cannot be written to runs through all 100
        // attempts before saveFailed is returned.
        if (!moved)
            continue;
        // After a rename the object itself bears the target's name and must not delete it. After a
        // copy it still names the temporary file, which is then removed with the object.
        file.setAutoRemove(file.fileName() != target);
        // A temporary file is created for its owner alone; the saved download becomes readable by
        // others too.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadOther);
        return target;
    }
    return fail(UpdateError(UpdateError::Kind::saveFailed));
}

void UpdateEngine::reschedule() {
    // Cancelling the old token before a new one is made keeps two schedule loops from carrying on
    // side by side.
    if (m_schedule)
        m_schedule->cancel();
    m_schedule.reset();
    if (!m_started || !hasFeed() || !automaticallyChecksForUpdates())
        return;
    m_schedule = std::make_unique<CancellationSource>();
    runSchedule(m_schedule->token());
}

std::chrono::milliseconds UpdateEngine::timeUntilScheduledCheck() {
    const QDateTime now = m_wallClock().toUTC();
    QDateTime due = m_notBefore;
    const QVariant stored = m_defaults.value(lastCheckKey);
    // A value of another type, or text that does not parse, leaves an invalid date, and then
    // m_notBefore alone sets the time.
    QDateTime lastCheck = stored.typeId() == QMetaType::QString
                              ? QDateTime::fromString(stored.toString(), Qt::ISODateWithMs)
                              : QDateTime();
    if (lastCheck.isValid()) {
        // A last check in the future means the clock was set back: count from now instead.
        if (lastCheck > now) {
            lastCheck = now;
            m_defaults.setValue(lastCheckKey, now.toString(Qt::ISODateWithMs));
        }
        // The later of the two moments wins. Just after a start, a last check 20 hours ago gives a
        // wait of 4 hours, while one 30 hours ago is overdue and waits only the minute set by
        // m_notBefore.
        due = std::max(due, lastCheck.addSecs(std::chrono::seconds(checkInterval).count()));
    }
    return std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(due)));
}

QCoro::Task<> UpdateEngine::runSchedule(CancellationToken token) {
    const auto alive = m_alive;
    for (;;) {
        // Worked out anew on each turn, since a manual check may have moved the last check time
        // during the sleep.
        const auto wait = timeUntilScheduledCheck();
        if (wait > 0ms || !canCheckForUpdates()) {
            // A due check waits while a check the user started is still running.
            const std::chrono::milliseconds slice =
                wait > 0ms ? std::min<std::chrono::milliseconds>(wait, longestSleep) : 1min;
            const bool slept = co_await m_clock.sleep(slice, token);
            // A sleep that did not run its course means the schedule was cancelled, so the loop
            // ends here.
            if (!*alive || !slept)
                co_return;
            continue;
        }
        // Awaited, so the loop cannot overlap its own checks. Afterwards the stored time or
        // m_notBefore has moved on, and the next turn sleeps again.
        co_await check(false);
        // Settings may have changed during the check; a replaced schedule lets its check finish
        // and stops here.
        if (!*alive || token.isCancelled())
            co_return;
    }
}
