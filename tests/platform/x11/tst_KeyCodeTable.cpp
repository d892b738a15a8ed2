/*
 * Checks both directions of the mapping between Mac key codes and X keycodes. Chosen pairs are
 * looked up from either side, a sweep over 0 to 255 shows that no two Mac codes share an X
 * keycode, and a last test lists codes that must give no value. The tests share no state and touch
 * no window, so a main without a GUI is enough.
 */
#include "KeyCodeTable.h"

#include <QSet>
#include <QTest>

class tst_KeyCodeTable : public QObject {
    Q_OBJECT

private slots:
    void knownPositions_data() {
        QTest::addColumn<quint32>("mac");
        QTest::addColumn<quint32>("x");

        QTest::newRow("T") << 17u << 28u;
        QTest::newRow("A") << 0u << 38u;
        QTest::newRow("space") << 49u << 65u;
        QTest::newRow("escape") << 53u << 9u;
        QTest::newRow("F1") << 122u << 67u;
        QTest::newRow("F12") << 111u << 96u;
        QTest::newRow("F13") << 105u << 191u;
        QTest::newRow("F20") << 90u << 198u;
        QTest::newRow("ISO key by the left Shift") << 10u << 94u;
        QTest::newRow("grave") << 50u << 49u;
        QTest::newRow("keypad 1") << 83u << 87u;
        QTest::newRow("keypad Enter") << 76u << 104u;
        QTest::newRow("forward delete") << 117u << 119u;
        QTest::newRow("up arrow") << 126u << 111u;
    }

    void knownPositions() {
        QFETCH(quint32, mac);
        QFETCH(quint32, x);
        QCOMPARE(KeyCodeTable::xKeycode(mac), std::optional(x));
        QCOMPARE(KeyCodeTable::macKeyCode(x), std::optional(mac));
    }

    void everyEntryRoundTripsAndIsUnique() {
        QSet<quint32> xCodes;
        int entries = 0;
        for (quint32 mac = 0; mac < 256; ++mac) {
            const auto x = KeyCodeTable::xKeycode(mac);
            if (!x)
                continue;
            ++entries;
            // X11 keycodes run from 8 to 255; a smaller value here could not come from a key
            // event.
            QVERIFY2(*x >= 8 && *x < 256, qPrintable(QString::number(mac)));
            QVERIFY2(!xCodes.contains(*x), qPrintable(QString::number(*x)));
            xCodes.insert(*x);
            QCOMPARE(KeyCodeTable::macKeyCode(*x), std::optional(mac));
        }
        // 26 letters, 10 digits, 12 punctuation keys, 14 special keys, 20 function keys, keypad 17.
        QCOMPARE(entries, 26 + 10 + 12 + 14 + 20 + 17);
        // The sweep above starts from the Mac side, so an X keycode known to macKeyCode alone
        // would escape it; this loop catches that.
        for (quint32 x = 0; x < 256; ++x) {
            if (const auto mac = KeyCodeTable::macKeyCode(x))
                QCOMPARE(KeyCodeTable::xKeycode(*mac), std::optional(x));
        }
    }

    // 0x10000 + 17 has the code of T in its low 16 bits: a look-up that narrowed its argument
    // would find T instead of nothing. In the same way 300 cut to 8 bits would be 44.
    void keysWithoutPosition() {
        // Command, Shift, Caps Lock, Option, Control, Fn, volume keys.
        for (quint32 mac : {0x37u, 0x38u, 0x39u, 0x3Au, 0x3Bu, 0x3Fu, 0x48u, 0x10000u + 17})
            QVERIFY2(!KeyCodeTable::xKeycode(mac), qPrintable(QString::number(mac)));
        // Control_L, Shift_L, Alt_L, Super_L, Num Lock, out of range.
        for (quint32 x : {37u, 50u, 64u, 133u, 77u, 0u, 300u})
            QVERIFY2(!KeyCodeTable::macKeyCode(x), qPrintable(QString::number(x)));
    }
};

QTEST_GUILESS_MAIN(tst_KeyCodeTable)
#include "tst_KeyCodeTable.moc"
