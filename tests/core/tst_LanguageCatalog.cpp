/*
 * Drives the language catalog against a temporary folder, a fake lister and a clock held by the
 * test. The first list comes from the cache file, else the shipped list, else a small built-in
 * one; a refresh asks the lister and, on success, replaces the list and rewrites the cache.
 * Helpers write files in the formats the catalog reads, and a second catalog built on the same
 * folder shows what was stored. Logging is checked as well, so expected messages must be announced
 * before the call that emits them.
 */
#include "FakeLanguageLister.h"
#include "LanguageCatalog.h"
#include "LogRecorder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Languages = QList<DeepLLanguage>;
using ListResult = Result<Languages, TranslationError>;

namespace {

// The cache stores its date as seconds since this moment, so expected dates are computed from here
// and not from the Unix epoch.
const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
// The 589 milliseconds are there to show that a fetch date keeps its fraction of a second when
// written to the cache and read back.
const QDateTime someDay(QDate(2026, 3, 14), QTime(9, 26, 53, 589), Qt::UTC);

// Neither code is in the built-in list, so seeing "de ja" proves that the cache or the lister was
// the source.
Languages fetchedList() {
    return {{QStringLiteral("de"), QStringLiteral("German"), true, true},
            {QStringLiteral("ja"), QStringLiteral("Japanese"), true, true}};
}

// Builds one entry of the shipped format, whose keys differ from those of the cache. The
// two-argument arg() replaces in one pass, filling both uses of %1.
QByteArray shippedItem(const QString& code, const QString& status) {
    return QStringLiteral(R"({"lang":"%1","name":"N %1","usable_as_source":true,)"
                          R"("usable_as_target":true,"status":"%2","features":{}})")
        .arg(code, status)
        .toUtf8();
}

QString codesOf(const Languages& languages) {
    QStringList codes;
    for (const auto& language : languages)
        codes << language.code;
    return codes.join(QLatin1Char(' '));
}

// A failed QVERIFY leaves this helper but not the test that called it. The parent folder is
// created first, because opening a file for writing does not create it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty bytes, the same as an empty file.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The date is a double so that rows can give fractions of a second or values far outside the
// calendar.
QByteArray cacheBytes(double secondsSince2001, const Languages& languages) {
    QJsonArray array;
    for (const auto& language : languages)
        array.append(language.toJson());
    return QJsonDocument(QJsonObject{{"fetchedAt", secondsSince2001}, {"languages", array}})
        .toJson(QJsonDocument::Compact);
}

// About 80 bytes each in the cache file.
Languages manyLanguages(int count) {
    Languages languages;
    for (int i = 0; i < count; ++i)
        languages.append(
            {QStringLiteral("x%1").arg(i), QStringLiteral("Language %1").arg(i), true, true});
    return languages;
}

// Logged as a warning when a cache was opened but its content was rejected; the file is deleted as
// well.
const QString unreadableCacheLine = QStringLiteral("Cache des langues illisible, supprimé");

} // namespace

// The catalog under test is built inside each test, while the folder, lister and clock are members
// that init() renews.
class tst_LanguageCatalog : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeLanguageLister m_lister;
    // The catalog's clock reads this member at each call, so assigning to it moves time for
    // catalogs that already exist.
    QDateTime m_now = someDay;

    QString cachePath() const {
        return m_dir->filePath(QStringLiteral("cache/deepl-languages.json"));
    }
    QString shippedPath() const { return m_dir->filePath(QStringLiteral("DeepLLanguages.json")); }

    // An empty shipped path means no shipped list. Calling this again in one test acts like a
    // restart: the new catalog shares nothing with the first but the folder, lister and clock.
    std::unique_ptr<LanguageCatalog>
    makeCatalog(const QString& shipped = {}, const QLocale& locale = QLocale(QLocale::English)) {
        return std::make_unique<LanguageCatalog>(m_lister, cachePath(), shipped, locale,
                                                 [this] { return m_now; });
    }
    // Unless the fake lister is on hold, the refresh finishes before the call returns, so no event
    // loop is needed.
    void refresh(LanguageCatalog& catalog) {
        auto task = catalog.refresh();
        QVERIFY(task.isReady());
    }

private slots:
    // Runs before each test and each data row, so no cache file, outcome or time carries over.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_lister = FakeLanguageLister();
        m_now = someDay;
        // Makes a warning fail the test unless ignoreMessage() announced it. Qt Test drops this
        // setting after each test function, hence its place here.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void firstList_fallsBackInOrder_data() {
        QTest::addColumn<QByteArray>("cache");   // empty: no cache file
        QTest::addColumn<QByteArray>("shipped"); // empty: no shipped list given
        QTest::addColumn<QString>("expectedCodes");
        QTest::addColumn<bool>("fromCache");
        QTest::addColumn<bool>("cacheDeleted");

        // A quarter of a second is exact in binary, so 800000000.25 must read back as exactly
        // 800000000250 ms after the reference.
        const QByteArray validCache = cacheBytes(800000000.25, fetchedList());
        const QByteArray shipped =
            "[" + shippedItem("nl", "stable") + "," + shippedItem("xx", "beta") + "]";
        const QString builtIn = QStringLiteral("en en-GB en-US fr");
        QTest::newRow("nothing") << QByteArray() << QByteArray() << builtIn << false << false;
        // Both sources are present and valid here, so the result shows that the cache wins.
        QTest::newRow("cache") << validCache << shipped << "de ja" << true << false;
        // The shipped list holds "nl" as stable and "xx" as beta; the beta entry is dropped.
        QTest::newRow("shipped list, stable items only")
            << QByteArray() << shipped << "nl" << false << false;
        // An empty list is treated as an unreadable cache: the file is deleted and the next source
        // is used, so the user is not left without languages.
        QTest::newRow("cache without languages")
            << cacheBytes(1, {}) << shipped << "nl" << false << true;
        QTest::newRow("cache not JSON")
            << QByteArray("{\"fetchedAt\":") << shipped << "nl" << false << true;
        QTest::newRow("cache without fetchedAt")
            << QByteArray(R"({"languages":[{"code":"de","englishName":"German",)"
                          R"("usableAsSource":true,"usableAsTarget":true}]})")
            << shipped << "nl" << false << true;
        // One language without usableAsTarget invalidates the whole cache; the entry is not
        // skipped or given a default.
        QTest::newRow("cache language lacking a key")
            << QByteArray(R"({"fetchedAt":1,"languages":[{"code":"de","englishName":"German",)"
                          R"("usableAsSource":true}]})")
            << shipped << "nl" << false << true;
        // Seconds that give no date of the calendar (years 1 to 9999) cannot be dated.
        QTest::newRow("cache dated past any calendar")
            << cacheBytes(1e300, fetchedList()) << shipped << "nl" << false << true;
        QTest::newRow("cache dated before any calendar")
            << cacheBytes(-1e300, fetchedList()) << shipped << "nl" << false << true;
        // The first moment past year 9999, which checks the upper limit itself, where 1e300 lies
        // far beyond it.
        QTest::newRow("cache dated in the year 10000")
            << cacheBytes(
                   double(reference.secsTo(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC))),
                   fetchedList())
            << shipped << "nl" << false << true;
        // 1024 * 1024 / 60 gives 17476 languages, about 1.4 million bytes at 80 each. The content
        // is valid, so size alone causes the rejection.
        QTest::newRow("cache past 1 MB")
            << cacheBytes(800000000.25, manyLanguages(1024 * 1024 / 60)) << shipped << "nl" << false
            << true;
        // With the beta entry dropped nothing is left, and an empty result falls through to the
        // built-in list.
        QTest::newRow("shipped list with no stable item")
            << QByteArray() << QByteArray("[" + shippedItem("xx", "beta") + "]") << builtIn << false
            << false;
        QTest::newRow("shipped list undecodable")
            << QByteArray() << QByteArray(R"({"items":[]})") << builtIn << false << false;
    }
    void firstList_fallsBackInOrder() {
        QFETCH(QByteArray, cache);
        QFETCH(QByteArray, shipped);
        QFETCH(QString, expectedCodes);
        QFETCH(bool, fromCache);
        QFETCH(bool, cacheDeleted);
        if (!cache.isEmpty())
            writeFile(cachePath(), cache);
        if (!shipped.isEmpty())
            writeFile(shippedPath(), shipped);
        // Has to precede building the catalog. An announced message that never arrives also fails
        // the test, so this checks that the line is logged.
        if (cacheDeleted)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(unreadableCacheLine));

        const auto catalog = makeCatalog(shipped.isEmpty() ? QString() : shippedPath());
        QCOMPARE(codesOf(catalog->languages()), expectedCodes);
        QCOMPARE(catalog->fetchedAt().has_value(), fromCache);
        if (fromCache)
            QCOMPARE(*catalog->fetchedAt(), reference.addMSecs(800000000250));
        // The file must exist exactly when the row wrote one and expects it kept: true for the
        // "cache" row, false for "nothing" and for the rejected caches.
        QCOMPARE(QFile::exists(cachePath()), !cache.isEmpty() && !cacheDeleted);
        QVERIFY(!catalog->refreshFailed());
        QVERIFY(!catalog->isRefreshing());
    }

    // Failing to open the path is handled apart from bad content: nothing is deleted, and a
    // warning would fail the test because of init().
    void firstList_cacheThatCannotBeOpened_isLeftInPlace() {
        QVERIFY(QDir().mkpath(cachePath())); // a folder where the file should be
        const auto catalog = makeCatalog();
        QCOMPARE(codesOf(catalog->languages()), QStringLiteral("en en-GB en-US fr"));
        QVERIFY(QFileInfo(cachePath()).isDir());
    }

    void firstList_shippedListCompiledIn() {
        const auto catalog = makeCatalog(LanguageCatalog::shippedListResourcePath());
        // The built-in list has four entries and lacks "de", so these two checks rule out a silent
        // fallback to it.
        QVERIFY(catalog->languages().size() > 4);
        QVERIFY(codesOf(catalog->languages()).contains(QLatin1String("de")));
        QVERIFY(!catalog->fetchedAt());
    }

    void refresh_success_replacesTheListAndWritesTheCache() {
        const auto catalog = makeCatalog();
        QSignalSpy changed(catalog.get(), &LanguageCatalog::languagesChanged);
        QSignalSpy refreshing(catalog.get(), &LanguageCatalog::isRefreshingChanged);
        m_lister.setOutcome(ListResult(fetchedList()));
        refresh(*catalog);

        QCOMPARE(catalog->languages(), fetchedList());
        QCOMPARE(catalog->fetchedAt(), std::optional<QDateTime>(someDay));
        QCOMPARE(changed.size(), 1);
        // One signal for the start and one for the end.
        QCOMPARE(refreshing.size(), 2);
        QVERIFY(!catalog->isRefreshing());

        // A new catalog on the same folder can only know this list from the cache file, so this
        // checks the written format too.
        const auto reread = makeCatalog();
        QCOMPARE(reread->languages(), fetchedList());
        QCOMPARE(reread->fetchedAt(), std::optional<QDateTime>(someDay));

        // The same list again: stored anew, but nothing to redraw.
        m_now = someDay.addDays(1);
        // The fetch date moves on even when the languages are equal; otherwise an unchanged list
        // would stay stale and be fetched again and again.
        refresh(*catalog);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(makeCatalog()->fetchedAt(), std::optional<QDateTime>(m_now));
    }

    void refresh_thatFails_keepsTheList_data() {
        QTest::addColumn<FakeLanguageLister::Outcome>("outcome");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("logLine"); // empty: nothing logged
        const QString prefix = QStringLiteral("Mise à jour de la liste des langues impossible : ");
        using Kind = TranslationError::Kind;
        // A successful answer without languages counts as a failure, so it cannot wipe a usable
        // list.
        QTest::newRow("empty list") << FakeLanguageLister::Outcome(ListResult(Languages{})) << true
                                    << prefix + "unexpectedResponse";
        QTest::newRow("no connection")
            << FakeLanguageLister::Outcome(ListResult(fail(TranslationError(Kind::noConnection))))
            << true << prefix + "noConnection";
        QTest::newRow("server unavailable")
            << FakeLanguageLister::Outcome(
                   ListResult(fail(TranslationError::serverUnavailable(503))))
            << true << prefix + "serverUnavailable(statusCode: 503)";
        // Without a key there is nothing to report: no log line, and the mark left by an earlier
        // failure is cleared.
        QTest::newRow("no key is not a failure")
            << FakeLanguageLister::Outcome(ListResult(fail(TranslationError(Kind::missingAPIKey))))
            << false << QString();
    }
    void refresh_thatFails_keepsTheList() {
        QFETCH(FakeLanguageLister::Outcome, outcome);
        QFETCH(bool, failed);
        QFETCH(QString, logLine);
        writeFile(cachePath(), cacheBytes(800000000.25, fetchedList()));
        const auto catalog = makeCatalog();
        const auto cacheBefore = readFile(cachePath());

        // Start from a failed refresh, so that clearing it shows.
        m_lister.setOutcome(ListResult(fail(TranslationError(TranslationError::Kind::timedOut))));
        QTest::ignoreMessage(QtCriticalMsg,
                             "Mise à jour de la liste des langues impossible : timedOut");
        refresh(*catalog);
        QVERIFY(catalog->refreshFailed());

        // The spy and recorder below are created after the first failure, so they see the second
        // refresh alone.
        m_lister.setOutcome(outcome);
        if (!logLine.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, qPrintable(logLine));
        QSignalSpy changed(catalog.get(), &LanguageCatalog::languagesChanged);
        LogRecorder log("merivault.Vernel.Languages");
        refresh(*catalog);
        QList<LogRecorder::Line> expectedLog;
        if (!logLine.isEmpty())
            expectedLog.append({QtCriticalMsg, logLine});
        // Compares the complete list of lines, so an extra message fails the test and the row
        // without a key must log none.
        QVERIFY(log.lines() == expectedLog);
        QCOMPARE(catalog->refreshFailed(), failed);
        QCOMPARE(catalog->languages(), fetchedList());
        QCOMPARE(catalog->fetchedAt(), std::optional<QDateTime>(reference.addMSecs(800000000250)));
        QCOMPARE(changed.size(), 0);
        // Identical bytes show that a failed refresh neither rewrites the cache nor renews its
        // date.
        QCOMPARE(readFile(cachePath()), cacheBefore);
    }

    void refresh_cancelled_changesNothingAndLogsNothing() {
        const auto catalog = makeCatalog();
        m_lister.setOutcome(ListResult(fetchedList()));
        // Holding the lister keeps the refresh pending, which gives the test a moment to cancel
        // it.
        m_lister.hold();
        CancellationSource source;
        LogRecorder log("merivault.Vernel.Languages");
        auto task = catalog->refresh(source.token());
        QVERIFY(catalog->isRefreshing());
        // The order matters: cancelling comes before the release, so the refresh ends already
        // cancelled although a valid list had been set as the outcome.
        source.cancel();
        m_lister.release();
        QVERIFY(task.isReady());
        QVERIFY(!catalog->isRefreshing());
        QVERIFY(!catalog->refreshFailed());
        QCOMPARE(codesOf(catalog->languages()), QStringLiteral("en en-GB en-US fr"));
        QVERIFY(!QFile::exists(cachePath()));
        QVERIFY(log.lines().isEmpty());
    }

    void refresh_whileOneRuns_returnsAtOnce() {
        const auto catalog = makeCatalog();
        m_lister.setOutcome(ListResult(fetchedList()));
        m_lister.hold();
        auto first = catalog->refresh();
        // With no fetch date the list is stale and would be fetched, so only the running refresh
        // can explain the single call to the lister.
        auto second = catalog->refreshIfStale();
        QVERIFY(second.isReady());
        QCOMPARE(m_lister.calls(), 1);
        m_lister.release();
        QVERIFY(first.isReady());
        QCOMPARE(catalog->languages(), fetchedList());
    }

    // A list is stale when it is more than a week old: 604800 seconds is still fresh and 604801 is
    // not. A date in the future gives a negative age and also counts as fresh.
    void refreshIfStale_data() {
        QTest::addColumn<qint64>("fetchedSecondsAgo"); // -1: no cache
        QTest::addColumn<bool>("refreshes");
        const qint64 week = 7 * 24 * 3600;
        QTest::newRow("never fetched") << qint64(-1) << true;
        QTest::newRow("seven days ago to the second") << week << false;
        QTest::newRow("one second more") << week + 1 << true;
        QTest::newRow("in the future") << qint64(-3600) << false;
    }
    void refreshIfStale() {
        QFETCH(qint64, fetchedSecondsAgo);
        QFETCH(bool, refreshes);
        if (fetchedSecondsAgo != -1)
            writeFile(cachePath(), cacheBytes(double(reference.secsTo(someDay) - fetchedSecondsAgo),
                                              fetchedList()));
        // Left in place, the 589 ms would turn an age of exactly seven days into slightly more and
        // trigger a refresh in the second row.
        m_now = someDay.addMSecs(-someDay.time().msec()); // whole seconds, like the cache
        m_lister.setOutcome(ListResult(fetchedList()));
        const auto catalog = makeCatalog();
        auto task = catalog->refreshIfStale();
        QVERIFY(task.isReady());
        QCOMPARE(m_lister.calls(), refreshes ? 1 : 0);
    }

    void saveCache_thatFails_isLogged_andKeepsTheList() {
        // A plain file named "cache" takes the folder's place, so the cache file can be neither
        // read nor created.
        writeFile(m_dir->filePath(QStringLiteral("cache")), "a file where the folder should be");
        const auto catalog = makeCatalog();
        m_lister.setOutcome(ListResult(fetchedList()));
        // Matches just the start of the line, since the rest describes the error and may vary with
        // the system.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(
                                                "^Écriture du cache des langues impossible : ")));
        refresh(*catalog);
        QCOMPARE(catalog->languages(), fetchedList());
        // The refresh itself succeeded, so a failed write is logged but not shown as a failed
        // refresh; the new list is lost at the next start.
        QVERIFY(!catalog->refreshFailed());
    }

    // Plain "en" is offered as a source only, the regional forms "en-GB" and "en-US" as targets
    // only, and "fr" as both.
    void sourceAndTargetLists_ofTheBuiltInList() {
        const auto catalog = makeCatalog();
        QCOMPARE(codesOf(catalog->sourceLanguages()), QStringLiteral("en fr"));
        QCOMPARE(codesOf(catalog->targetLanguages()), QStringLiteral("en-GB en-US fr"));
    }

    // The input order is wrong on purpose: "Corsican" precedes "Korean", and the British form
    // precedes the American. The English name is appended to tell the two "de" entries apart, as
    // both display as "Allemand".
    void sorting_followsTheFrenchCollation() {
        const Languages languages{
            {QStringLiteral("co"), QStringLiteral("Corsican"), true, true},
            {QStringLiteral("en-GB"), QStringLiteral("English (British)"), false, true},
            {QStringLiteral("ko"), QStringLiteral("Korean"), true, true},
            {QStringLiteral("de"), QStringLiteral("German"), true, true},
            {QStringLiteral("en-US"), QStringLiteral("English (American)"), false, true},
            {QStringLiteral("de"), QStringLiteral("German, listed twice"), true, true},
        };
        const auto catalog = makeCatalog({}, QLocale(QLocale::French, QLocale::France));
        QStringList names;
        for (const auto& language : catalog->sortedByDisplayName(languages))
            names << language.displayName(QLocale(QLocale::French, QLocale::France)) + "/" +
                         language.englishName;
        // Accents weigh less than letters (Coréen before Corse, États-Unis before Royaume-Uni), the
        // first letter is raised, and equal names keep their order.
        QCOMPARE(names, (QStringList{"Allemand/German", "Allemand/German, listed twice",
                                     "Anglais (États-Unis)/English (American)",
                                     "Anglais (Royaume-Uni)/English (British)", "Coréen/Korean",
                                     "Corse/Corsican"}));
    }
};

// A core application is enough, as the catalog, its signals and its files need no GUI.
QTEST_GUILESS_MAIN(tst_LanguageCatalog)
#include "tst_LanguageCatalog.moc"
