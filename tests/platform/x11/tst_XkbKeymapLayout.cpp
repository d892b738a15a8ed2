/*
 * Checks what an XKB keymap compiled from layout names types at macOS key codes, and how those
 * characters end up in shortcut captions. A layout comes from compile(), gets a group where the
 * row asks for one, and is then queried directly or passed to KeyCombination, which writes a
 * displayed and a spoken form. Codes that type no printable character must give an absent value,
 * and captions then use a key name or a question mark.
 */
#include "KeyCombination.h"
#include "XkbKeymapLayout.h"

#include <QTest>

using Modifiers = KeyCombination::Modifiers;

namespace {

// The result is null when the names do not compile, so callers check it before use. The names are
// an XKB list such as "us,fr", whose entries become groups 0 and 1.
std::unique_ptr<XkbKeymapLayout> compile(const QByteArray& layouts) {
    return XkbKeymapLayout::fromNames(layouts.constData());
}

} // namespace

class tst_XkbKeymapLayout : public QObject {
    Q_OBJECT

private slots:
    void usLayoutTypesTheAnsiPositions() {
        const auto us = compile("us");
        QVERIFY(us);
        // The characters of Apple's ANSI positions, by macOS key code.
        const QList<std::pair<quint32, QString>> ansi{
            {0, "a"},
            {1, "s"},
            {2, "d"},
            {3, "f"},
            {4, "h"},
            {5, "g"},
            {6, "z"},
            {7, "x"},
            {8, "c"},
            {9, "v"},
            {11, "b"},
            {12, "q"},
            {13, "w"},
            {14, "e"},
            {15, "r"},
            {16, "y"},
            {17, "t"},
            {18, "1"},
            {19, "2"},
            {20, "3"},
            {21, "4"},
            {22, "6"},
            {23, "5"},
            {24, "="},
            {25, "9"},
            {26, "7"},
            {27, "-"},
            {28, "8"},
            {29, "0"},
            {30, "]"},
            {31, "o"},
            {32, "u"},
            {33, "["},
            {34, "i"},
            {35, "p"},
            {37, "l"},
            {38, "j"},
            {39, "'"},
            {40, "k"},
            {41, ";"},
            {42, "\\"},
            {43, ","},
            {44, "/"},
            {45, "n"},
            {46, "m"},
            {47, "."},
            {50, "`"},
            // Keypad, whatever the NumLock state
            {82, "0"},
            {83, "1"},
            {84, "2"},
            {85, "3"},
            {86, "4"},
            {87, "5"},
            {88, "6"},
            {89, "7"},
            {91, "8"},
            {92, "9"},
            {65, "."},
            {67, "*"},
            {69, "+"},
            {78, "-"},
            {75, "/"},
            {81, "="},
        };
        // QCOMPARE returns from the test at the first mismatch, so later positions go unchecked
        // after a failure.
        for (const auto& [keyCode, expected] : ansi)
            QCOMPARE(us->character(keyCode), std::optional(expected));
    }

    // The expected column tells a null string from text: QString() stands for std::nullopt, not
    // for an empty character.
    void characters_data() {
        QTest::addColumn<QByteArray>("layouts");
        QTest::addColumn<quint32>("group");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<QString>("expected"); // null: absent

        // Return, Tab, Space, Escape and Backspace do produce characters in XKB, yet they must be
        // absent here so that captions name these keys instead.
        QTest::newRow("us return") << QByteArray("us") << 0u << 36u << QString();
        QTest::newRow("us tab") << QByteArray("us") << 0u << 48u << QString();
        QTest::newRow("us space") << QByteArray("us") << 0u << 49u << QString();
        QTest::newRow("us escape") << QByteArray("us") << 0u << 53u << QString();
        QTest::newRow("us backspace") << QByteArray("us") << 0u << 51u << QString();
        QTest::newRow("us keypad enter") << QByteArray("us") << 0u << 76u << QString();
        QTest::newRow("us F1") << QByteArray("us") << 0u << 122u << QString();
        QTest::newRow("us left arrow") << QByteArray("us") << 0u << 123u << QString();
        QTest::newRow("us key without position") << QByteArray("us") << 0u << 0x37u << QString();
        // 0x10011 is 0x10000 + 17. Cut to 16 bits it would become 17, the T position, and wrongly
        // give "t".
        QTest::newRow("us beyond 16 bits") << QByteArray("us") << 0u << 0x10011u << QString();
        // Code 10 is the extra key of ISO keyboards, left out of the ANSI table above; the us
        // layout still types "<" there.
        QTest::newRow("us ISO key") << QByteArray("us") << 0u << 10u << u"<"_qs;

        QTest::newRow("fr A position") << QByteArray("fr") << 0u << 0u << u"q"_qs;
        QTest::newRow("fr Q position") << QByteArray("fr") << 0u << 12u << u"a"_qs;
        QTest::newRow("fr W position") << QByteArray("fr") << 0u << 13u << u"z"_qs;
        QTest::newRow("fr M position") << QByteArray("fr") << 0u << 46u << u","_qs;
        QTest::newRow("fr semicolon position") << QByteArray("fr") << 0u << 41u << u"m"_qs;
        // French digit keys give their unshifted character, so the position of 1 reads "&" and not
        // "1".
        QTest::newRow("fr digit 1") << QByteArray("fr") << 0u << 18u << u"&"_qs;
        QTest::newRow("fr digit 2") << QByteArray("fr") << 0u << 19u << u"é"_qs;
        // A dead key has no character of its own until it is combined; the layout reports the
        // spacing accent, so the caption has something to show.
        QTest::newRow("fr dead circumflex") << QByteArray("fr") << 0u << 33u << u"^"_qs;
        QTest::newRow("fr T position") << QByteArray("fr") << 0u << 17u << u"t"_qs;

        QTest::newRow("de Y position") << QByteArray("de") << 0u << 16u << u"z"_qs;
        QTest::newRow("de Z position") << QByteArray("de") << 0u << 6u << u"y"_qs;
        QTest::newRow("de semicolon position") << QByteArray("de") << 0u << 41u << u"ö"_qs;
        QTest::newRow("de quote position") << QByteArray("de") << 0u << 39u << u"ä"_qs;
        QTest::newRow("de minus position") << QByteArray("de") << 0u << 27u << u"ß"_qs;
        QTest::newRow("de dead acute") << QByteArray("de") << 0u << 24u << u"´"_qs;
        QTest::newRow("de dead circumflex") << QByteArray("de") << 0u << 50u << u"^"_qs;

        QTest::newRow("us,fr first group") << QByteArray("us,fr") << 0u << 0u << u"a"_qs;
        QTest::newRow("us,fr second group") << QByteArray("us,fr") << 1u << 0u << u"q"_qs;
        // With two groups, group 2 wraps to 2 mod 2 = 0, so the A position gives "a" from us
        // again.
        QTest::newRow("us,fr group beyond wraps") << QByteArray("us,fr") << 2u << 0u << u"a"_qs;
    }

    void characters() {
        QFETCH(QByteArray, layouts);
        QFETCH(quint32, group);
        QFETCH(quint32, keyCode);
        QFETCH(QString, expected);

        const auto layout = compile(layouts);
        QVERIFY(layout);
        // The group is set before the lookup because character() answers for the current group.
        layout->setGroup(group);
        const std::optional<QString> character = layout->character(keyCode);
        if (expected.isNull())
            QCOMPARE(character, std::nullopt);
        else
            QCOMPARE(character, std::optional(expected));
    }

    // The raw column is a sum of modifier bits: 1 is command and reads Ctrl, 2 is option and reads
    // Alt, 4 is control and reads Super, 8 is shift and reads Maj.
    void captions_data() {
        QTest::addColumn<QByteArray>("layouts");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("spoken");

        QTest::newRow("default on us")
            << QByteArray("us") << 17u << qint64(2) << u"Alt+T"_qs << u"Alt T"_qs;
        QTest::newRow("default on fr")
            << QByteArray("fr") << 17u << qint64(2) << u"Alt+T"_qs << u"Alt T"_qs;
        // Code 12 is Q on an ANSI keyboard, but the caption follows the layout: fr types "a"
        // there, shown in upper case as A. Only the spoken form writes Contrôle in full.
        QTest::newRow("fr Q position with command")
            << QByteArray("fr") << 12u << qint64(1) << u"Ctrl+A"_qs << u"Contrôle A"_qs;
        // Upper-casing has to cope with letters outside ASCII: "é" becomes "É".
        QTest::newRow("fr accented digit with shift")
            << QByteArray("fr") << 19u << qint64(8) << u"Maj+É"_qs << u"Maj É"_qs;
        QTest::newRow("de Z position")
            << QByteArray("de") << 6u << qint64(2) << u"Alt+Y"_qs << u"Alt Y"_qs;
        QTest::newRow("de umlaut")
            << QByteArray("de") << 41u << qint64(4) << u"Super+Ö"_qs << u"Super Ö"_qs;
        QTest::newRow("space is named, not typed")
            << QByteArray("de") << 49u << qint64(2) << u"Alt+Espace"_qs << u"Alt Espace"_qs;
        // 12 is 4 + 8, control with shift. Maj comes before Super whatever the order of the bits,
        // and F5 gets its name although the layout has no character for it.
        QTest::newRow("F5 with control and shift")
            << QByteArray("us") << 96u << qint64(12) << u"Maj+Super+F5"_qs << u"Maj Super F5"_qs;
        // Code 0x37 has neither a character nor a name, so a question mark takes its place and the
        // modifiers remain readable.
        QTest::newRow("key the layout cannot name")
            << QByteArray("us") << 0x37u << qint64(2) << u"Alt+?"_qs << u"Alt ?"_qs;
    }

    void captions() {
        QFETCH(QByteArray, layouts);
        QFETCH(quint32, keyCode);
        QFETCH(qint64, raw);
        QFETCH(QString, display);
        QFETCH(QString, spoken);

        const auto layout = compile(layouts);
        QVERIFY(layout);
        const KeyCombination combination{keyCode, Modifiers(raw)};
        QCOMPARE(combination.displayString(*layout), display);
        QCOMPARE(combination.spokenDescription(*layout), spoken);
    }

    void unknownLayoutDoesNotCompile() { QVERIFY(!compile("no-such-layout")); }
};

// Keymaps are compiled from names, not read from a server, so no GUI application or display is
// needed.
QTEST_GUILESS_MAIN(tst_XkbKeymapLayout)
#include "tst_XkbKeymapLayout.moc"
