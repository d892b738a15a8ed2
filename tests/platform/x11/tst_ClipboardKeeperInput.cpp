/*
 * Checks the byte format passed to the keeper, first by a round trip through encode and decode,
 * then with inputs that decode must refuse. The helpers build inputs by hand: the tag VCK1, a byte
 * for the number of selections, then for each selection a kind byte, two numbers and a target
 * count, followed by its targets. Building them without encode allows counts and sizes that
 * contradict the bytes present.
 */
#include "ClipboardKeeper.h"

#include <QTest>
#include <QtEndian>

using Kept = ClipboardKeeper::Kept;
using Selection = ClipboardKeeper::Selection;

namespace {

// Least significant byte first on any machine: 6 becomes 06 00 00 00. The length is given
// explicitly because a zero byte would otherwise end the array.
QByteArray number(quint32 value) {
    char little[4];
    qToLittleEndian(value, little);
    return QByteArray(little, 4);
}

// The start of an input with one clipboard selection that states `count` targets.
QByteArray oneSelectionWith(quint32 count) {
    return QByteArrayLiteral("VCK1\x01\x00") + number(1234) + number(0x400001) + number(count);
}

// Both sizes count bytes and precede what they measure: "STRING" with "x" takes 4 + 6 + 4 + 1 = 15
// bytes.
QByteArray target(const QByteArray& name, const QByteArray& data) {
    return number(quint32(name.size())) + name + number(quint32(data.size())) + data;
}

// Covers non-ASCII text, data with zero bytes inside and empty data. Empty data is valid, while an
// empty name is refused below.
const QList<Kept> bothSelections = {
    {Selection::clipboard,
     1234,
     0x400001,
     {{QStringLiteral("UTF8_STRING"), QByteArrayLiteral("\xc3\xa9l\xc3\xa8ve")},
      {QStringLiteral("application/x-vernel-test"), QByteArray("\x00\xff\x00", 3)},
      {QStringLiteral("text/x-empty"), QByteArray()}}},
    {Selection::primary, 0, 0, {{QStringLiteral("STRING"), QByteArrayLiteral("x")}}},
};

} // namespace

// The keeper reads what Vernel sends it, and nothing else: a stated count or size must never
// reserve memory or read beyond the bytes that actually follow.
class tst_ClipboardKeeperInput : public QObject {
    Q_OBJECT

private slots:
    void wellFormedInput_comesBackAsSent() {
        const auto decoded = ClipboardKeeper::decode(ClipboardKeeper::encode(bothSelections));
        QVERIFY(decoded);
        QVERIFY(*decoded == bothSelections);
        const auto none = ClipboardKeeper::decode(ClipboardKeeper::encode({}));
        // An empty list is a valid answer, distinct from the empty optional that means refusal.
        QVERIFY(none && none->isEmpty());
    }

    void malformedInput_isRefused_data() {
        QTest::addColumn<QByteArray>("input");
        const QByteArray valid = ClipboardKeeper::encode(bothSelections);
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("another format") << QByteArray("VCK2").append(valid.mid(4));
        QTest::newRow("huge target count") << oneSelectionWith(0xffffffff);
        // States three targets, but the 15 bytes of a single one follow.
        QTest::newRow("target count beyond the bytes that follow")
            << oneSelectionWith(3) + target("STRING", "x");
        // So near the 32-bit limit that adding 16 in 32 bits would wrap round to 0 and pass a
        // careless bounds check.
        QTest::newRow("huge name size") << oneSelectionWith(1) + number(0xfffffff0) + "STRING";
        QTest::newRow("huge data size")
            << oneSelectionWith(1) + number(6) + "STRING" + number(0x7fffffff) + "x";
        QTest::newRow("data cut short")
            << oneSelectionWith(1) + number(6) + "STRING" + number(10) + "12345";
        // Tag, selection count and kind take 6 bytes, so this stops 3 bytes into a 4-byte number.
        QTest::newRow("cut in a header") << valid.left(9);
        QTest::newRow("cut at the end") << valid.chopped(1);
        QTest::newRow("bytes left over") << valid + "x";
        // Only the count byte changes, from 2 to 3.
        QTest::newRow("three selections") << QByteArray("VCK1\x03", 5) + valid.mid(5);
        QTest::newRow("unknown selection")
            << QByteArrayLiteral("VCK1\x01\x02") + number(0) + number(0) + number(0);
        QTest::newRow("the same selection twice") << QByteArrayLiteral("VCK1\x02\x01") + number(0) +
                                                         number(0) + number(0) + "\x01" +
                                                         number(0) + number(0) + number(0);
        QTest::newRow("empty target name") << oneSelectionWith(1) + target("", "x");
    }

    void malformedInput_isRefused() {
        QFETCH(QByteArray, input);
        QVERIFY(!ClipboardKeeper::decode(input));
    }
};

QTEST_GUILESS_MAIN(tst_ClipboardKeeperInput)
#include "tst_ClipboardKeeperInput.moc"
