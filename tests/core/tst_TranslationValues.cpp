/*
 * Checks the value types and text rules beneath the settings: clamping to UTF-16 limits, tidying
 * instruction lists, the JSON form of modes, and the equality and wording of errors. Most tests
 * are tables whose rows flow from a _data function into a short test that makes one call and
 * compares. The rules build on each other: clamping is tested alone first, then inside instruction
 * lists, then inside decoded modes. The tests share no changing state, so their order does not
 * matter.
 */
#include "CustomInstruction.h"
#include "KeychainError.h"
#include "SourceLanguage.h"
#include "TextLimits.h"
#include "TranslationError.h"
#include "TranslationMode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

const QString grinning = QStringLiteral("\U0001F600"); // two UTF-16 units
// Three emoji of two units each and two joiners of one unit: 3 × 2 + 2 = 8. They form a single
// user-perceived character.
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // 8 units
const QString eAcute = QStringLiteral("e\u0301");     // one character
const QString tremolo = QStringLiteral("\U0001D167"); // a combining mark of two UTF-16 units

// One user-perceived character of 1 + `marks` UTF-16 units.
QString letterWithMarks(int marks, QChar letter = u'a') {
    return letter + QString(marks, QChar(0x0301));
}

// Drops the ids, which are generated and so cannot appear in an expected value.
QStringList texts(const QList<CustomInstruction>& instructions) {
    QStringList result;
    for (const CustomInstruction& instruction : instructions)
        result << instruction.text;
    return result;
}

// Gives "t1", "t2" and so on. The texts all differ, so a comparison shows which entries survived
// and not just how many.
QStringList numbered(int count) {
    QStringList result;
    for (int i = 1; i <= count; ++i)
        result << QStringLiteral("t%1").arg(i);
    return result;
}

} // namespace

class tst_TranslationValues : public QObject {
    Q_OBJECT

private slots:
    // Limits count UTF-16 units, but cuts fall between user-perceived characters, so a result may
    // be shorter than its limit. Only a first character that does not fit by itself is cut inside.
    void clamped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        const QString a40(40, u'a');
        const QString a299(299, u'a');
        QTest::newRow("within the limit") << QStringLiteral("abc") << 3 << QStringLiteral("abc");
        QTest::newRow("41 letters to 40") << a40 + u'b' << 40 << a40;
        // 39 letters and an emoji make 41 units. A plain cut at 40 would leave half a surrogate
        // pair, so the emoji goes and 39 units remain.
        QTest::newRow("emoji across the limit dropped")
            << QString(39, u'a') + grinning << 40 << QString(39, u'a');
        QTest::newRow("299 letters and an emoji") << a299 + grinning << 300 << a299;
        QTest::newRow("301 letters") << QString(301, u'a') << 300 << QString(300, u'a');
        // Ten units against a limit of nine: removing just the last emoji would turn the family
        // into another picture, so the whole sequence is dropped.
        QTest::newRow("joined emoji kept whole or not at all")
            << QStringLiteral("ab") + family << 9 << QStringLiteral("ab");
        // With a limit of ten the same sequence fits exactly, and only the "c" after it is lost.
        QTest::newRow("joined emoji that fits")
            << QStringLiteral("ab") + family + u'c' << 10 << QStringLiteral("ab") + family;
        // The text has four units. A cut at three would keep "e" without its accent, which is a
        // different letter, so both go.
        QTest::newRow("combining accent stays with its letter")
            << QStringLiteral("ab") + eAcute << 3 << QStringLiteral("ab");
        QTest::newRow("zero limit") << QStringLiteral("abc") << 0 << QString();
        // No whole character fits: the first one is cut at the limit rather than lost.
        QTest::newRow("first character longer than the limit is cut inside")
            << letterWithMarks(300) << 300 << letterWithMarks(299);
        // Five units with a limit of four: the cut would fall in the middle of the second mark's
        // pair, so it moves back to three units.
        QTest::newRow("cut inside never splits a surrogate pair")
            << u'a' + tremolo + tremolo << 4 << u'a' + tremolo;
        // The exception for the first character does not apply once something has fitted. The long
        // character could fill the 299 units left, but only "b" is returned.
        QTest::newRow("a later long character is still dropped whole")
            << u'b' + letterWithMarks(300) << 300 << QStringLiteral("b");
    }
    void clamped() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        // The leading :: is required: inside the class, the plain name means this test slot and
        // hides the free function.
        QCOMPARE(::clamped(text, limit), expected);
    }

    // Together the rows fix the order of steps: clamp each text, drop it if it is then blank, and
    // take the first ten of what is left. Spaces around a text are kept.
    void sanitizedInstructions_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("expected");
        // The first two of fourteen entries are made blank. mid(2, 10) is "t3" to "t12", so the
        // blanks used up no places and only "t13" and "t14" are cut off.
        QStringList fourteen = numbered(14);
        fourteen[0] = QString();
        fourteen[1] = QStringLiteral(" \n\t");
        QTest::newRow("blanks dropped before the first ten") << fourteen << fourteen.mid(2, 10);
        QTest::newRow("kept untrimmed")
            << QStringList{QStringLiteral(" x ")} << QStringList{QStringLiteral(" x ")};
        // The leading space counts towards the limit: 301 units become the space and 299 letters.
        QTest::newRow("clamped with its spaces")
            << QStringList{u' ' + QString(300, u'a')} << QStringList{u' ' + QString(299, u'a')};
        QTest::newRow("white space only") << QStringList{QStringLiteral("  ")} << QStringList{};
        QTest::newRow("one long character is cut, not emptied")
            << QStringList{letterWithMarks(300)} << QStringList{letterWithMarks(299)};
        // The first text is not blank as stored but is reduced to its space by clamping. Testing
        // for blanks before clamping would let it through and push out "t10".
        QTest::newRow("blank once clamped: dropped, and takes no place in the ten")
            << QStringList{u' ' + letterWithMarks(300)} + numbered(10) << numbered(10);
    }
    // Texts are compared first, then ids: a set drops duplicates, so equal sizes mean that no two
    // instructions share an id.
    void sanitizedInstructions() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        const QList<CustomInstruction> instructions =
            CustomInstruction::sanitizedInstructions(stored);
        QCOMPARE(texts(instructions), expected);
        QSet<QUuid> ids;
        for (const CustomInstruction& instruction : instructions)
            ids.insert(instruction.id);
        QCOMPARE(ids.size(), instructions.size());
    }

    // This is the form made for a translation, not for storage: here outer white space is removed,
    // and the number of texts is not limited.
    void normalizedInstructionTexts_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("trimmed") << QStringList{QStringLiteral(" x ")}
                                 << QStringList{QStringLiteral("x")};
        QTest::newRow("blank dropped")
            << QStringList{QStringLiteral(" \n"), QStringLiteral("a"), QString()}
            << QStringList{QStringLiteral("a")};
        QTest::newRow("nothing left") << QStringList{QStringLiteral("\t")} << QStringList{};
        // Trimming comes first and leaves 301 letters, which are clamped to 300. In the other
        // order the two spaces would use up part of the limit and only 298 letters would remain.
        QTest::newRow("trimmed before clamping")
            << QStringList{QStringLiteral("  ") + QString(301, u'a')}
            << QStringList{QString(300, u'a')};
        // Twelve texts come back unchanged, whereas sanitizedInstructions would stop at ten.
        QTest::newRow("count not limited") << numbered(12) << numbered(12);
    }
    void normalizedInstructionTexts() {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, expected);
        QCOMPARE(CustomInstruction::normalizedInstructionTexts(texts), expected);
    }

    // The number serves only when the name is blank, giving "Mode 3" for position 3. A real name
    // is shown trimmed and the number is ignored.
    void displayName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank at 3") << QStringLiteral("   ") << 3 << QStringLiteral("Mode 3");
        QTest::newRow("empty at 1") << QString() << 1 << QStringLiteral("Mode 1");
        QTest::newRow("trimmed word") << QStringLiteral("  Mail  ") << 2 << QStringLiteral("Mail");
        QTest::newRow("newlines trimmed")
            << QStringLiteral("\nA b\n") << 1 << QStringLiteral("A b");
    }
    void displayName() {
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(QString, expected);
        const TranslationMode mode{QUuid::createUuid(), name, {}};
        QCOMPARE(mode.displayName(number), expected);
    }

    // The wording is compared in full, so a change to any of these texts has to be made here as
    // well.
    void interfaceDefault_hasItsFourInstructions() {
        const TranslationMode a = TranslationMode::interfaceDefault();
        const TranslationMode b = TranslationMode::interfaceDefault();
        QCOMPARE(a.name, QStringLiteral("Interface"));
        QCOMPARE(texts(a.instructions),
                 (QStringList{QStringLiteral("This is user interface text from a software app: "
                                             "buttons, menus, labels and short messages."),
                              QStringLiteral("Keep it as short as the source."),
                              QStringLiteral("Keep placeholders and code such as {name}, %@ or "
                                             "`value` unchanged."),
                              QStringLiteral("Do not add a period at the end of a button or menu "
                                             "label.")}));
        // Each call makes new ids for the mode and its instructions. Shared ones would make two
        // copies of the mode indistinguishable in a list.
        QVERIFY(a.id != b.id);
        QVERIFY(a.instructions[0].id != b.instructions[0].id);
    }

    // Only the id is required. Rows that fail carry an empty name and list because the test stops
    // before comparing them.
    void modeFromJson_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("instructions");
        const QByteArray id = "\"id\":\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\"";
        const QString name41 = QString(41, u'n');
        QTest::newRow("only id") << "{" + id + "}" << true << QString() << QStringList{};
        // A null name or list counts as missing and gives an empty value, while a null id, further
        // down, is a failure.
        QTest::newRow("nulls") << "{" + id + ",\"name\":null,\"instructions\":null}" << true
                               << QString() << QStringList{};
        QTest::newRow("lower-case id")
            << QByteArray("{\"id\":\"6f9619ff-8b86-d011-b42d-00cf4fc964ff\"}") << true << QString()
            << QStringList{};
        // The nil UUID is accepted. QUuid also uses that value to report text it could not parse,
        // so the decoder cannot tell bad ids by isNull() alone.
        QTest::newRow("nil id") << QByteArray("{\"id\":\"00000000-0000-0000-0000-000000000000\"}")
                                << true << QString() << QStringList{};
        // The blank instruction is dropped, the other keeps its spaces, and the unknown key
        // "extra" does no harm.
        QTest::newRow("name kept untrimmed, instructions sanitised")
            << "{" + id + ",\"name\":\" a \",\"instructions\":[\" \",\" x \"],\"extra\":1}" << true
            << QStringLiteral(" a ") << QStringList{QStringLiteral(" x ")};
        QTest::newRow("name clamped to 40") << "{" + id + ",\"name\":\"" + name41.toUtf8() + "\"}"
                                            << true << name41.left(40) << QStringList{};
        // The emoji occupies units 40 and 41 and would be split by the limit, so the name ends
        // after 39.
        QTest::newRow("emoji at 40 and 41 dropped")
            << "{" + id + ",\"name\":\"" + (QString(39, u'n') + grinning).toUtf8() + "\"}" << true
            << QString(39, u'n') << QStringList{};
        // 61 units forming one character are cut to the letter and 39 marks, which makes 40,
        // instead of leaving the mode without a name.
        QTest::newRow("name of one long character cut inside it")
            << "{" + id + ",\"name\":\"" + letterWithMarks(60).toUtf8() + "\"}" << true
            << letterWithMarks(39) << QStringList{};
        QTest::newRow("no id") << QByteArray("{\"name\":\"a\"}") << false << QString()
                               << QStringList{};
        QTest::newRow("null id") << QByteArray("{\"id\":null}") << false << QString()
                                 << QStringList{};
        QTest::newRow("id not a UUID")
            << QByteArray("{\"id\":\"mode-1\"}") << false << QString() << QStringList{};
        // QUuid itself would parse this form, so the decoder has to refuse braces separately.
        QTest::newRow("id in braces")
            << QByteArray("{\"id\":\"{6F9619FF-8B86-D011-B42D-00CF4FC964FF}\"}") << false
            << QString() << QStringList{};
        QTest::newRow("id a number")
            << QByteArray("{\"id\":7}") << false << QString() << QStringList{};
        QTest::newRow("name a number")
            << "{" + id + ",\"name\":3}" << false << QString() << QStringList{};
        QTest::newRow("instructions a string")
            << "{" + id + ",\"instructions\":\"a\"}" << false << QString() << QStringList{};
        // A valid text beside the number does not help: one element of the wrong type makes the
        // whole mode fail.
        QTest::newRow("instruction a number")
            << "{" + id + ",\"instructions\":[\"a\",1]}" << false << QString() << QStringList{};
    }
    // The object is wrapped in brackets and read through decodeList, so these rows also cover the
    // path that stored data takes.
    void modeFromJson() {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(QString, name);
        QFETCH(QStringList, instructions);
        const std::optional<QList<TranslationMode>> modes =
            TranslationMode::decodeList("[" + json + "]");
        QCOMPARE(modes.has_value(), decodes);
        // A failed decode leaves the optional empty, and the accesses below would be undefined.
        if (!decodes)
            return;
        QCOMPARE(modes->size(), 1);
        QCOMPARE(modes->first().name, name);
        QCOMPARE(texts(modes->first().instructions), instructions);
    }

    // Decoding is all or nothing: one bad entry loses the good one beside it, so a caller does not
    // receive a partial list that it could save over the full one.
    void decodeList_failsWhole() {
        const QByteArray good = "{\"id\":\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\"}";
        // Both entries have the same id, yet the list decodes. Uniqueness is left to the caller;
        // SettingsStore gives the later mode a new id.
        QVERIFY(TranslationMode::decodeList("[" + good + "," + good + "]").has_value());
        QVERIFY(!TranslationMode::decodeList("[" + good + ",{}]").has_value());
        QVERIFY(!TranslationMode::decodeList(good).has_value());
        QVERIFY(!TranslationMode::decodeList("not json").has_value());
        // An empty array is a valid result with no modes, distinct from a failure. SettingsStore
        // refuses it by a rule of its own.
        QCOMPARE(TranslationMode::decodeList("[]")->size(), 0);
    }

    // A mode without instructions survives a round trip unchanged, including the spaces in its
    // name. One with instructions does not compare equal afterwards, as the second half shows.
    void modeJson_roundTrip() {
        const TranslationMode bare{QUuid::createUuid(), QStringLiteral(" Mail "), {}};
        const QJsonObject written = bare.toJson();
        // The list is written even when it is empty. QJsonObject returns its keys sorted, which
        // gives the order expected here.
        QCOMPARE(written.keys(), (QStringList{"id", "instructions", "name"}));
        QCOMPARE(written.value("id").toString(), bare.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(TranslationMode::fromJson(written), bare);

        const TranslationMode withInstructions = TranslationMode::interfaceDefault();
        const std::optional<QList<TranslationMode>> read =
            TranslationMode::decodeList(TranslationMode::encodeList({withInstructions}));
        // Checked before first() is called, because both an empty optional and an empty list would
        // make that call invalid.
        QVERIFY(read && read->size() == 1);
        const TranslationMode& back = read->first();
        QCOMPARE(back.id, withInstructions.id);
        QCOMPARE(back.name, withInstructions.name);
        QCOMPARE(texts(back.instructions), texts(withInstructions.instructions));
        // Instructions are saved as bare texts, so reading them creates new ids. Mode equality
        // includes those ids, hence the inequality below although id, name and texts agree.
        QVERIFY(back.instructions[0].id != withInstructions.instructions[0].id);
        QVERIFY(back != withInstructions);
    }

    void translationError_data() {
        using K = TranslationError::Kind;
        QTest::addColumn<TranslationError>("error");
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<QString>("description");
        // The row's name doubles as the expected caseName, so the two cannot drift apart. Messages
        // are read as UTF-8 for their accents, and taking the error by value lets a bare Kind
        // convert on the way in.
        auto row = [](const char* name, TranslationError e, const char* message) {
            QTest::newRow(name) << e << QString::fromLatin1(name) << QString::fromUtf8(message);
        };
        // The only kind in the table built with a status code. Its message does not mention the
        // 502.
        row("serverUnavailable", TranslationError::serverUnavailable(502),
            "DeepL est indisponible pour le moment");
        row("missingAPIKey", K::missingAPIKey, "Ajoutez votre clé API DeepL dans les Réglages");
        row("invalidAPIKey", K::invalidAPIKey, "Clé API DeepL refusée");
        row("quotaExceeded", K::quotaExceeded, "Quota DeepL épuisé pour ce mois");
        row("rateLimited", K::rateLimited, "DeepL est surchargé, réessayez dans un instant");
        row("textTooLong", K::textTooLong, "Le texte est trop long");
        row("badRequest", K::badRequest, "DeepL a refusé la requête");
        row("instructionsRejected", K::instructionsRejected,
            "DeepL a refusé une instruction personnalisée");
        row("noConnection", K::noConnection, "Pas de connexion Internet");
        row("timedOut", K::timedOut, "DeepL ne répond pas");
        row("unexpectedResponse", K::unexpectedResponse, "Réponse inattendue de DeepL");
    }
    void translationError() {
        QFETCH(TranslationError, error);
        QFETCH(QString, caseName);
        QFETCH(QString, description);
        QCOMPARE(error.caseName(), caseName);
        QCOMPARE(error.description(), description);
    }

    // Equality looks at the kind together with the payload that belongs to it, which can separate
    // two errors that read the same to the user.
    void equality_comparesPayloads() {
        const auto s502 = TranslationError::serverUnavailable(502);
        const auto s503 = TranslationError::serverUnavailable(503);
        QVERIFY(s502 != s503);
        QCOMPARE(s502.description(), s503.description());
        QCOMPARE(s503.statusCode(), 503);
        // A status passed with a kind that carries none is disregarded, so timedOut with 503
        // equals plain timedOut.
        QCOMPARE(TranslationError(TranslationError::Kind::timedOut, 503),
                 TranslationError(TranslationError::Kind::timedOut));

        QVERIFY(KeychainError::unexpectedStatus(-50) != KeychainError::unexpectedStatus(-25300));
        // The kinds must be compared too: looking at the number alone could confuse a status of 0
        // with an error that has no status.
        QVERIFY(KeychainError::unexpectedStatus(0) != KeychainError::invalidData());

        // Language codes are compared with their case. Bringing "DE" and "de" together is done by
        // SettingsStore against its list.
        QVERIFY(SourceLanguage::language("de") != SourceLanguage::language("DE"));
        // An empty code is still a language and does not turn into automatic, so callers have to
        // ask for automatic explicitly.
        QVERIFY(SourceLanguage::automatic() != SourceLanguage::language(QString()));
        // Equal values must have equal hashes, or lookups in QHash and QSet would miss them.
        QCOMPARE(qHash(SourceLanguage::language("de")), qHash(SourceLanguage::language("de")));
        QCOMPARE(SourceLanguage::automatic(), SourceLanguage());
    }

    // Unlike a DeepL server error, the keychain message includes its code. The negative and
    // positive rows show that the sign is kept as it is and that no plus is added.
    void keychainError_data() {
        QTest::addColumn<KeychainError>("error");
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<QString>("description");
        QTest::newRow("negative status")
            << KeychainError::unexpectedStatus(-50) << QStringLiteral("unexpectedStatus")
            << QStringLiteral("Impossible d'accéder au trousseau de clés (code -50).");
        QTest::newRow("positive status")
            << KeychainError::unexpectedStatus(7) << QStringLiteral("unexpectedStatus")
            << QStringLiteral("Impossible d'accéder au trousseau de clés (code 7).");
        QTest::newRow("invalid data")
            << KeychainError::invalidData() << QStringLiteral("invalidData")
            << QStringLiteral("La clé enregistrée dans le trousseau de clés est illisible.");
    }
    // The case name stays the same for different codes, while the description changes with them.
    void keychainError() {
        QFETCH(KeychainError, error);
        QFETCH(QString, caseName);
        QFETCH(QString, description);
        QCOMPARE(error.caseName(), caseName);
        QCOMPARE(error.description(), description);
    }
};

// Builds a separate test program without a GUI. The moc output is included below because the class
// with Q_OBJECT has no header of its own.
QTEST_GUILESS_MAIN(tst_TranslationValues)
#include "tst_TranslationValues.moc"
