/*
 * Checks text offsets, the replacement of a selection, the detection of Electron folders, terminal
 * window classes and clipboard format names with plain values instead of a live desktop. Several
 * tests pair a _data method, which fills a table, with a method of the same name that Qt Test runs
 * once per row. The splice tests hand SelectionSplice callbacks that edit a local string, so a
 * failure can be ordered at a chosen step and the text left behind compared. The Electron test
 * builds its layouts in a temporary folder.
 */
#include "ElectronProbe.h"
#include "SelectionSplice.h"
#include "TextOffsets.h"
#include "X11FrontApplication.h"
#include "X11SelectionPasteboard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// WM_CLASS as the X server holds it: instance and class, separated by a NUL.
QString wmClass(const char* instance, const char* className) {
    // The NUL is joined as a QChar because fromLatin1 stops at the first NUL of a C string.
    // wmClass("main", "konsole") gives 4 + 1 + 7 = 12 characters.
    return QString::fromLatin1(instance) + QChar(0) + QString::fromLatin1(className);
}
} // namespace

class tst_PlatformText : public QObject {
    Q_OBJECT

private slots:
    void offsets_convertBetweenCharactersAndUtf16_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("utf16");
        QTest::newRow("ASCII") << "abc" << 2 << 2;
        // The emoji takes two UTF-16 units, so the two characters before "b" span 1 + 2 = 3 units.
        QTest::newRow("after a non-BMP character") << QStringLiteral("a😀b") << 2 << 3;
        QTest::newRow("two non-BMP characters") << QStringLiteral("😀😀x") << 2 << 4;
        // U+0301 is a code point of its own in one UTF-16 unit, so both offsets are 2 although the
        // reader sees a single letter.
        QTest::newRow("combining mark counts as its own character")
            << QStringLiteral("e\u0301x") << 2 << 2;
        // The text has 2 characters in 3 units: asking for 9 characters must give 3, and the way
        // back gives 2, not 9.
        QTest::newRow("beyond the end is clamped") << QStringLiteral("a😀") << 9 << 3;
    }

    void offsets_convertBetweenCharactersAndUtf16() {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(int, utf16);
        QCOMPARE(TextOffsets::utf16FromCharacters(text, characters), utf16);
        // toUcs4 has one element per code point, so the minimum applies to the expected value the
        // clamping that the first conversion did.
        QCOMPARE(TextOffsets::charactersFromUtf16(text, utf16),
                 qMin<qsizetype>(characters, text.toUcs4().size()));
    }

    // insertFailures is the number of insert calls that fail, counted from the first. With 1 the
    // new text is refused but putting the old text back works; with 2 that fails as well.
    void splice_failingHalf_leavesTheFieldAsItWas_data() {
        QTest::addColumn<bool>("deleteWorks");
        QTest::addColumn<int>("insertFailures");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("finalText");
        QTest::newRow("both work") << true << 0 << true << "Bonjour the monde";
        QTest::newRow("insert fails: original back") << true << 1 << false << "Bonjour le monde";
        QTest::newRow("delete fails: the insert taken out again")
            << false << 0 << false << "Bonjour le monde";
        QTest::newRow("both fail") << false << 1 << false << "Bonjour le monde";
        // Here "le" is lost for good, which leaves the spaces on both sides of it. The row demands
        // that the loss is reported as false.
        QTest::newRow("insert and putting back fail: still a failure")
            << true << 2 << false << "Bonjour  monde";
    }

    void splice_failingHalf_leavesTheFieldAsItWas() {
        QFETCH(bool, deleteWorks);
        QFETCH(int, insertFailures);
        QFETCH(bool, expected);
        QFETCH(QString, finalText);
        QString field = QStringLiteral("Bonjour le monde");
        int failuresLeft = insertFailures;
        // This removal works even in rows where deleteWorks is false, since that flag acts on the
        // combined callback alone. Taking a stray insert out again can therefore succeed.
        const auto remove = [&](int start, int end) {
            field.remove(start, end - start);
            return true;
        };
        const auto insert = [&](int position, const QString& text) {
            if (failuresLeft > 0) {
                --failuresLeft;
                return false;
            }
            field.insert(position, text);
            return true;
        };
        const SelectionSplice splice{
            [&](int start, int end) {
                return std::optional<QString>(field.mid(start, end - start));
            },
            [&](int start, int end, const QString& text) {
                // The insert is tried even when the deletion did not happen. With deleteWorks
                // false the field becomes "Bonjour thele monde", and the splice has to remove
                // "the" from it.
                const bool removed = deleteWorks && remove(start, end);
                return SelectionSplice::Outcome{removed, insert(start, text)};
            },
            remove,
            insert,
            [](const QString& text) { return int(text.size()); },
        };
        // Positions 8 to 10 hold "le", the end being exclusive.
        QCOMPARE(splice.replace(8, 10, QStringLiteral("the")), expected);
        QCOMPARE(field, finalText);
    }

    // The reading, combined and removing callbacks report nothing or failure, so this passes only
    // if an empty range succeeds through the insert callback alone.
    void splice_emptySelection_onlyInserts() {
        QString field = QStringLiteral("Bonjour monde");
        const SelectionSplice splice{
            [](int, int) { return std::optional<QString>(); },
            [](int, int, const QString&) { return SelectionSplice::Outcome{}; },
            [](int, int) { return false; },
            [&](int position, const QString& text) {
                field.insert(position, text);
                return true;
            },
            [](const QString& text) { return int(text.size()); },
        };
        QVERIFY(splice.replace(8, 8, QStringLiteral("le ")));
        QCOMPARE(field, QStringLiteral("Bonjour le monde"));
    }

    void electronProbe_looksForTheApplicationArchive_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("expected");
        QTest::newRow("resources/app.asar") << "resources/app.asar" << true;
        QTest::newRow("resources/app/") << "resources/app/" << true;
        QTest::newRow("a plain program") << "lib/libfoo.so" << false;
    }

    void electronProbe_looksForTheApplicationArchive() {
        QFETCH(QString, layout);
        QFETCH(bool, expected);
        QTemporaryDir folder;
        const QString path = folder.filePath(layout);
        // A trailing slash marks a row whose last part is a folder; otherwise it is a file.
        if (layout.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
        } else {
            // QFile does not create missing folders, so the parent comes first. The file stays
            // empty: its presence has to be enough.
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(ElectronProbe::isElectronFolder(folder.path()), expected);
    }

    // Neither number belongs to a process that can be inspected, and a failed look has to count as
    // a plain no.
    void electronProbe_unreadableProcess_isNotElectron() {
        QVERIFY(!ElectronProbe::isElectron(0));
        QVERIFY(!ElectronProbe::isElectron(std::numeric_limits<qint32>::max()));
    }

    void terminalClasses_data() {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<bool>("expected");
        QTest::newRow("xterm") << wmClass("xterm", "xterm") << true;
        QTest::newRow("GNOME Terminal")
            << wmClass("gnome-terminal-server", "gnome-terminal-server") << true;
        // The instance "main" says nothing about a terminal, so the class half must be enough for
        // a match.
        QTest::newRow("Konsole, class only") << wmClass("main", "konsole") << true;
        QTest::newRow("a text editor") << wmClass("mousepad", "mousepad") << false;
        QTest::newRow("no class") << QString() << false;
    }

    void terminalClasses() {
        QFETCH(QString, windowClass);
        QFETCH(bool, expected);
        QCOMPARE(X11FrontApplication::isTerminalClass(windowClass), expected);
    }

    // The first list holds X selection protocol targets and Qt's own image format, which are not
    // content to save. Passing the format as the message makes a failure inside the loop name it.
    void pseudoFormats_areLeftOutOfSnapshots() {
        for (const char* format :
             {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "application/x-qt-image"})
            QVERIFY2(X11SelectionPasteboard::isPseudoFormat(QString::fromLatin1(format)), format);
        for (const char* format : {"text/plain", "image/png", "application/x-vernel-test"})
            QVERIFY2(!X11SelectionPasteboard::isPseudoFormat(QString::fromLatin1(format)), format);
    }
};

QTEST_GUILESS_MAIN(tst_PlatformText)
#include "tst_PlatformText.moc"
