/*
 * Checks platform text helpers on plain values: character and UTF-16 offset conversion, the
 * replacement of a selection, detection of Electron programs, terminal window classes and
 * clipboard format names. Most cases are data-driven: a slot ending in _data fills a table, and Qt
 * Test runs the slot of the same name once per row. SelectionSplice gets its access to the text
 * through callbacks, so its cases act on a local QString in place of a real application. That lets
 * a row refuse, delay or queue each half of a write and then compare both the reported result and
 * the text left behind.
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

using Result = SelectionSplice::Result;

// Qt Test stores column values as QVariant, so the type must be declared a metatype before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(SelectionSplice::Result)

namespace {
// WM_CLASS as the X server holds it: instance and class, separated by a NUL.
QString wmClass(const char* instance, const char* className) {
    // The parts are joined around an explicit QChar(0) because fromLatin1 on a C string stops at
    // the first NUL. wmClass("main", "konsole") gives 12 characters: 4, the NUL and 7.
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
        // The emoji is one character but a surrogate pair in UTF-16, so the offset after "a😀" is 2
        // characters and 1 + 2 = 3 units.
        QTest::newRow("after a non-BMP character") << QStringLiteral("a😀b") << 2 << 3;
        QTest::newRow("two non-BMP characters") << QStringLiteral("😀😀x") << 2 << 4;
        QTest::newRow("combining mark counts as its own character")
            << QStringLiteral("e\u0301x") << 2 << 2;
        // The text has 2 characters in 3 units, so asking for 9 characters must give 3, the end of
        // the text.
        QTest::newRow("beyond the end is clamped") << QStringLiteral("a😀") << 9 << 3;
    }

    void offsets_convertBetweenCharactersAndUtf16() {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(int, utf16);
        QCOMPARE(TextOffsets::utf16FromCharacters(text, characters), utf16);
        // The way back can't return more characters than the text holds, hence the minimum: in the
        // clamped row 3 units come back as 2 characters, not 9. In the other rows the minimum
        // leaves the value as it is.
        QCOMPARE(TextOffsets::charactersFromUtf16(text, utf16),
                 qMin<qsizetype>(characters, text.toUcs4().size()));
    }

    // Each request of the write: carried out or refused, answered in time or late, or carried out
    // only after the read-back (an application still busy then).
    void splice_keepsTheFieldWhole_data() {
        QTest::addColumn<QString>("removal");
        QTest::addColumn<QString>("insertion");
        QTest::addColumn<bool>("undoRefused");
        QTest::addColumn<Result>("expected");
        // "text" is the field as soon as replace() returns; "finally" is the field once the queued
        // changes have run too. They differ only in rows where a request is carried out after the
        // read-back.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("finally");
        const QString replaced = QStringLiteral("Bonjour the monde");
        const QString original = QStringLiteral("Bonjour le monde");
        QTest::newRow("both done") << "done"
                                   << "done" << false << Result::replaced << replaced << replaced;
        QTest::newRow("insert refused: original back")
            << "done"
            << "refused" << false << Result::unchanged << original << original;
        // The selection stays and the insertion lands in front of it, giving "Bonjour thele
        // monde". Removing 8 to 11 brings the original back.
        QTest::newRow("delete refused: the insert taken out again")
            << "refused"
            << "done" << false << Result::unchanged << original << original;
        QTest::newRow("both refused")
            << "refused"
            << "refused" << false << Result::unchanged << original << original;
        // With the selection gone and the undo refused as well, the field keeps its two spaces,
        // and the result must not claim that the text is unchanged.
        QTest::newRow("insert and putting back refused: left alone")
            << "done"
            << "refused" << true << Result::unknown << "Bonjour  monde"
            << "Bonjour  monde";
        QTest::newRow("insertion answered late")
            << "done"
            << "late done" << false << Result::replaced << replaced << replaced;
        QTest::newRow("deletion answered late")
            << "late done"
            << "done" << false << Result::replaced << replaced << replaced;
        QTest::newRow("both answered late")
            << "late done"
            << "late done" << false << Result::replaced << replaced << replaced;
        QTest::newRow("insertion refused late: original back")
            << "done"
            << "late refused" << false << Result::unchanged << original << original;
        QTest::newRow("deletion refused late: the insert taken out again")
            << "late refused"
            << "done" << false << Result::unchanged << original << original;
        // The removal has happened and the insertion is queued. Putting "le" back now would leave
        // both words in the field once the queued insertion ran, so the expected result is unknown
        // and the field is left to finish by itself.
        QTest::newRow("insertion still pending at the read-back: nothing undone")
            << "done"
            << "after the read-back" << false << Result::unknown << "Bonjour  monde" << replaced;
        QTest::newRow("deletion still pending at the read-back: nothing undone")
            << "after the read-back"
            << "after the read-back" << false << Result::unknown << original << replaced;
        // The field takes "THE" instead of "the", so it matches neither the wanted text nor the
        // original, and there is no known state to undo from.
        QTest::newRow("read back as neither text: nothing undone")
            << "done"
            << "late reformatted" << false << Result::unknown << "Bonjour THE monde"
            << "Bonjour THE monde";
    }

    void splice_keepsTheFieldWhole() {
        QFETCH(QString, removal);
        QFETCH(QString, insertion);
        QFETCH(bool, undoRefused);
        QFETCH(Result, expected);
        QFETCH(QString, text);
        QFETCH(QString, finally);
        using Answer = SelectionSplice::Answer;
        QString field = QStringLiteral("Bonjour le monde");
        QList<std::function<void()>> later;
        // Carries a request out as `how` says.
        const auto request = [&](const QString& how, const std::function<void()>& change) {
            if (how == QLatin1String("refused"))
                return Answer::refused;
            // A late refusal gives the same answer as a late success; only the text of the field
            // tells the two apart.
            if (how == QLatin1String("late refused"))
                return Answer::late;
            if (how == QLatin1String("after the read-back")) {
                // The queued change runs after the write callback has returned, so its positions
                // and text are captured by value. Only the field is captured by reference, and it
                // lives as long as the test function.
                later.append(change);
                return Answer::late;
            }
            change();
            return how == QLatin1String("done") ? Answer::done : Answer::late;
        };
        // Undo requests answer in time in every row: refused if the row says so, otherwise done.
        const auto undo = [&](const std::function<void()>& change) {
            return request(undoRefused ? QStringLiteral("refused") : QStringLiteral("done"),
                           change);
        };
        // The callbacks are matched by position: read, read back, write, remove, insert, then the
        // two conversions for lengths and offsets. Those two are plain here because the texts are
        // ASCII, where characters and UTF-16 units count the same.
        const SelectionSplice splice{
            [&](int start) { return std::optional<QString>(field.mid(start)); },
            [&](int start) {
                // While a change is queued the read-back gives no text, as from an application too
                // busy to answer.
                return later.isEmpty() ? std::optional<QString>(field.mid(start)) : std::nullopt;
            },
            [&](int start, int end, const QString& inserted) {
                // The removal must come before the insertion, since both use the same start.
                // Removing 8 to 10 leaves "Bonjour  monde", and inserting "the" at 8 then gives
                // "Bonjour the monde".
                const Answer removed =
                    request(removal, [&field, start, end] { field.remove(start, end - start); });
                const QString written =
                    insertion == QLatin1String("late reformatted") ? inserted.toUpper() : inserted;
                return SelectionSplice::Outcome{
                    removed,
                    request(insertion, [&field, start, written] { field.insert(start, written); })};
            },
            [&](int start, int end) {
                return undo([&field, start, end] { field.remove(start, end - start); });
            },
            [&](int position, const QString& inserted) {
                return undo([&field, position, inserted] { field.insert(position, inserted); });
            },
            [](const QString& inserted) { return int(inserted.size()); },
            [](const QString&, int offsets) { return qsizetype(offsets); },
        };
        // Offsets 8 to 10 cover "le"; the end is exclusive.
        QCOMPARE(splice.replace(8, 10, QStringLiteral("the")), expected);
        QCOMPARE(field, text);
        // Queued changes run in the order they were asked for, removal first, so the row with both
        // pending still ends as the replaced text.
        for (const std::function<void()>& change : std::as_const(later))
            change();
        QCOMPARE(field, finally);
    }

    // With start equal to end there is nothing to remove. Only the insert callback changes the
    // field, while the write callback does nothing and the remove callback refuses, so the
    // expected text can come about only through a plain insertion at 8.
    void splice_emptySelection_onlyInserts() {
        QString field = QStringLiteral("Bonjour monde");
        const SelectionSplice splice{
            [&](int start) { return std::optional<QString>(field.mid(start)); },
            [](int) { return std::optional<QString>(); },
            [](int, int, const QString&) { return SelectionSplice::Outcome{}; },
            [](int, int) { return SelectionSplice::Answer::refused; },
            [&](int position, const QString& text) {
                field.insert(position, text);
                return SelectionSplice::Answer::done;
            },
            [](const QString& text) { return int(text.size()); },
            [](const QString&, int offsets) { return qsizetype(offsets); },
        };
        QCOMPARE(splice.replace(8, 8, QStringLiteral("le ")), SelectionSplice::Result::replaced);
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
        // A trailing slash in the layout asks for a folder; anything else becomes an empty file,
        // made by opening it for writing after its parent folders exist. A match therefore rests
        // on names, not on content.
        if (layout.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(ElectronProbe::isElectronFolder(folder.path()), expected);
    }

    // Neither number belongs to a process that can be looked up: 0 is no ordinary process id, and
    // the other lies far above the highest id Linux gives out. The answer must be a plain no.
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
        // The instance "main" says nothing about a terminal, so this row passes only if the class
        // after the NUL is looked at too.
        QTest::newRow("Konsole, class only") << wmClass("main", "konsole") << true;
        QTest::newRow("a text editor") << wmClass("mousepad", "mousepad") << false;
        QTest::newRow("no class") << QString() << false;
    }

    void terminalClasses() {
        QFETCH(QString, windowClass);
        QFETCH(bool, expected);
        QCOMPARE(X11FrontApplication::isTerminalClass(windowClass), expected);
    }

    // The first list must be recognised as pseudo formats and the second must not. The format
    // serves as the failure message, so a failing run names the entry.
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
