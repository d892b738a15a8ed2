/*
 * Drives the update engine against a local feed server, with a hand-moved clock and a presenter
 * that records what the user would see. A test publishes releases, makes an engine, starts it and
 * then either asks for a check or lets time pass. The engine fetches the feed, compares versions
 * and offers an update through the presenter, whose stored callback starts the download. Downloads
 * are checked for address, size and signature before they reach the download folder. Network
 * answers arrive through the real event loop, while the schedule moves with pass() alone, so tests
 * wait for the first with QTRY macros and step the second exactly.
 */
#include "FakeClock.h"
#include "FakeUpdateFeedServer.h"
#include "InMemoryUserDefaults.h"
#include "RecordingUpdatePresenter.h"
#include "UpdateEngine.h"
#include "UpdateFeed.h"
#include "UpdatePresentationDelegate.h"
#include "UpdateSigningKey.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Agrees to gentle reminders and notes each announcement as a pair: whether the driver shows the
// update, then whether the user asked for the check.
class RecordingDelegate final : public UpdatePresentationDelegate {
public:
    bool offersGentleReminders() const override { return true; }
    void willShowUpdate(bool handledByDriver, bool userInitiated) override {
        calls.push_back({handledByDriver, userInitiated});
    }
    std::vector<std::pair<bool, bool>> calls;
};

// Hidden files are listed too, so a leftover whose name starts with a dot cannot slip past the
// checks for an empty folder.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class tst_UpdateEngine : public QObject {
    Q_OBJECT

    // Every engine of a test talks to this server, signs with `key` and saves into `downloads`.
    std::unique_ptr<FakeUpdateFeedServer> server;
    std::unique_ptr<QTemporaryDir> downloads;
    std::unique_ptr<QTemporaryDir> temporary;
    std::unique_ptr<UpdateSigningKey> key;
    std::unique_ptr<InMemoryUserDefaults> defaults;
    // Unlike the objects that init() makes afresh, the clock lives through all tests. They depend
    // on how far it moves, not on its reading, and a sleeper left behind by one engine would upset
    // the zero counts of a later test.
    FakeClock clock;
    // The engine reads this through a callback, so a change is seen by engines that already exist.
    QDateTime wallNow;
    RecordingDelegate delegate;
    // Points into the engine made last, which owns the presenter. It dangles once that engine is
    // destroyed, and another makeEngine() turns it to the new presenter.
    RecordingUpdatePresenter* driver = nullptr;
    QByteArray previousTmpdir;

    UpdateEngineOptions options(const QString& installed = QStringLiteral("1.0")) {
        UpdateEngineOptions result;
        result.feedUrl = server->url(QStringLiteral("/feed.json"));
        result.publicKey = key->publicKey();
        result.installedVersion = installed;
        result.downloadFolder = downloads->path();
        // The fake server speaks plain HTTP on the local machine. Without this permission the
        // engine refuses the feed address, as the "http feed" row shows.
        result.allowsPlainHttpOnLoopback = true;
        return result;
    }

    std::unique_ptr<UpdateEngine> makeEngine(UpdateEngineOptions engineOptions) {
        auto recording = std::make_unique<RecordingUpdatePresenter>();
        // The pointer has to be taken before the presenter is moved into the engine; afterwards
        // the local one is empty.
        driver = recording.get();
        return std::make_unique<UpdateEngine>(
            std::move(engineOptions), *defaults, clock, [this] { return wallNow; }, &delegate,
            std::move(recording));
    }

    // A release whose download is served at `path` (percent-encoded), by default
    // /vernel_<version>.deb, signed by `key`.
    QJsonObject publishRelease(const QString& version, QString path = {}) {
        if (path.isEmpty())
            path = QStringLiteral("/vernel_%1.deb").arg(version);
        // The content depends on the version alone, so a test can rebuild it for comparison. For
        // 1.1 it is 11 bytes of text and 4000 dots, 4011 bytes in all.
        const QByteArray data = QByteArray("package ") + version.toUtf8() + QByteArray(4000, '.');
        server->respond(path, data);
        // The entry is returned and not yet in the feed, so a test can spoil a field before it
        // calls publishFeed(). The signature covers the raw package bytes and is written as
        // Base64.
        return QJsonObject{
            {QStringLiteral("version"), version},
            {QStringLiteral("published"), QStringLiteral("2026-12-01T09:00:00Z")},
            {QStringLiteral("url"), server->url(path).toString()},
            {QStringLiteral("size"), data.size()},
            {QStringLiteral("signature"), QString::fromLatin1(key->sign(data).toBase64())},
        };
    }

    void publishFeed(const QJsonArray& releases) {
        // Each call replaces the previous feed. An empty array gives a valid feed that offers
        // nothing.
        server->respond(
            QStringLiteral("/feed.json"),
            QJsonDocument(QJsonObject{{QStringLiteral("releases"), releases}}).toJson());
    }

    // Both clocks move on together.
    void pass(std::chrono::milliseconds duration) {
        // Wall time goes first: advancing the clock may wake the engine, which then has to read
        // the new time when it works out or stores a check.
        wallNow = wallNow.addMSecs(duration.count());
        clock.advance(duration);
    }

    int feedRequests() const {
        // Requests for packages and redirect targets are left out, so the number equals the checks
        // that reached the server.
        return int(server->requestedPaths().count(QStringLiteral("/feed.json")));
    }

private slots:
    void init() {
        // QtTest calls init() before each test function and again for each data row, so no row
        // sees the files, settings or requests of another.
        server = std::make_unique<FakeUpdateFeedServer>();
        downloads = std::make_unique<QTemporaryDir>();
        temporary = std::make_unique<QTemporaryDir>();
        key = std::make_unique<UpdateSigningKey>();
        defaults = std::make_unique<InMemoryUserDefaults>();
        delegate.calls.clear();
        // A fixed start in UTC keeps the stored check times and the waiting times free of the
        // machine's date and time zone.
        wallNow = QDateTime(QDate(2026, 12, 19), QTime(8, 0), Qt::UTC);
        // Unverified downloads wait in the temporary folder; the tests look there for leftovers.
        previousTmpdir = qgetenv("TMPDIR");
        // Set after the two folders are made, so they lie in the usual temporary place and not
        // inside one another.
        qputenv("TMPDIR", temporary->path().toLocal8Bit());
    }

    // Runs after a failed test as well. Otherwise the next init() would make its folders below a
    // temporary folder that has since been deleted.
    void cleanup() { qputenv("TMPDIR", previousTmpdir); }

    void canCheck_onlyWhenStartedIdleAndWithAFeed() {
        auto engine = makeEngine(options());
        QSignalSpy changes(engine.get(), &UpdaterControlling::canCheckForUpdatesChanged);
        QVERIFY(!engine->canCheckForUpdates());
        // Before startUpdater() a check is ignored: no request goes out and nothing is queued for
        // later.
        engine->checkForUpdates();
        QCOMPARE(server->requestedPaths().size(), 0);

        engine->startUpdater();
        QVERIFY(engine->canCheckForUpdates());
        publishFeed({});
        engine->checkForUpdates();
        // The check counts as running as soon as the call returns, before any network answer, so a
        // second click finds it busy.
        QVERIFY(!engine->canCheckForUpdates());
        QTRY_VERIFY(engine->canCheckForUpdates());
        // Starting the updater makes checks possible, the check makes them impossible, and its end
        // makes them possible again: three changes, with none reported twice.
        QCOMPARE(changes.count(), 3);

        UpdateEngineOptions noFeed = options();
        // An engine without a feed address can be started, but it never becomes ready to check.
        noFeed.feedUrl.clear();
        auto withoutFeed = makeEngine(noFeed);
        withoutFeed->startUpdater();
        QVERIFY(!withoutFeed->canCheckForUpdates());
    }

    void userCheck_showsItsResultInFront_data() {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QStringList>("published");
        QTest::addColumn<QString>("shown");
        // The offered version for updateFound, but the installed one for upToDate: with 1.1
        // installed and 1.0 published, the text is 1.1.
        QTest::addColumn<QString>("text");
        // An older release stands first in the feed, so taking the first entry would not be
        // enough.
        QTest::newRow("newer") << "1.0" << QStringList{"0.9", "1.1"} << "updateFound"
                               << "1.1";
        QTest::newRow("equal") << "1.1" << QStringList{"1.1"} << "upToDate"
                               << "1.1";
        QTest::newRow("older") << "1.1" << QStringList{"1.0"} << "upToDate"
                               << "1.1";
        // Versions are compared part by part as numbers: 10 is greater than 9, while a comparison
        // as text would put 1.10 before 1.9.
        QTest::newRow("1.10 against 1.9") << "1.9" << QStringList{"1.10"} << "updateFound"
                                          << "1.10";
        QTest::newRow("1.9 against 1.10") << "1.10" << QStringList{"1.9"} << "upToDate"
                                          << "1.10";
    }

    void userCheck_showsItsResultInFront() {
        QFETCH(QString, installed);
        QFETCH(QStringList, published);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        QJsonArray releases;
        for (const QString& version : published)
            releases.append(publishRelease(version));
        publishFeed(releases);
        auto engine = makeEngine(options(installed));
        engine->startUpdater();

        engine->checkForUpdates();
        // The check runs asynchronously. The macro spins the event loop until the presenter has
        // been told something or the time limit is reached.
        QTRY_COMPARE(driver->shown.size(), size_t(1));
        QCOMPARE(driver->last().kind, shown);
        QCOMPARE(driver->last().text, text);
        // The delegate hears of an update that is shown, not of an up-to-date result. The second
        // true marks the check as the user's own.
        if (shown == QLatin1String("updateFound")) {
            QCOMPARE(driver->last().presentation, UpdatePresenting::Presentation::inFront);
            QCOMPARE(delegate.calls, (std::vector<std::pair<bool, bool>>{{true, true}}));
        } else {
            QVERIFY(delegate.calls.empty());
        }
        // Both results count as a completed check, so the time is stored whether or not there was
        // something to offer.
        QVERIFY(defaults->contains(UpdateEngine::lastCheckKey));
    }

    void userCheck_refusedFeed_isReportedAndNothingIsOffered_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("plainHttpAllowed");
        QTest::addColumn<UpdateError>("error");
        const QByteArray valid = R"({"releases": []})";
        QTest::newRow("http feed")
            << valid << 200 << false << UpdateError(UpdateError::Kind::insecureAddress);
        // The release has a version but lacks the other fields. One such entry makes the whole
        // feed malformed.
        QTest::newRow("malformed") << QByteArray(R"({"releases": [{"version": "2.0"}]})") << 200
                                   << true << UpdateError(UpdateError::Kind::malformedFeed);
        // One byte above the limit, the smallest size that must be refused.
        QTest::newRow("oversized") << QByteArray(UpdateFeed::maximumSize + 1, ' ') << 200 << true
                                   << UpdateError(UpdateError::Kind::feedTooLarge);
        QTest::newRow("server error")
            << valid << 500 << true << UpdateError(UpdateError::Kind::serverError, 500);
        // Plain HTTP is allowed here, but for the local machine only. The redirect leads to
        // another host, so its target is refused just like a first address would be.
        QTest::newRow("redirect to plain http")
            << QByteArray() << 302 << true << UpdateError(UpdateError::Kind::insecureAddress);
    }

    void userCheck_refusedFeed_isReportedAndNothingIsOffered() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, plainHttpAllowed);
        QFETCH(UpdateError, error);
        FakeUpdateFeedServer::Response response{status, body, {}};
        // The other rows send no extra headers; a redirect needs its target.
        if (status == 302)
            response.headers.push_back({"Location", "http://updates.example.org/feed.json"});
        server->respond(QStringLiteral("/feed.json"), response);
        UpdateEngineOptions engineOptions = options();
        engineOptions.allowsPlainHttpOnLoopback = plainHttpAllowed;
        auto engine = makeEngine(engineOptions);
        engine->startUpdater();

        engine->checkForUpdates();
        QTRY_COMPARE(driver->shown.size(), size_t(1));
        QCOMPARE(driver->last().kind, QStringLiteral("checkFailed"));
        QCOMPARE(driver->last().text, error.description());
        // A failed check frees the engine at once, so the user can try again.
        QVERIFY(engine->canCheckForUpdates());
        QVERIFY(!driver->installLast);
        // A failed check leaves no time behind. Stored, it would put off the next scheduled check
        // by a day.
        QVERIFY(!defaults->contains(UpdateEngine::lastCheckKey));
        // The address is judged before any connection is made, so the server must not see a single
        // request.
        if (!plainHttpAllowed)
            QCOMPARE(server->requestedPaths().size(), 0);
    }

    void userCheck_redirectToAnAcceptedAddress_isFollowed() {
        // The counterpart to the refused redirect: this target is on the same local server and
        // passes the address rule, so the second feed is read and gives the result.
        server->respond(QStringLiteral("/feed.json"),
                        FakeUpdateFeedServer::Response{
                            302, {}, {{"Location", server->url("/moved.json").toEncoded()}}});
        server->respond(QStringLiteral("/moved.json"), QByteArray(R"({"releases": []})"));
        auto engine = makeEngine(options());
        engine->startUpdater();
        engine->checkForUpdates();
        QTRY_COMPARE(driver->shown.size(), size_t(1));
        QCOMPARE(driver->last().kind, QStringLiteral("upToDate"));
    }

    void install_onlyAVerifiedDownloadIsSaved_data() {
        QTest::addColumn<QString>("tampering");
        QTest::addColumn<QString>("failure"); // empty: saved
        QTest::newRow("valid signature") << "none"
                                         << "";
        QTest::newRow("one flipped byte")
            << "flip" << UpdateError(UpdateError::Kind::invalidSignature).description();
        QTest::newRow("wrong key")
            << "key" << UpdateError(UpdateError::Kind::invalidSignature).description();
        QTest::newRow("missing signature")
            << "unsigned" << UpdateError(UpdateError::Kind::unsignedDownload).description();
        QTest::newRow("download over plain http")
            << "plain http" << UpdateError(UpdateError::Kind::insecureAddress).description();
        QTest::newRow("longer than announced")
            << "longer" << UpdateError(UpdateError::Kind::sizeMismatch).description();
        QTest::newRow("shorter than announced")
            << "shorter" << UpdateError(UpdateError::Kind::sizeMismatch).description();
    }

    void install_onlyAVerifiedDownloadIsSaved() {
        QFETCH(QString, tampering);
        QFETCH(QString, failure);
        // Starts from a release that is correct in every field. Each branch below spoils one
        // thing, so a refusal can be put down to that alone.
        QJsonObject release = publishRelease(QStringLiteral("1.1"));
        const QString path = QStringLiteral("/vernel_1.1.deb");
        // The same bytes that publishRelease() served and signed; the two must be kept in step, or
        // the valid row fails too.
        QByteArray data = QByteArray("package 1.1") + QByteArray(4000, '.');
        UpdateEngineOptions engineOptions = options();
        if (tampering == QLatin1String("flip")) {
            // Byte 100 lies among the dots, and flipping its lowest bit turns '.' into '/'. The
            // length stays at 4011, so the size check passes and the signature has to catch it.
            data[100] = char(data[100] ^ 0x01);
            server->respond(path, data);
        } else if (tampering == QLatin1String("key")) {
            // The package and its signature still match each other, but the engine trusts the
            // public half of another key pair.
            engineOptions.publicKey = UpdateSigningKey().publicKey();
        } else if (tampering == QLatin1String("unsigned")) {
            release.remove(QStringLiteral("signature"));
        } else if (tampering == QLatin1String("plain http")) {
            release.insert(QStringLiteral("url"),
                           QStringLiteral("http://updates.example.org/v.deb"));
        } else if (tampering == QLatin1String("longer")) {
            // 4012 bytes arrive where the feed announced 4011. The expected failure is the size
            // and not the signature, although the extra byte spoils that as well.
            server->respond(path, data + "x");
        } else if (tampering == QLatin1String("shorter")) {
            server->respond(path, data.chopped(1));
        }
        // Has to follow the branches above, since the feed takes a copy of the release as it is
        // now.
        publishFeed({release});
        auto engine = makeEngine(engineOptions);
        engine->startUpdater();
        engine->checkForUpdates();
        // The presenter keeps the install callback it gets with the offer. Calling it before the
        // offer has arrived would call an empty function.
        QTRY_VERIFY(driver->installLast);

        driver->installLast();
        // Waits for either ending, so a wrong outcome shows up in the comparisons below and not as
        // a bare timeout.
        QTRY_VERIFY(driver->last().kind == QLatin1String("saved") ||
                    driver->last().kind == QLatin1String("installFailed"));
        QVERIFY(engine->canCheckForUpdates());
        // Nothing may stay behind in the temporary folder, whether the download was saved or
        // refused.
        QCOMPARE(filesIn(temporary->path()), QStringList());
        if (failure.isEmpty()) {
            // The exact sequence: the presenter is told of the download before the file is
            // reported as saved, and of nothing else.
            QCOMPARE(driver->kinds(), (QStringList{"updateFound", "downloading", "saved"}));
            const QString saved =
                QDir(downloads->path()).filePath(QStringLiteral("vernel_1.1.deb"));
            QCOMPARE(driver->last().text, saved);
            QFile file(saved);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), data);
        } else {
            QCOMPARE(driver->last().kind, QStringLiteral("installFailed"));
            QCOMPARE(driver->last().text, failure);
            QCOMPARE(filesIn(downloads->path()), QStringList());
        }
        // Without a signature the download could never be accepted, so it is refused before the
        // package is requested.
        if (tampering == QLatin1String("unsigned"))
            QVERIFY(!server->requestedPaths().contains(path));
    }

    void destroyedWhileChecking_leavesNothingRunning() {
        publishFeed({publishRelease(QStringLiteral("1.1"))});
        auto engine = makeEngine(options());
        engine->startUpdater();
        engine->checkForUpdates();
        QVERIFY(!engine->canCheckForUpdates());
        // The engine goes away with a feed request under way and its schedule running.
        engine.reset();
        // Gives a late network answer time to arrive. Had the engine left a handler behind, it
        // would now run on a destroyed object.
        QTest::qWait(100);
        // The sleep begun by startUpdater() has to end with the engine as well.
        QCOMPARE(clock.pendingSleepers(), 0);
    }

    // The name comes from the feed's address, as it stands once decoded: none may reach outside
    // the download folder or make a name the user's tools misread.
    void install_savesUnderAPlainNameInsideTheDownloadFolder_data() {
        QTest::addColumn<QString>("path"); // as the feed writes it
        QTest::addColumn<QString>("saved");
        // To Qt a path that begins with a colon names a built-in resource and not a file on disk,
        // so the colon becomes an underscore.
        QTest::newRow("resource path") << "/dl/:x"
                                       << "_x";
        QTest::newRow("encoded resource path") << "/dl/%3Avernel.deb"
                                               << "_vernel.deb";
        // Decoding gives "../x". The part after the last slash is kept, so the name cannot climb
        // out of the folder.
        QTest::newRow("parent folder") << "/dl/..%2Fx"
                                       << "x";
        QTest::newRow("absolute path") << "/dl/%2Fetc%2Fx"
                                       << "x";
        QTest::newRow("folder and name") << "/dl/a%2Fb"
                                         << "b";
        // A backslash is no separator here: it is replaced like other unsuitable characters, and
        // the part before it stays.
        QTest::newRow("backslash") << "/dl/a%5Cb"
                                   << "a_b";
        QTest::newRow("empty name") << "/dl/"
                                    << "Vernel-1.1";
        // Leading dots are dropped and nothing is left, so a name is made from the program name
        // and the version.
        QTest::newRow("dots only") << "/dl/..."
                                   << "Vernel-1.1";
        QTest::newRow("hidden file") << "/dl/.vernel.deb"
                                     << "vernel.deb";
        QTest::newRow("leading dash") << "/dl/-rf.deb"
                                      << "rf.deb";
        // The decoded newline and tab become one underscore each, which gives "x_y_.deb".
        QTest::newRow("control characters") << "/dl/x%0Ay%09.deb"
                                            << "x_y_.deb";
        // Replacing the two colons would leave underscores alone. A name without a letter or digit
        // is not used, and the made-up one takes its place.
        QTest::newRow("no letter or digit") << "/dl/%3A%3A"
                                            << "Vernel-1.1";
        // Hyphen, plus sign and underscore are common in package names and must survive unchanged.
        QTest::newRow("plain name kept") << "/dl/vernel_1.1-2+b1_amd64.deb"
                                         << "vernel_1.1-2+b1_amd64.deb";
    }
    void install_savesUnderAPlainNameInsideTheDownloadFolder() {
        QFETCH(QString, path);
        QFETCH(QString, saved);
        // An empty working folder of its own shows whether a name was taken as a relative path and
        // written there.
        QTemporaryDir workingFolder;
        const QString previousWorkingFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(workingFolder.path()));
        // Runs on an early return from a failed comparison too. It is declared after the folder,
        // so the process has left it by the time the folder is deleted.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(previousWorkingFolder); });
        publishFeed({publishRelease(QStringLiteral("1.1"), path)});
        auto engine = makeEngine(options());
        engine->startUpdater();
        engine->checkForUpdates();
        QTRY_VERIFY(driver->installLast);
        driver->installLast();
        QTRY_VERIFY(driver->last().kind == QLatin1String("saved") ||
                    driver->last().kind == QLatin1String("installFailed"));

        QCOMPARE(driver->last().kind, QStringLiteral("saved"));
        QCOMPARE(driver->last().text, QDir(downloads->path()).filePath(saved));
        QCOMPARE(filesIn(downloads->path()), QStringList{saved});
        // Folders and hidden entries count as well, since a stray save could have created either.
        QCOMPARE(QDir(workingFolder.path())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    void install_neverReplacesAFileOfTheUser() {
        publishFeed({publishRelease(QStringLiteral("1.1"))});
        QFile existing(QDir(downloads->path()).filePath(QStringLiteral("vernel_1.1.deb")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("the user's own file");
        // Closed before the engine runs, so the content is on disk and the name is taken when the
        // download is saved.
        existing.close();
        auto engine = makeEngine(options());
        engine->startUpdater();
        engine->checkForUpdates();
        QTRY_VERIFY(driver->installLast);
        driver->installLast();
        QTRY_COMPARE(driver->last().kind, QStringLiteral("saved"));

        // The number goes before the extension, so the second file is still recognised as a
        // package.
        QCOMPARE(driver->last().text,
                 QDir(downloads->path()).filePath(QStringLiteral("vernel_1.1 (2).deb")));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("the user's own file"));
    }

    void schedule_firstCheckSoonAfterStart_thenDaily_shownGently() {
        publishFeed({publishRelease(QStringLiteral("1.1"))});
        auto engine = makeEngine(options());
        QVERIFY(engine->automaticallyChecksForUpdates());
        engine->startUpdater();
        // The first check is due 60 seconds after the start: nothing at 59, one request at 60.
        pass(59s);
        QCOMPARE(feedRequests(), 0);
        pass(1s);
        QTRY_COMPARE(driver->shown.size(), size_t(1));
        QCOMPARE(driver->last().kind, QStringLiteral("updateFound"));
        // The user did not ask for this check, so the update is shown gently and the delegate is
        // told false for the second value.
        QCOMPARE(driver->last().presentation, UpdatePresenting::Presentation::gentle);
        QCOMPARE(delegate.calls, (std::vector<std::pair<bool, bool>>{{true, false}}));
        // Wall time has not moved since the check ran, so the stored text must match it to the
        // millisecond.
        QCOMPARE(defaults->value(UpdateEngine::lastCheckKey),
                 QVariant(wallNow.toString(Qt::ISODateWithMs)));

        pass(23h + 59min);
        // The absence of a request cannot be waited for with QTRY. The short real wait lets one
        // that was sent too early reach the server and be counted.
        QTest::qWait(50);
        QCOMPARE(feedRequests(), 1);
        pass(1min);
        QTRY_COMPARE(feedRequests(), 2);
    }

    void schedule_countsFromTheStoredLastCheck_acrossRestarts() {
        publishFeed({});
        // The last check lies 20 hours back, so 4 of the 24 hours remain. The steps below stop one
        // minute short of that and then complete it.
        defaults->setValue(UpdateEngine::lastCheckKey,
                           wallNow.addSecs(-20 * 3600).toString(Qt::ISODateWithMs));
        auto engine = makeEngine(options());
        engine->startUpdater();
        pass(3h + 59min);
        QTest::qWait(50);
        QCOMPARE(feedRequests(), 0);
        pass(1min);
        QTRY_COMPARE(feedRequests(), 1);
        // The request alone does not mean that the check is over. Waiting until the engine is free
        // again gives a wrongly shown result the chance to appear.
        QTRY_VERIFY(engine->canCheckForUpdates());
        QVERIFY(driver->shown.empty()); // up to date: a scheduled check shows nothing
    }

    void schedule_lastCheckInTheFuture_countsFromNow() {
        publishFeed({});
        // Such a time can come from a clock that was once set wrong. Counted as it stands, it
        // would hold back checks for 301 days; the engine waits 24 hours from now instead.
        defaults->setValue(UpdateEngine::lastCheckKey,
                           wallNow.addDays(300).toString(Qt::ISODateWithMs));
        auto engine = makeEngine(options());
        engine->startUpdater();
        pass(23h);
        QTest::qWait(50);
        QCOMPARE(feedRequests(), 0);
        pass(1h);
        QTRY_COMPARE(feedRequests(), 1);
    }

    void schedule_failedCheckIsSilent_andTriedAgainAnHourLater() {
        server->respond(QStringLiteral("/feed.json"), FakeUpdateFeedServer::Response{503, "", {}});
        auto engine = makeEngine(options());
        engine->startUpdater();
        pass(1min);
        QTRY_COMPARE(feedRequests(), 1);
        QTRY_VERIFY(engine->canCheckForUpdates());
        QVERIFY(driver->shown.empty());
        // With no time stored, the next try follows the shorter wait after a failure, an hour
        // here, and not the daily one.
        QVERIFY(!defaults->contains(UpdateEngine::lastCheckKey));

        pass(59min);
        QTest::qWait(50);
        QCOMPARE(feedRequests(), 1);
        pass(1min);
        QTRY_COMPARE(feedRequests(), 2);
    }

    void schedule_automaticChecksOff_noScheduledCheck_settingKept() {
        publishFeed({});
        auto engine = makeEngine(options());
        // Switched off before the start, so not even the check after the first minute is planned.
        engine->setAutomaticallyChecksForUpdates(false);
        QCOMPARE(defaults->value(UpdateEngine::automaticChecksKey), QVariant(false));
        engine->startUpdater();
        pass(48h);
        QTest::qWait(50);
        QCOMPARE(feedRequests(), 0);
        // There is no waiting sleep at all, as opposed to one that wakes up and then finds checks
        // switched off.
        QCOMPARE(clock.pendingSleepers(), 0);

        // A second engine on the same settings stands for a restart of the program: it has to find
        // the stored choice without being told.
        auto restarted = makeEngine(options());
        QVERIFY(!restarted->automaticallyChecksForUpdates());
        restarted->setAutomaticallyChecksForUpdates(true);
        restarted->startUpdater();
        // No check has been stored so far, so the switched-on engine begins with its first check
        // after one minute.
        pass(1min);
        QTRY_COMPARE(feedRequests(), 1);
    }
};

// Supplies the application object whose event loop delivers the network answers and keeps the QTRY
// macros going. The moc output follows because the class is defined in this source file.
QTEST_MAIN(tst_UpdateEngine)
#include "tst_UpdateEngine.moc"
