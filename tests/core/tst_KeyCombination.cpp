/*
 * Checks the modifier bit set, the captions and spoken text of a shortcut, the tables of special
 * and function keys, and the JSON form of a combination. Most tests come in pairs: a function
 * ending in _data fills a table, and Qt Test runs its partner once per row, with QFETCH reading
 * the columns by name. Captions depend on a keyboard layout, so a fake layout supplies the typed
 * character. One rule runs through the tests: raw bits without a name survive storage, arithmetic
 * and comparison, yet never show in names or captions.
 */
#include "FakeKeyboardLayout.h"
#include "KeyCombination.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <limits>

using Modifiers = KeyCombination::Modifiers;

// Each private slot is a test, found by name through the meta-object system, so a _data function
// must keep the exact name of its partner or the rows are not used.
class tst_KeyCombination : public QObject {
    Q_OBJECT

private slots:
    // The bits are command 1, option 2, control 4 and shift 8. The key names are those of another
    // platform's keyboard: command reads Ctrl, while control reads Super.
    void modifierEncodings_data() {
        // A row must stream exactly the column types, in column order, which is why each number is
        // wrapped in qint64(...) instead of being left an int.
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QStringList>("keyNames");
        QTest::addColumn<QStringList>("spoken");
        QTest::addColumn<bool>("empty");

        const QStringList none;
        QTest::newRow("none") << qint64(0) << none << none << true;
        QTest::newRow("command is Ctrl")
            << qint64(1) << QStringList{"Ctrl"} << QStringList{"Contrôle"} << false;
        QTest::newRow("option is Alt")
            << qint64(2) << QStringList{"Alt"} << QStringList{"Alt"} << false;
        QTest::newRow("control is Super")
            << qint64(4) << QStringList{"Super"} << QStringList{"Super"} << false;
        QTest::newRow("shift is Maj")
            << qint64(8) << QStringList{"Maj"} << QStringList{"Maj"} << false;
        QTest::newRow("command and option")
            << qint64(3) << QStringList{"Ctrl", "Alt"} << QStringList{"Contrôle", "Alt"} << false;
        // 12 is 4 + 8. Shift is named before control although its bit is higher, so names cannot
        // be produced by walking the bits upwards.
        QTest::newRow("control and shift")
            << qint64(12) << QStringList{"Maj", "Super"} << QStringList{"Maj", "Super"} << false;
        QTest::newRow("all four") << qint64(15) << QStringList{"Ctrl", "Alt", "Maj", "Super"}
                                  << QStringList{"Contrôle", "Alt", "Maj", "Super"} << false;
        // 18 is 16 + 2: the 2 gives Alt and the 16 adds no name, but the raw value must still read
        // back as 18.
        QTest::newRow("option with an unknown bit")
            << qint64(18) << QStringList{"Alt"} << QStringList{"Alt"} << false;
        // Emptiness means that no known modifier is set, not that the raw value is zero. The cast
        // before the shift matters, because shifting a plain int by 40 places is undefined.
        QTest::newRow("unknown bits only")
            << qint64(16 | 1024 | (qint64(1) << 40)) << none << none << true;
        // -1 sets all 64 bits, the sign bit included, so this also checks that a negative raw
        // value is accepted and kept.
        QTest::newRow("every bit") << qint64(-1) << QStringList{"Ctrl", "Alt", "Maj", "Super"}
                                   << QStringList{"Contrôle", "Alt", "Maj", "Super"} << false;
    }

    void modifierEncodings() {
        QFETCH(qint64, raw);
        QFETCH(QStringList, keyNames);
        QFETCH(QStringList, spoken);
        QFETCH(bool, empty);
        const Modifiers modifiers(raw);
        // The raw value must come back untouched, even for rows whose unknown bits the names leave
        // out.
        QCOMPARE(modifiers.rawValue(), raw);
        QCOMPARE(modifiers.keyNames(), keyNames);
        QCOMPARE(modifiers.spokenNames(), spoken);
        QCOMPARE(modifiers.isEmpty(), empty);
    }

    // Modifiers are added in an order that differs from the expected one, so a list that merely
    // recorded insertion would fail.
    void modifierNamesFollowFixedOrder() {
        Modifiers modifiers;
        modifiers |= Modifiers::control;
        modifiers |= Modifiers::shift;
        modifiers |= Modifiers::option;
        modifiers |= Modifiers::command;
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping and
        // would split the macro argument at the commas in the list.
        QCOMPARE(modifiers.keyNames(), (QStringList{"Ctrl", "Alt", "Maj", "Super"}));
        QCOMPARE(modifiers.rawValue(), 15);
    }

    // Starts from 18, which is option plus one unknown bit, to show that set arithmetic does not
    // mask off what it cannot name.
    void setOperationsWorkOnRawBits() {
        const Modifiers withExtra(2 | 16);
        QVERIFY(withExtra.contains(Modifiers::option));
        // Containing a combination means containing each of its bits: 18 has the 2 but not the 8,
        // so the test for 10 fails.
        QVERIFY(!withExtra.contains(Modifiers::option | Modifiers::shift));
        // 18 minus 2 leaves 16. The result counts as empty while its raw value is not zero, so
        // isEmpty() cannot replace a comparison of raw values.
        QCOMPARE((withExtra - Modifiers::option).rawValue(), 16);
        QVERIFY((withExtra - Modifiers::option).isEmpty());
        QCOMPARE((withExtra & Modifiers::option), Modifiers::option);
        QVERIFY(withExtra != Modifiers::option);
    }

    // Each row gives a key code, raw modifiers and what the layout types, then the three texts
    // expected: separate caps, the caps joined with "+", and a spoken form joined with spaces.
    void captions_data() {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("layoutCharacter"); // null: the layout gives nothing
        QTest::addColumn<QStringList>("caps");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("spoken");

        using Caps = QStringList;
        QTest::newRow("default on a QWERTY layout")
            << 17u << qint64(2) << u"t"_qs << Caps{"Alt", "T"} << u"Alt+T"_qs << u"Alt T"_qs;
        QTest::newRow("another letter in the T position")
            << 17u << qint64(2) << u"z"_qs << Caps{"Alt", "Z"} << u"Alt+Z"_qs << u"Alt Z"_qs;
        QTest::newRow("accented letter")
            << 19u << qint64(8) << u"é"_qs << Caps{"Maj", "É"} << u"Maj+É"_qs << u"Maj É"_qs;
        // Upper-casing may lengthen the text: "ß" becomes "SS", so a key cap is not limited to one
        // character and per-character upper-casing would not do.
        QTest::newRow("full upper-case mapping")
            << 27u << qint64(2) << u"ß"_qs << Caps{"Alt", "SS"} << u"Alt+SS"_qs << u"Alt SS"_qs;
        QTest::newRow("all four, added in any order")
            << 17u << qint64(8 | 4 | 2 | 1) << u"t"_qs << Caps{"Ctrl", "Alt", "Maj", "Super", "T"}
            << u"Ctrl+Alt+Maj+Super+T"_qs << u"Contrôle Alt Maj Super T"_qs;
        // Space uses the word "Espace" as its cap, since the character itself would be invisible.
        // The layout has no entry here, so the name comes from the special-key table.
        QTest::newRow("space with Super")
            << 49u << qint64(4) << QString() << Caps{"Super", "Espace"} << u"Super+Espace"_qs
            << u"Super Espace"_qs;
        QTest::newRow("escape alone")
            << 53u << qint64(0) << QString() << Caps{"⎋"} << u"⎋"_qs << u"Échap"_qs;
        // For special keys the two texts part: the cap shows the symbol "↩", while the spoken form
        // uses the word "Retour". Likewise Ctrl is spoken as "Contrôle".
        QTest::newRow("return with command") << 36u << qint64(1) << QString() << Caps{"Ctrl", "↩"}
                                             << u"Ctrl+↩"_qs << u"Contrôle Retour"_qs;
        QTest::newRow("arrow with control and option")
            << 123u << qint64(6) << QString() << Caps{"Alt", "Super", "←"} << u"Alt+Super+←"_qs
            << u"Alt Super Flèche gauche"_qs;
        QTest::newRow("F5 alone") << 96u << qint64(0) << QString() << Caps{"F5"} << u"F5"_qs
                                  << u"F5"_qs;
        QTest::newRow("F5 with command and shift")
            << 96u << qint64(9) << QString() << Caps{"Ctrl", "Maj", "F5"} << u"Ctrl+Maj+F5"_qs
            << u"Contrôle Maj F5"_qs;
        QTest::newRow("F20 with control") << 90u << qint64(4) << QString() << Caps{"Super", "F20"}
                                          << u"Super+F20"_qs << u"Super F20"_qs;
        // The keypad has no name of its own: its caption is what the layout types.
        QTest::newRow("keypad plus with command")
            << 69u << qint64(1) << u"+"_qs << Caps{"Ctrl", "+"} << u"Ctrl++"_qs << u"Contrôle +"_qs;
        QTest::newRow("keypad digit with option")
            << 83u << qint64(2) << u"1"_qs << Caps{"Alt", "1"} << u"Alt+1"_qs << u"Alt 1"_qs;
        // The layout is made to answer "x" for the return key, which proves that the special-key
        // table is consulted first.
        QTest::newRow("special key beats the layout")
            << 36u << qint64(0) << u"x"_qs << Caps{"↩"} << u"↩"_qs << u"Retour"_qs;
        // When no usable character is found the cap is "?", so a combination still has a visible
        // key. White space and control characters, in the next two rows, are treated like no
        // answer.
        QTest::newRow("layout gives nothing")
            << 10u << qint64(2) << QString() << Caps{"Alt", "?"} << u"Alt+?"_qs << u"Alt ?"_qs;
        QTest::newRow("layout gives white space")
            << 10u << qint64(2) << u" \t"_qs << Caps{"Alt", "?"} << u"Alt+?"_qs << u"Alt ?"_qs;
        QTest::newRow("layout gives a control character")
            << 10u << qint64(0) << u"\r"_qs << Caps{"?"} << u"?"_qs << u"?"_qs;
        QTest::newRow("unknown bits do not show")
            << 17u << qint64(18) << u"t"_qs << Caps{"Alt", "T"} << u"Alt+T"_qs << u"Alt T"_qs;
    }

    void captions() {
        QFETCH(quint32, keyCode);
        QFETCH(qint64, raw);
        QFETCH(QString, layoutCharacter);
        QFETCH(QStringList, caps);
        QFETCH(QString, display);
        QFETCH(QString, spoken);

        FakeKeyboardLayout layout;
        // A null string leaves the fake without an entry for this key, which differs from
        // registering an entry that holds unusable text such as " \t".
        if (!layoutCharacter.isNull())
            layout.setCharacter(keyCode, layoutCharacter);
        const KeyCombination combination{keyCode, Modifiers(raw)};
        QCOMPARE(combination.keyCaps(layout), caps);
        QCOMPARE(combination.displayString(layout), display);
        QCOMPARE(combination.spokenDescription(layout), spoken);
    }

    void functionKeys() {
        // Position gives the number: codes[0] is 122 for F1 and codes[19] is 90 for F20. The codes
        // follow no numeric order, so entries must not be sorted.
        const quint32 codes[] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                 103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
        for (int index = 0; index < 20; ++index) {
            const QString name = QStringLiteral("F%1").arg(index + 1);
            // The name is passed as the failure message, because a bare loop would not tell which
            // key failed.
            QVERIFY2(KeyCombination::isFunctionKey(codes[index]), qPrintable(name));
            // Function keys also count as special keys, with one text for both symbol and spoken
            // name.
            QCOMPARE(KeyCombination::specialKey(codes[index]),
                     std::optional(KeyCombination::SpecialKey{name, name}));
        }
        // Being special is not enough to be a function key, and values near the table or past 16
        // bits, such as 0x10000, must be refused too.
        for (quint32 other : {0u, 17u, 50u, 63u, 110u, 127u, 0x10000u})
            QVERIFY(!KeyCombination::isFunctionKey(other));
    }

    // Similar keys stay distinct: return (36) and enter (76) differ in symbol and name, as do
    // delete (51) and forward delete (117).
    void specialKeys_data() {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("name");

        QTest::newRow("return") << 36u << u"↩"_qs << u"Retour"_qs;
        QTest::newRow("tab") << 48u << u"⇥"_qs << u"Tabulation"_qs;
        QTest::newRow("space") << 49u << u"Espace"_qs << u"Espace"_qs;
        QTest::newRow("delete") << 51u << u"⌫"_qs << u"Effacement arrière"_qs;
        QTest::newRow("escape") << 53u << u"⎋"_qs << u"Échap"_qs;
        QTest::newRow("enter") << 76u << u"⌤"_qs << u"Entrée"_qs;
        QTest::newRow("home") << 115u << u"↖"_qs << u"Début"_qs;
        QTest::newRow("page up") << 116u << u"⇞"_qs << u"Page précédente"_qs;
        QTest::newRow("forward delete") << 117u << u"⌦"_qs << u"Suppression"_qs;
        QTest::newRow("end") << 119u << u"↘"_qs << u"Fin"_qs;
        QTest::newRow("page down") << 121u << u"⇟"_qs << u"Page suivante"_qs;
        QTest::newRow("left") << 123u << u"←"_qs << u"Flèche gauche"_qs;
        QTest::newRow("right") << 124u << u"→"_qs << u"Flèche droite"_qs;
        QTest::newRow("down") << 125u << u"↓"_qs << u"Flèche bas"_qs;
        QTest::newRow("up") << 126u << u"↑"_qs << u"Flèche haut"_qs;
    }

    void specialKeys() {
        QFETCH(quint32, keyCode);
        QFETCH(QString, symbol);
        QFETCH(QString, name);
        const auto special = KeyCombination::specialKey(keyCode);
        // Must come before the dereferences: QVERIFY leaves the test when the optional is empty.
        QVERIFY(special);
        QCOMPARE(special->symbol, symbol);
        QCOMPARE(special->spokenName, name);
    }

    void ordinaryKeysAreNotSpecial() {
        // Several codes sit right beside special ones: 35 before return at 36, 50 and 52 on either
        // side of delete at 51, and 114 before home at 115. The last is the largest value a key
        // code can hold.
        for (quint32 code : {0u, 17u, 35u, 50u, 52u, 114u, 0xFFFFFFFFu})
            QVERIFY(!KeyCombination::specialKey(code));
    }

    void defaultShortcut() {
        const KeyCombination shortcut = KeyCombination::defaultShortcut();
        QCOMPARE(shortcut.keyCode, 17u);
        QCOMPARE(shortcut.modifiers, Modifiers::option);
        // Parsed objects are compared rather than bytes, so key order and spacing may change, but
        // an additional key would fail.
        QCOMPARE(QJsonDocument::fromJson(shortcut.toJson()).object(),
                 (QJsonObject{{"keyCode", 17}, {"modifiers", 2}}));
    }

    // Goes to the limits of both fields. A double cannot hold the largest qint64 exactly (it
    // rounds up to 2^63), so the raw value must pass through JSON as an integer.
    void jsonRoundTrip_data() {
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<qint64>("raw");

        QTest::newRow("default") << 17u << qint64(2);
        QTest::newRow("unknown bit kept") << 17u << qint64(18);
        QTest::newRow("largest key code") << 4294967295u << qint64(15);
        QTest::newRow("largest raw value") << 0u << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest raw value") << 96u << std::numeric_limits<qint64>::min();
        QTest::newRow("every bit") << 49u << qint64(-1);
    }

    void jsonRoundTrip() {
        QFETCH(quint32, keyCode);
        QFETCH(qint64, raw);
        const KeyCombination original{keyCode, Modifiers(raw)};
        const auto decoded = KeyCombination::fromJson(original.toJson());
        QVERIFY(decoded);
        QCOMPARE(decoded->keyCode, keyCode);
        QCOMPARE(decoded->modifiers.rawValue(), raw);
    }

    // Decoding is strict about types and ranges but lenient about key order, extra keys and number
    // spelling.
    void jsonDecoding_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<qint64>("raw");

        QTest::newRow("default") << QByteArray(R"({"keyCode":17,"modifiers":2})") << true << 17u
                                 << qint64(2);
        QTest::newRow("modifiers 18 kept unchanged")
            << QByteArray(R"({"modifiers":18,"keyCode":17})") << true << 17u << qint64(18);
        QTest::newRow("negative modifiers")
            << QByteArray(R"({"keyCode":0,"modifiers":-9223372036854775808})") << true << 0u
            << std::numeric_limits<qint64>::min();
        QTest::newRow("largest modifiers")
            << QByteArray(R"({"keyCode":0,"modifiers":9223372036854775807})") << true << 0u
            << std::numeric_limits<qint64>::max();
        QTest::newRow("largest key code") << QByteArray(R"({"keyCode":4294967295,"modifiers":0})")
                                          << true << 4294967295u << qint64(0);
        QTest::newRow("other keys ignored")
            << QByteArray(R"({"keyCode":17,"modifiers":2,"name":"x","keyCode2":null})") << true
            << 17u << qint64(2);
        // A number counts by its value, not its spelling: 17.0 and 2e0 are accepted as 17 and 2,
        // whereas 17.5 is refused below.
        QTest::newRow("integral number written with a fraction")
            << QByteArray(R"({"keyCode":17.0,"modifiers":2e0})") << true << 17u << qint64(2);

        // The zeros merely fill the last two columns, as jsonDecoding() returns before comparing
        // them for an invalid row.
        const auto invalid = [](const char* name, const char* json) {
            QTest::newRow(name) << QByteArray(json) << false << 0u << qint64(0);
        };
        invalid("modifiers missing", R"({"keyCode":17})");
        invalid("key code missing", R"({"modifiers":2})");
        invalid("key code null", R"({"keyCode":null,"modifiers":2})");
        invalid("modifiers null", R"({"keyCode":17,"modifiers":null})");
        invalid("key code -1", R"({"keyCode":-1,"modifiers":2})");
        // This is 2^32, one past the largest key code. A plain cast to 32 bits would wrap it to 0
        // and name a different key.
        invalid("key code 4294967296", R"({"keyCode":4294967296,"modifiers":2})");
        invalid("key code a string", R"({"keyCode":"17","modifiers":2})");
        invalid("key code fractional", R"({"keyCode":17.5,"modifiers":2})");
        invalid("modifiers fractional", R"({"keyCode":17,"modifiers":2.5})");
        invalid("modifiers a Boolean", R"({"keyCode":17,"modifiers":true})");
        invalid("modifiers an array", R"({"keyCode":17,"modifiers":[2]})");
        // This is 2^63, one past the largest qint64, so it must be rejected and not rounded or
        // clamped.
        invalid("modifiers beyond 64 bits", R"({"keyCode":17,"modifiers":9223372036854775808})");
        invalid("modifiers below 64 bits", R"({"keyCode":17,"modifiers":-1e19})");
        invalid("not an object", R"([17,2])");
        invalid("not JSON", "keyCode=17");
        invalid("empty", "");
    }

    void jsonDecoding() {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        const auto decoded = KeyCombination::fromJson(json);
        QCOMPARE(decoded.has_value(), valid);
        if (!valid)
            return;
        // QTEST compares with the named column of the current row, so no QFETCH is needed for
        // these two.
        QTEST(decoded->keyCode, "keyCode");
        QTEST(decoded->modifiers.rawValue(), "raw");
    }

    // 18 and 2 give the same names but remain different combinations, so equal captions do not
    // imply equality.
    void equalityUsesEveryRawBit() {
        const KeyCombination withExtra{17, Modifiers(18)};
        QVERIFY(withExtra != KeyCombination::defaultShortcut());
        QCOMPARE(withExtra.modifiers.keyNames(),
                 KeyCombination::defaultShortcut().modifiers.keyNames());
        QVERIFY(KeyCombination({17, Modifiers(2)}) == KeyCombination::defaultShortcut());
        QVERIFY(KeyCombination({16, Modifiers(2)}) != KeyCombination::defaultShortcut());

        // Hashing has to agree with equality: a separately built {17, option} must be found, and
        // the entry with the unknown bit must count as a second element.
        QSet<KeyCombination> set{KeyCombination::defaultShortcut(), withExtra};
        QCOMPARE(set.size(), 2);
        QVERIFY(set.contains(KeyCombination{17, Modifiers::option}));
        QVERIFY(!set.contains(KeyCombination{17, Modifiers::shift}));
    }
};

// Provides main() with a core application and no GUI. The .moc include must follow the class,
// since Q_OBJECT is used in a source file here.
QTEST_GUILESS_MAIN(tst_KeyCombination)
#include "tst_KeyCombination.moc"
