/*
 * Tests the model behind the translation settings: the source and target pickers, the writes that
 * a choice causes, and the refresh of the language list while the section is shown. A fake lister
 * feeds a LanguageCatalog, which the model reads together with a SettingsStore over in-memory
 * defaults. The clock is a plain variable that tests move forward to age the list. Fetches finish
 * at once unless the lister is held, so results can be checked straight after a call.
 */
#include "FakeLanguageLister.h"
#include "InMemoryUserDefaults.h"
#include "LanguageCatalog.h"
#include "SettingsStore.h"
#include "TranslationSectionModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Languages = QList<DeepLLanguage>;
using ListResult = Result<Languages, TranslationError>;

namespace {

// Given to both the catalog and the model, so language titles are expected in English, while the
// automatic row and the footer stay in French.
const QLocale english(QLocale::English, QLocale::UnitedStates);
// A fixed UTC time keeps the day counts exact, with no daylight saving shift between the two
// dates.
const QDateTime someDay(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC);

// The code fills both text fields, so a title such as "French" for "fr" has to come from the
// locale and not from this list.
DeepLLanguage language(const QString& code, bool source, bool target) {
    return {code, code, source, target};
}

// German, French and Japanese as sources; British English, German and French as targets.
Languages fetchedList() {
    return {language(QStringLiteral("de"), true, true), language(QStringLiteral("fr"), true, true),
            language(QStringLiteral("ja"), true, false),
            language(QStringLiteral("en-GB"), false, true)};
}

// Both overloads keep order and duplicates, so comparing their results checks the row order as
// well as the content.
QStringList codesOf(const QList<TranslationSectionModel::Choice>& choices) {
    QStringList codes;
    for (const auto& choice : choices)
        codes << choice.code;
    return codes;
}

QStringList codesOf(const Languages& languages) {
    QStringList codes;
    for (const auto& language : languages)
        codes << language.code;
    return codes;
}

// The section over a catalog whose list was fetched on `someDay`, and a store over it.
struct Section {
    // The order matters: the catalog uses the lister, the directory and the clock, so they are
    // declared before it. The model comes last and is destroyed first, while the settings and the
    // catalog it refers to still exist.
    QTemporaryDir dir;
    FakeLanguageLister lister;
    QDateTime now = someDay;
    // The clock reads `now` through `this` at each call, so a test can age the list by assigning
    // `now`, and a Section must stay where it was built.
    LanguageCatalog catalog{lister, dir.filePath(QStringLiteral("languages.json")), QString(),
                            english, [this] { return now; }};
    InMemoryUserDefaults defaults;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<TranslationSectionModel> model;

    // With `fetched` true the list is loaded before the model is built, which counts as one lister
    // call. With false the catalog has never been refreshed, so the first showing starts a fetch.
    explicit Section(bool fetched = true) {
        if (fetched) {
            lister.setOutcome(ListResult(fetchedList()));
            auto task = catalog.refresh();
            Q_ASSERT(task.isReady());
        }
        settings = std::make_unique<SettingsStore>(defaults, SettingsStore::KnownLanguages{},
                                                   [](const KeyCombination&) { return true; });
        model = std::make_unique<TranslationSectionModel>(*settings, catalog, english);
        // Drops whatever was logged during setup, so the written and removed keys reflect only
        // what the test itself does.
        defaults.clearLog();
    }
};

} // namespace

class tst_TranslationSectionModel : public QObject {
    Q_OBJECT

private slots:
    void languages_appendsAStoredCodeTheListLacks_data() {
        QTest::addColumn<QString>("current"); // "-": none
        QTest::addColumn<bool>("asSource");
        QTest::addColumn<QStringList>("codes");
        // "-" stands for no stored code, as a QString column cannot hold an optional. All four
        // languages are expected although `asSource` is true: nothing is filtered by use at this
        // stage.
        QTest::newRow("automatic") << "-" << true << QStringList{"de", "fr", "ja", "en-GB"};
        QTest::newRow("listed") << "fr" << false << QStringList{"de", "fr", "ja", "en-GB"};
        QTest::newRow("missing") << "pt-BR" << false
                                 << QStringList{"de", "fr", "ja", "en-GB", "pt-BR"};
        // Codes are compared with their letter case, so "EN-gb" does not match "en-GB" and gets
        // its own row.
        QTest::newRow("other letter case")
            << "EN-gb" << false << QStringList{"de", "fr", "ja", "en-GB", "EN-gb"};
    }
    void languages_appendsAStoredCodeTheListLacks() {
        QFETCH(QString, current);
        QFETCH(bool, asSource);
        QFETCH(QStringList, codes);
        const auto including = current == "-" ? std::nullopt : std::optional(current);
        const Languages shown =
            TranslationSectionModel::languages(including, fetchedList(), asSource);
        QCOMPARE(codesOf(shown), codes);
        // An added language uses its code as its name and is usable only on the side it was stored
        // for: "pt-BR" with `asSource` false becomes a target and not a source.
        if (shown.size() > fetchedList().size()) {
            const DeepLLanguage& added = shown.last();
            QCOMPARE(added.englishName, current);
            QCOMPARE(added.usableAsSource, asSource);
            QCOMPARE(added.usableAsTarget, !asSource);
        }
    }

    void pickers_holdTheStoredChoices() {
        Section s;
        // Automatic: its row first, then exactly the catalog's sorted source languages.
        QStringList sources{QString()};
        // The automatic row has an empty code and comes before the sorted languages, which moves
        // each of them down by one.
        sources += codesOf(s.catalog.sourceLanguages());
        QCOMPARE(codesOf(s.model->sourceChoices()), sources);
        QCOMPARE(s.model->sourceChoices().first().title, QStringLiteral("Détection automatique"));
        QCOMPARE(s.model->sourceIndex(), 0);
        // The fetched list starts with "de", but the catalog sorts by title, so French comes
        // before German.
        QCOMPARE(s.model->sourceChoices().at(1).title, QStringLiteral("French"));

        s.settings->setSourceLanguage(SourceLanguage::language(QStringLiteral("ko")));
        const auto withKorean = s.model->sourceChoices();
        QCOMPARE(withKorean.last().code, QStringLiteral("ko"));
        QCOMPARE(withKorean.last().title, QStringLiteral("Korean"));
        // Automatic and the three sources take rows 0 to 3, so the appended "ko" is row 4, which
        // is the size of 5 less one.
        QCOMPARE(s.model->sourceIndex(), withKorean.size() - 1);

        s.settings->setTargetLanguageCode(QStringLiteral("de"));
        QCOMPARE(codesOf(s.model->targetChoices()), codesOf(s.catalog.targetLanguages()));
        QCOMPARE(s.model->targetChoices().at(s.model->targetIndex()).code, QStringLiteral("de"));
        // The default target, en-US, is not in this list: it stays, appended.
        s.settings->setTargetLanguageCode(QStringLiteral("en-US"));
        QCOMPARE(s.model->targetChoices().last().code, QStringLiteral("en-US"));
        QCOMPARE(s.model->targetIndex(), s.model->targetChoices().size() - 1);
    }

    // Picking the current row again must not touch the defaults. French is chosen twice but
    // written once, and going back to row 0 removes the key instead of storing an empty code.
    void choosing_writesOnlyAChange() {
        Section s;
        // Rows are sorted by title, so the index is looked up by code rather than assumed.
        const int french = int(codesOf(s.model->sourceChoices()).indexOf(QStringLiteral("fr")));
        s.model->chooseSource(french);
        QCOMPARE(s.settings->sourceLanguage(), SourceLanguage::language(QStringLiteral("fr")));
        s.model->chooseSource(french);
        s.model->chooseSource(0);
        QVERIFY(s.settings->sourceLanguage().isAutomatic());
        QCOMPARE(s.defaults.writtenKeys(), QStringList{SettingsStore::sourceLanguageKey});
        QCOMPARE(s.defaults.removedKeys(), QStringList{SettingsStore::sourceLanguageKey});

        const int german = int(codesOf(s.model->targetChoices()).indexOf(QStringLiteral("de")));
        s.model->chooseTarget(german);
        s.model->chooseTarget(german);
        // An index past the last row is ignored: the target stays "de" and no second write is
        // logged.
        s.model->chooseTarget(99);
        QCOMPARE(s.settings->targetLanguageCode(), QStringLiteral("de"));
        QCOMPARE(s.defaults.writtenKeys().count(SettingsStore::targetLanguageKey), 1);
    }

    void showing_refreshesAStaleList_data() {
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<int>("calls");
        // Six days is still fresh and eight is stale, so the age limit lies between the two. A
        // list never fetched is stale whatever the date.
        QTest::newRow("fetched six days ago") << true << 6 << 0;
        QTest::newRow("fetched eight days ago") << true << 8 << 1;
        QTest::newRow("never fetched") << false << 0 << 1;
    }
    void showing_refreshesAStaleList() {
        QFETCH(bool, fetched);
        QFETCH(int, daysLater);
        QFETCH(int, calls);
        Section s(fetched);
        // Setup already made one call when `fetched` is true, so only the difference counts as the
        // effect of showing the section.
        const int before = s.lister.calls();
        s.now = someDay.addDays(daysLater);
        s.model->sectionShown();
        QCOMPARE(s.lister.calls() - before, calls);
        QVERIFY(s.defaults.writtenKeys().isEmpty());
    }

    // Starts without a fetched list, so each showing tries a refresh. The failure sets the footer,
    // the later success clears it, and each change is signalled once.
    void footer_showsWhileTheLastRefreshFailed() {
        Section s(false);
        QSignalSpy footer(s.model.get(), &TranslationSectionModel::footerChanged);
        s.lister.setOutcome(
            ListResult(fail(TranslationError(TranslationError::Kind::noConnection))));
        s.model->sectionShown();
        QCOMPARE(s.model->footer(),
                 QStringLiteral("Impossible de mettre à jour la liste des langues. La dernière "
                                "liste connue est utilisée."));
        QCOMPARE(footer.size(), 1);

        s.lister.setOutcome(ListResult(fetchedList()));
        // Hiding and showing again starts a new attempt. The failed one did not make the list
        // count as fresh, so the lister is asked again.
        s.model->sectionHidden();
        s.model->sectionShown();
        QVERIFY(s.model->footer().isEmpty());
        QCOMPARE(footer.size(), 2);
    }

    void leaving_cancelsTheRefresh_data() {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("hidden") << false;
        QTest::newRow("destroyed") << true;
    }
    // Leaves while a request is pending, by hiding the section or destroying its model, then lets
    // the answer arrive. The catalog outlives the model, so it can be checked in both cases.
    void leaving_cancelsTheRefresh() {
        QFETCH(bool, destroyed);
        Section s(false);
        const Languages first = s.catalog.languages();
        s.lister.hold();
        s.model->sectionShown();
        QCOMPARE(s.lister.waiting(), 1);
        // A second showing while it runs asks nothing more.
        s.model->sectionShown();
        QCOMPARE(s.lister.calls(), 1);

        if (destroyed)
            s.model.reset();
        else
            s.model->sectionHidden();
        // The late answer is a good list, so a request that had survived would show up as changed
        // languages. A cancelled one must also not count as a failure or leave the catalog marked
        // as refreshing.
        s.lister.setOutcome(ListResult(fetchedList()));
        s.lister.release();
        QCOMPARE(s.catalog.languages(), first);
        QVERIFY(!s.catalog.refreshFailed());
        QVERIFY(!s.catalog.isRefreshing());
        QVERIFY(s.defaults.writtenKeys().isEmpty());
    }
};

QTEST_MAIN(tst_TranslationSectionModel)
#include "tst_TranslationSectionModel.moc"
