/*
 * Checks how SettingsStore reads user defaults, repairs or discards what it finds, and writes
 * assignments back. A test seeds an in-memory defaults object, builds a store on it, then compares
 * both the store's getters and the keys left behind in the defaults. Order matters: stored values
 * go in before the store is built, an expected warning is announced before that too, and the write
 * log is cleared after seeding so that it shows the store's own writes. Paired _data functions
 * supply the rows for the test of the same name.
 */
#include "InMemoryUserDefaults.h"
#include "SettingsStore.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using Languages = QList<DeepLLanguage>;
using Known = SettingsStore::KnownLanguages;
// Lets Known travel inside a QVariant, which QTest::addColumn and QFETCH need for a column of this
// type.
Q_DECLARE_METATYPE(Known)

namespace {

// The keys are spelled out here instead of being taken from the store, so a key renamed there
// makes these tests fail rather than silently losing saved settings.
const QString sourceKey = QStringLiteral("translation.sourceLanguage");
const QString targetKey = QStringLiteral("translation.targetLanguage");
const QString modesKey = QStringLiteral("translation.modes");
const QString activeKey = QStringLiteral("translation.activeModeID");
const QString commonKey = QStringLiteral("translation.commonInstructions");
// Older key for a plain list of texts. The store moves it into the first mode or drops it, and in
// both cases removes the key.
const QString legacyKey = QStringLiteral("translation.customInstructions");
const QString shortcutKey = QStringLiteral("shortcut.translateAndReplace");
const QString dockKey = QStringLiteral("app.showsDockIcon");

// A list as DeepL gives it: "en" only as source, the English variants only as targets.
Languages deeplList() {
    return {{QStringLiteral("de"), QStringLiteral("German"), true, true},
            {QStringLiteral("en"), QStringLiteral("English"), true, false},
            {QStringLiteral("en-GB"), QStringLiteral("English (British)"), false, true},
            {QStringLiteral("en-US"), QStringLiteral("English (American)"), false, true},
            {QStringLiteral("fr"), QStringLiteral("French"), true, true}};
}
// Differs from deeplList() only by lacking "de", so "de" is the code that shows what happens to a
// language this list does not know.
Languages builtInList() {
    return {{QStringLiteral("en"), QStringLiteral("English"), true, false},
            {QStringLiteral("en-GB"), QStringLiteral("English (British)"), false, true},
            {QStringLiteral("en-US"), QStringLiteral("English (American)"), false, true},
            {QStringLiteral("fr"), QStringLiteral("French"), true, true}};
}

// Stands in for the shortcut rules: anything held with command is taken by applications.
bool withoutCommand(const KeyCombination& shortcut) {
    // True means the shortcut may be used. The store receives this function and falls back to the
    // default shortcut for a stored one it refuses.
    return !shortcut.modifiers.contains(KeyCombination::Modifiers::command);
}

// ignoreMessage compares the whole text, so this must match the store's log line exactly,
// including the French quotation marks and the key.
QString discardedLine(const QString& key) {
    return QStringLiteral("Réglage « %1 » invalide, valeur par défaut rétablie").arg(key);
}

// QUuid::toString gives lower-case digits, in braces unless told otherwise. The store writes the
// upper-case form without braces, so comparisons with stored strings go through here.
QString storedID(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Texts go in as given, without trimming, clamping or dropping blanks, so a test can store values
// that the store then has to tidy. The mode keeps the id a new TranslationMode starts with.
TranslationMode mode(const QString& name, const QStringList& texts = {}) {
    TranslationMode mode;
    mode.name = name;
    for (const auto& text : texts)
        mode.instructions.append(CustomInstruction{QUuid::createUuid(), text});
    return mode;
}

// Goes through mode() so that each text gets a fresh UUID, and keeps just the list.
QList<CustomInstruction> instructions(const QStringList& texts) {
    return mode(QString(), texts).instructions;
}

// Instruction ids are made anew whenever stored texts are read, so lists from two stores can be
// compared only by their texts.
QStringList textsOf(const QList<CustomInstruction>& instructions) {
    QStringList texts;
    for (const auto& instruction : instructions)
        texts << instruction.text;
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests on one object, so the defaults are shared between them
// and init() has to reset them.
class tst_SettingsStore : public QObject {
    Q_OBJECT

private:
    // The store works directly on this object: tests see its writes here, and a second store built
    // on it plays the part of the next launch.
    InMemoryUserDefaults m_defaults;

    // The flag in Known says whether the list came from DeepL. With true a code missing from a
    // filled list is rejected; with false it is kept. The defaults object must outlive the
    // returned store, which holds here because tests keep the store in a local variable or a
    // temporary.
    std::unique_ptr<SettingsStore> makeStore(Known known = {deeplList(), true}) {
        auto store = std::make_unique<SettingsStore>(m_defaults, std::move(known), withoutCommand);
        return store;
    }
    // Uses the real encoder, so the bytes have the format the store expects. This write is logged
    // like the store's own, hence the clearLog() calls in tests that inspect the log.
    void storeModes(const QList<TranslationMode>& modes) {
        m_defaults.setValue(modesKey, TranslationMode::encodeList(modes));
    }

private slots:
    // Runs before each test and before each data row, so no row sees what an earlier one stored.
    void init() {
        // Assigning a new object empties both the values and the write log. The warning rule below
        // is set here as well because Qt Test drops it at the end of each test function.
        m_defaults = InMemoryUserDefaults();
        // Every expected log line is announced with ignoreMessage; any other fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    // Modes are created with random ids, so they must be saved at once: otherwise the next launch
    // would make other ids and the saved active id would name nothing. The other defaults are
    // fixed and leave no key.
    void firstLaunch_givesTheDefaults_andWritesOnlyTheModes() {
        const auto store = makeStore();
        QVERIFY(store->sourceLanguage().isAutomatic());
        QCOMPARE(store->targetLanguageCode(), QStringLiteral("en-US"));
        QVERIFY(store->commonInstructions().isEmpty());
        QCOMPARE(store->modes().size(), 2);
        QCOMPARE(store->modes().at(0).name, QStringLiteral("Message"));
        QVERIFY(store->modes().at(0).instructions.isEmpty());
        QCOMPARE(store->modes().at(1).name, QStringLiteral("Interface"));
        QCOMPARE(store->modes().at(1).instructions.size(), 4);
        QCOMPARE(store->activeModeID(), store->modes().at(0).id);
        QCOMPARE(store->translateShortcut(), KeyCombination::defaultShortcut());
        QVERIFY(store->showsDockIcon());

        // Compared as sets because neither the order of the two writes nor a repeated write
        // matters here.
        QCOMPARE(QSet<QString>(m_defaults.writtenKeys().cbegin(), m_defaults.writtenKeys().cend()),
                 (QSet<QString>{modesKey, activeKey}));
        // The key names are expected in alphabetical order, so activeModeID comes before modes.
        QCOMPARE(m_defaults.values().keys(), (QStringList{activeKey, modesKey}));
        QCOMPARE(m_defaults.value(activeKey).toString(), storedID(store->modes().at(0).id));
        const auto storedModes =
            TranslationMode::decodeList(m_defaults.value(modesKey).toByteArray());
        QVERIFY(storedModes);
        QCOMPARE(storedModes->size(), 2);
        // The id on disk must be the one in memory, not one generated again during encoding.
        QCOMPARE(storedModes->at(1).id, store->modes().at(1).id);
    }

    // An empty expected value stands for the default: automatic for the source, "en-US" for the
    // target. The rows pair each direction with a fetched or built-in list.
    void storedLanguageCodes_areCheckedOnlyAgainstAListFromDeepL_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<Known>("known");
        QTest::addColumn<QString>("expected"); // empty: the default
        QTest::addColumn<bool>("discarded");

        const Known fetched{deeplList(), true};
        const Known builtIn{builtInList(), false};
        // Codes are matched without regard to case and the list's spelling wins: "EN-us" is read
        // as "en-US".
        QTest::newRow("target in another case takes the list's case")
            << targetKey << QVariant(QStringLiteral("EN-us")) << fetched << "en-US" << false;
        QTest::newRow("source in the list")
            << sourceKey << QVariant(QStringLiteral("DE")) << fetched << "de" << false;
        QTest::newRow("source missing from DeepL's list")
            << sourceKey << QVariant(QStringLiteral("xx")) << fetched << "" << true;
        // Being in the list is not enough. "en-GB" is there, but its source flag is false, so it
        // is refused in this direction.
        QTest::newRow("target-only language as source")
            << sourceKey << QVariant(QStringLiteral("en-GB")) << fetched << "" << true;
        QTest::newRow("source-only language as target")
            << targetKey << QVariant(QStringLiteral("en")) << fetched << "" << true;
        QTest::newRow("source missing from the built-in list is kept")
            << sourceKey << QVariant(QStringLiteral("de")) << builtIn << "de" << false;
        QTest::newRow("target missing from the built-in list is kept")
            << targetKey << QVariant(QStringLiteral("de")) << builtIn << "de" << false;
        QTest::newRow("built-in list still gives its case")
            << targetKey << QVariant(QStringLiteral("FR")) << builtIn << "fr" << false;
        // An empty list cannot show that a code is wrong, so "xx" survives even though the flag
        // says the list came from DeepL.
        QTest::newRow("empty list from DeepL accepts any code")
            << sourceKey << QVariant(QStringLiteral("xx")) << Known{{}, true} << "xx" << false;
        // An empty code and a value that is no string are refused without consulting the list, so
        // even the built-in one does not save them.
        QTest::newRow("empty code") << targetKey << QVariant(QString()) << builtIn << "" << true;
        QTest::newRow("not a string") << sourceKey << QVariant(qint64(3)) << builtIn << "" << true;
    }
    // The warning is announced before the store exists, and an announced message that does not
    // arrive also fails the test. At the end a discarded key must be gone, which value() reports
    // as an invalid QVariant, while an accepted string stays as stored: "EN-us" remains in the
    // defaults although the getter says "en-US".
    void storedLanguageCodes_areCheckedOnlyAgainstAListFromDeepL() {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(Known, known);
        QFETCH(QString, expected);
        QFETCH(bool, discarded);
        m_defaults.setValue(key, stored);
        if (discarded)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(discardedLine(key)));

        const auto store = makeStore(known);
        if (key == sourceKey) {
            QCOMPARE(store->sourceLanguage(), expected.isEmpty()
                                                  ? SourceLanguage::automatic()
                                                  : SourceLanguage::language(expected));
        } else {
            QCOMPARE(store->targetLanguageCode(),
                     expected.isEmpty() ? QStringLiteral("en-US") : expected);
        }
        // The stored string itself changes only with a later assignment.
        QCOMPARE(m_defaults.value(key), discarded ? QVariant() : stored);
    }

    // One number among the strings condemns the whole list: "a" is not rescued, and the key is
    // removed.
    void commonInstructions_ofAnotherType_areDiscarded() {
        m_defaults.setValue(commonKey, QVariantList{QStringLiteral("a"), 1});
        QTest::ignoreMessage(QtWarningMsg, qPrintable(discardedLine(commonKey)));
        const auto store = makeStore();
        QVERIFY(store->commonInstructions().isEmpty());
        QVERIFY(!m_defaults.contains(commonKey));
    }

    // The texts land in the first default mode in their old order, with the blank one dropped:
    // four entries become three. The result is saved under the modes key before the old key can be
    // lost, and no warning is logged.
    void legacyList_becomesTheMessageModeWhenNoModesAreStored() {
        m_defaults.setValue(legacyKey, QStringList{"one", " ", "two", "three"});
        const auto store = makeStore();
        QCOMPARE(textsOf(store->modes().at(0).instructions), (QStringList{"one", "two", "three"}));
        QCOMPARE(store->modes().at(1).name, QStringLiteral("Interface"));
        QVERIFY(!m_defaults.contains(legacyKey));
        const auto stored = TranslationMode::decodeList(m_defaults.value(modesKey).toByteArray());
        QCOMPARE(textsOf(stored->at(0).instructions), (QStringList{"one", "two", "three"}));
    }

    // Stored modes take precedence: "old" is not merged into them, yet the old key still goes, so
    // it cannot come back at a later launch.
    void legacyList_isDroppedWhenModesAreStored() {
        const auto own = mode(QStringLiteral("Mine"), {"x"});
        storeModes({own});
        m_defaults.setValue(legacyKey, QStringList{"old"});
        const auto store = makeStore();
        QCOMPARE(store->modes().size(), 1);
        QCOMPARE(store->modes().at(0).id, own.id);
        QCOMPARE(textsOf(store->modes().at(0).instructions), QStringList{"x"});
        QVERIFY(!m_defaults.contains(legacyKey));
    }

    // What a store reads, it writes back; the next store must read the same again.
    void instructionsAndNames_cutToTheirLimits_surviveTheRoundTrip() {
        // One user-perceived character of 301 UTF-16 units, one more than an instruction may have.
        const QString longCharacter = u'a' + QString(300, QChar(0x0301));
        // The first text is cut inside its character to 300 units. The second keeps only its
        // leading space, since the long character after it is dropped whole, and is then discarded
        // as blank. The third is kept with its spaces.
        const QStringList texts{longCharacter, u' ' + longCharacter, QStringLiteral(" x ")};
        m_defaults.setValue(commonKey, texts);
        // The name is a single character of 61 units against a limit of 40, so it too must be cut
        // inside rather than emptied.
        storeModes({mode(u'n' + QString(60, QChar(0x0301)), texts)});
        const auto first = makeStore();
        // Assigning the values just read forces them to disk in their shortened form, since
        // reading alone need not rewrite them.
        first->setCommonInstructions(first->commonInstructions());
        first->setModes(first->modes());

        const auto second = makeStore();
        // Three texts went in and two remain, because the one that became blank is gone. The
        // checks for non-empty text rule out two stores that agree merely because both lost
        // everything.
        QCOMPARE(textsOf(first->commonInstructions()).size(), 2);
        QVERIFY(!first->commonInstructions().at(0).text.isEmpty());
        QCOMPARE(textsOf(second->commonInstructions()), textsOf(first->commonInstructions()));
        QCOMPARE(textsOf(second->modes().at(0).instructions),
                 textsOf(first->modes().at(0).instructions));
        QVERIFY(!first->modes().at(0).name.isEmpty());
        QCOMPARE(second->modes().at(0).name, first->modes().at(0).name);
    }

    // Covers a list that decodes but is empty, an entry without its required id, broken JSON, and
    // a string where bytes are expected. The first is refused by the store itself, as decodeList
    // accepts "[]".
    void invalidStoredModes_giveTheDefaultModes_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("empty array") << QVariant(QByteArray("[]"));
        QTest::newRow("mode without id") << QVariant(QByteArray(R"([{"name":"a"}])"));
        QTest::newRow("not JSON") << QVariant(QByteArray("[{"));
        QTest::newRow("not data") << QVariant(QStringLiteral("[]"));
    }
    // The defaults replace the bad value on disk too, so decoding the key afterwards gives two
    // modes and the warning does not return at the next launch.
    void invalidStoredModes_giveTheDefaultModes() {
        QFETCH(QVariant, stored);
        m_defaults.setValue(modesKey, stored);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(discardedLine(modesKey)));
        const auto store = makeStore();
        QCOMPARE(store->modes().size(), 2);
        QCOMPARE(store->modes().at(0).name, QStringLiteral("Message"));
        QCOMPARE(TranslationMode::decodeList(m_defaults.value(modesKey).toByteArray())->size(), 2);
    }

    // The first mode keeps the shared id and the second gets a new one, so the active id still
    // names "A" and needs no rewriting.
    void duplicateModeIDs_areRepairedOnce() {
        auto first = mode(QStringLiteral("A"));
        auto second = mode(QStringLiteral("B"), {"b"});
        second.id = first.id;
        storeModes({first, second});
        m_defaults.setValue(activeKey, storedID(first.id));
        m_defaults.clearLog();

        const auto store = makeStore();
        QCOMPARE(store->modes().at(0).id, first.id);
        QVERIFY(store->modes().at(1).id != first.id);
        QCOMPARE(store->modes().at(1).name, QStringLiteral("B"));
        // Only the modes are saved. Without that save, each launch would give "B" another id; the
        // second store below proves the repair lasts by reading the same id and writing nothing.
        QCOMPARE(m_defaults.writtenKeys(), QStringList{modesKey});

        m_defaults.clearLog();
        const auto again = makeStore();
        QCOMPARE(again->modes().at(1).id, store->modes().at(1).id);
        QVERIFY(m_defaults.writtenKeys().isEmpty());
    }

    // The three rows differ in why no mode is found but end alike. No warning is announced for
    // them, so a log line from the store would fail the test.
    void activeModeID_thatNamesNoMode_becomesTheFirstAndIsStored_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("unknown identifier") << QVariant(storedID(QUuid::createUuid()));
        QTest::newRow("not a UUID") << QVariant(QStringLiteral("nope"));
        QTest::newRow("absent") << QVariant();
    }
    void activeModeID_thatNamesNoMode_becomesTheFirstAndIsStored() {
        QFETCH(QVariant, stored);
        const auto a = mode(QStringLiteral("A"));
        const auto b = mode(QStringLiteral("B"));
        storeModes({a, b});
        // An invalid QVariant stands for a missing key, so nothing is stored for that row.
        if (stored.isValid())
            m_defaults.setValue(activeKey, stored);
        const auto store = makeStore();
        QCOMPARE(store->activeModeID(), a.id);
        QCOMPARE(m_defaults.value(activeKey).toString(), storedID(a.id));
    }

    // Identifiers are compared as UUIDs, not as text, so a lower-case one finds its mode. It is
    // not rewritten in upper case either: the log stays empty. The second mode is chosen because
    // falling back to the first would otherwise go unnoticed.
    void activeModeID_inLowerCase_isAccepted() {
        const auto a = mode(QStringLiteral("A"));
        const auto b = mode(QStringLiteral("B"));
        storeModes({a, b});
        m_defaults.setValue(activeKey, b.id.toString(QUuid::WithoutBraces).toLower());
        m_defaults.clearLog();
        QCOMPARE(makeStore()->activeModeID(), b.id);
        QVERIFY(m_defaults.writtenKeys().isEmpty());
    }

    // "discarded" means a warning is logged, "kept" that the key is still there afterwards.
    void storedShortcut_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<KeyCombination>("expected");
        QTest::addColumn<bool>("discarded");
        QTest::addColumn<bool>("kept");
        const KeyCombination f5{96, KeyCombination::Modifiers()};
        const auto fallback = KeyCombination::defaultShortcut();
        QTest::newRow("F5 without modifier") << QVariant(f5.toJson()) << f5 << false << true;
        // Decodes correctly but holds command, which withoutCommand() refuses, so it is removed
        // like an undecodable value.
        QTest::newRow("refused by the shortcut test")
            << QVariant(KeyCombination{17, KeyCombination::Modifiers::command}.toJson()) << fallback
            << true << false;
        QTest::newRow("undecodable")
            << QVariant(QByteArray(R"({"keyCode":-1,"modifiers":2})")) << fallback << true << false;
        // A string instead of bytes is passed over without a warning and left in the defaults,
        // while the getter gives the default.
        QTest::newRow("another type stays in place")
            << QVariant(QStringLiteral("{}")) << fallback << false << true;
    }
    void storedShortcut() {
        QFETCH(QVariant, stored);
        QFETCH(KeyCombination, expected);
        QFETCH(bool, discarded);
        QFETCH(bool, kept);
        m_defaults.setValue(shortcutKey, stored);
        if (discarded)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(discardedLine(shortcutKey)));
        // The temporary store is destroyed at the end of this statement, so the next line looks at
        // what it left behind.
        QCOMPARE(makeStore()->translateShortcut(), expected);
        QCOMPARE(m_defaults.contains(shortcutKey), kept);
    }

    // The string row expects true because the store does not convert it: QVariant::toBool would
    // turn "false" into false, whereas another type here means the default, which is true.
    void storedDockIcon_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("a string") << QVariant(QStringLiteral("false")) << true;
    }
    void storedDockIcon() {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        m_defaults.setValue(dockKey, stored);
        QCOMPARE(makeStore()->showsDockIcon(), expected);
        // Reading leaves the value alone, even a stored true that equals the default and that an
        // assignment would remove.
        QCOMPARE(m_defaults.value(dockKey), stored);
    }

    // Assigning a default clears the key instead of storing it: automatic source, visible dock
    // icon and empty common instructions each end with no key.
    void assignments_writeBack() {
        const auto store = makeStore();
        store->setSourceLanguage(SourceLanguage::language(QStringLiteral("de")));
        QCOMPARE(m_defaults.value(sourceKey), QVariant(QStringLiteral("de")));
        store->setSourceLanguage(SourceLanguage::automatic());
        QVERIFY(!m_defaults.contains(sourceKey));

        store->setShowsDockIcon(false);
        QCOMPARE(m_defaults.value(dockKey), QVariant(false));
        store->setShowsDockIcon(true);
        QVERIFY(!m_defaults.contains(dockKey));

        // Common instructions are saved as typed, with outer spaces and blank entries. They are
        // tidied only when translation options are built.
        store->setCommonInstructions(instructions({" a ", " "}));
        QCOMPARE(m_defaults.value(commonKey), QVariant(QStringList{" a ", " "}));
        store->setCommonInstructions({});
        QVERIFY(!m_defaults.contains(commonKey));

        const KeyCombination f5{96, KeyCombination::Modifiers()};
        store->setTranslateShortcut(f5);
        QCOMPARE(KeyCombination::fromJson(m_defaults.value(shortcutKey).toByteArray()), f5);
    }

    // The target starts as "en-US", so the first call is a change and emits the signal. The second
    // changes nothing and stays quiet, but still writes the key.
    void sameValueTwice_notifiesOnceButWritesTwice() {
        const auto store = makeStore();
        QSignalSpy changed(store.get(), &SettingsStore::targetLanguageCodeChanged);
        m_defaults.clearLog();
        store->setTargetLanguageCode(QStringLiteral("de"));
        store->setTargetLanguageCode(QStringLiteral("de"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_defaults.writtenKeys(), (QStringList{targetKey, targetKey}));
    }

    // The store keeps at least one mode. The replacement has a new id, so the active id, which
    // named the old first mode, must move to it, with one signal and a write.
    void emptyModeList_becomesOneMessageMode_andTheActiveModeFollows() {
        const auto store = makeStore();
        QSignalSpy activeChanged(store.get(), &SettingsStore::activeModeIDChanged);
        store->setModes({});
        QCOMPARE(store->modes().size(), 1);
        QCOMPARE(store->modes().at(0).name, QStringLiteral("Message"));
        QCOMPARE(store->activeModeID(), store->modes().at(0).id);
        QCOMPARE(activeChanged.size(), 1);
        QCOMPARE(m_defaults.value(activeKey).toString(), storedID(store->modes().at(0).id));
        QCOMPARE(TranslationMode::decodeList(m_defaults.value(modesKey).toByteArray())->size(), 1);
    }

    // The last mode cannot be deleted, and the refusal leaves no trace: no signal and no write.
    void deleteMode_ofTheOnlyMode_doesNothing() {
        const auto only = mode(QStringLiteral("Only"));
        storeModes({only});
        const auto store = makeStore();
        QSignalSpy changed(store.get(), &SettingsStore::modesChanged);
        m_defaults.clearLog();
        store->deleteMode(only.id);
        QCOMPARE(store->modes().size(), 1);
        QCOMPARE(changed.size(), 0);
        QVERIFY(m_defaults.writtenKeys().isEmpty());
    }

    void deleteMode_ofTheActiveMode_activatesTheRemainingOne() {
        const auto store = makeStore();
        // Taken before the deletion, since the mode then moves from index 1 to index 0.
        const auto remaining = store->modes().at(1).id;
        store->deleteMode(store->activeModeID());
        QCOMPARE(store->modes().size(), 1);
        QCOMPARE(store->activeModeID(), remaining);
        QCOMPARE(m_defaults.value(activeKey).toString(), storedID(remaining));
    }

    // Two default modes exist, so the new one is third and is called "Mode 3". Positions count
    // from 1, and an unknown id also gives 1, so a result of 1 does not prove that the mode
    // exists.
    void addMode_isNamedAfterItsPosition() {
        const auto store = makeStore();
        const auto added = store->addMode();
        QCOMPARE(added.name, QStringLiteral("Mode 3"));
        QVERIFY(added.instructions.isEmpty());
        QCOMPARE(store->modes().size(), 3);
        QCOMPARE(store->modes().last(), added);
        QCOMPARE(store->modePosition(added.id), 3);
        QCOMPARE(store->modePosition(QUuid::createUuid()), 1);
        QCOMPARE(TranslationMode::decodeList(m_defaults.value(modesKey).toByteArray())->size(), 3);
    }

    // A mode's own texts and the common ones share a limit of ten. With four common texts, "Five"
    // reaches nine and has room, while "Six" reaches ten and is full. An unknown id is refused.
    void instructionLimit_countsTheCommonInstructions() {
        const auto five = mode(QStringLiteral("Five"), {"1", "2", "3", "4", "5"});
        const auto six = mode(QStringLiteral("Six"), {"1", "2", "3", "4", "5", "6"});
        storeModes({five, six});
        m_defaults.setValue(commonKey, QStringList{"a", "b", "c", "d"});
        const auto store = makeStore();
        QVERIFY(store->canAddInstruction(five.id));
        QVERIFY(!store->canAddInstruction(six.id));
        QVERIFY(!store->canAddInstruction(QUuid::createUuid()));
        // A common text counts towards each mode, so the fullest one decides: 6 + 4 is already
        // ten. Once "Six" is gone, the largest total is 5 + 4 and one more fits.
        QVERIFY(!store->canAddCommonInstruction());
        store->setModes({five});
        QVERIFY(store->canAddCommonInstruction());
    }

    // The two sources are joined with the common texts first: " a " is trimmed, " " is dropped,
    // and "b" from the active mode follows.
    void translationOptions_normaliseCommonThenActiveInstructions() {
        const auto store = makeStore();
        store->setCommonInstructions(instructions({" a ", " "}));
        // Edits a copy and assigns it back. The ids are unchanged, so the first mode stays active
        // and its new text is the one used.
        auto modes = store->modes();
        modes[0].instructions = instructions({"b"});
        store->setModes(modes);
        store->setSourceLanguage(SourceLanguage::language(QStringLiteral("fr")));
        store->setTargetLanguageCode(QStringLiteral("de"));

        const TranslationOptions expected{
            SourceLanguage::language(QStringLiteral("fr")), QStringLiteral("de"), {"a", "b"}};
        QCOMPARE(store->translationOptions(), expected);
        // Tidying affects the returned options only; the saved texts keep their spaces and the
        // blank entry.
        QCOMPARE(m_defaults.value(commonKey), QVariant(QStringList{" a ", " "}));
    }
};

// Makes this file its own program with a QCoreApplication, so no display is needed. The moc
// include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_SettingsStore.moc"
