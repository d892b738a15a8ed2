/*
 * Runs the selection reader and the text replacer in a live X11 session against separate
 * processes: GTK and Qt fixtures, zenity, xterm and clipboard helpers. A typical test puts a known
 * selection in a target, awaits the read, hands the Selection it got to the replacer and then asks
 * the target what it holds. Over AT-SPI, key chords and clipboard changes must stay where they
 * were; on the clipboard road, the user's contents must come back. One road, built in
 * initTestCase, serves the whole class, so tests compare counts with values taken along the way
 * instead of fixed numbers.
 */
#include "AtspiAccessibilityStatus.h"
#include "AtspiFocusedText.h"
#include "AwaitTask.h"
#include "ClipboardKeeper.h"
#include "ClipboardOwner.h"
#include "CountingKeystrokes.h"
#include "FakeAPIKeyStore.h"
#include "FakeAccessibilityTrust.h"
#include "FakeTranslationService.h"
#include "PasteboardTextTransfer.h"
#include "SystemClock.h"
#include "SystemSelectionReader.h"
#include "SystemTextReplacer.h"
#include "TargetApplication.h"
#include "TranslateSelectionCoordinator.h"
#include "X11FrontApplication.h"
#include "X11SelectionPasteboard.h"
#include "XTestKeyboard.h"
#include "XTestKeystrokeSender.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <xkbcommon/xkbcommon-keysyms.h>

using Kind = SelectionError::Kind;
using Target = TargetApplication::Kind;

// QTest::addColumn and QFETCH store their values through Qt's meta-type system, which has to know
// these types.
Q_DECLARE_METATYPE(TargetApplication::Kind)
Q_DECLARE_METATYPE(ClipboardOwner::Formats)
Q_DECLARE_METATYPE(ClipboardOwner::Delays)

namespace {

// Output of another client reading the clipboard, with the event loop running so that we can
// answer it when we own the clipboard.
QByteArray readClipboardAsAnotherClient(const QString& type) {
    // start() leaves the NotRunning state at once, so the wait below cannot end before xclip has
    // been launched. If xclip cannot be started, the state falls back to NotRunning and the result
    // is empty.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-o"), QStringLiteral("-t"), type});
    // The outcome of the wait is not looked at: after 5 s the function returns whatever has
    // arrived, and the comparison in the caller fails on the short or empty bytes.
    TargetApplication::waitFor([&] { return xclip.state() == QProcess::NotRunning; }, 5000);
    return xclip.readAllStandardOutput();
}

// Characters [start, end) of `text`, counted in code points as the fixtures count them.
QString characters(const QString& text, int start, int end) {
    // Going through UCS-4 makes one element of each surrogate pair. For "a😀 é b" and [1, 4) the
    // elements are the emoji, the space and é; indexing the QString itself would count the emoji
    // twice and stop before é.
    const QList<uint> points = text.toUcs4();
    QString result;
    for (int i = start; i < end && i < points.size(); ++i)
        result += QString::fromUcs4(reinterpret_cast<const char32_t*>(&points[i]), 1);
    return result;
}

const QString binaryType = QStringLiteral("application/x-vernel-test");
const QByteArray userText = QByteArrayLiteral("texte de l\xc3\xa9l\xc3\xa8ve");
// The length is given because the first byte is zero, where a plain C string would end. The bytes
// are no valid UTF-8 either, so a road that passed this format through text would change them.
const QByteArray userBinary("\x00\xff\x10\x80\x00", 5);

// The user's clipboard, owned by another process: a text and a binary format (`binaryFile`'s
// bytes when given).
bool ownUsersClipboard(TargetApplication& owner, const QString& binaryFile = {}) {
    const QString program = qEnvironmentVariable("VERNEL_BINARY_DIR") +
                            QStringLiteral("/tools/fixtures/clipboard_owner");
    // A command-line argument cannot hold a zero byte, so contents are passed in hex. A leading @
    // names a file instead, which keeps large contents out of the argument list.
    const QString binary = binaryFile.isEmpty() ? QString::fromLatin1(userBinary.toHex())
                                                : QLatin1Char('@') + binaryFile;
    if (!owner.startHelper(program,
                           {QStringLiteral("text/plain=") + QString::fromLatin1(userText.toHex()),
                            binaryType + QLatin1Char('=') + binary}))
        return false;
    // A started helper does not yet own the selection. Waiting until another client reads the text
    // back ensures that the test which follows saves these contents and not those of an earlier
    // owner.
    return TargetApplication::waitFor(
        [] { return readClipboardAsAnotherClient(QStringLiteral("UTF8_STRING")) == userText; });
}

// A fixture in front with "Bonjour le monde" in its entry, "le" selected.
bool startWithLeSelected(TargetApplication& app, Target target, bool withAccessibility = true) {
    // The steps run in this order and stop at the first that fails. "Bonjour " takes 8 characters,
    // so [8, 10) is "le".
    return app.startFixture(target, withAccessibility) &&
           app.setText(QStringLiteral("entry"), QStringLiteral("Bonjour le monde")) &&
           app.select(QStringLiteral("entry"), 8, 10);
}

// Another fixture brought to the front, "autre" selected in its entry.
bool bringAnotherToTheFront(TargetApplication& other) {
    // The whole text is selected, so a paste or write that went astray into this window would
    // replace "autre" and show up in the caller's comparison.
    return other.startFixture(Target::qt) &&
           other.setText(QStringLiteral("entry"), QStringLiteral("autre")) &&
           other.select(QStringLiteral("entry"), 0, 5);
}

// One row for each toolkit of the fixtures.
void addTargetRows() {
    // Called from the _data functions; the test that goes with each has to fetch the column under
    // the name "target".
    QTest::addColumn<Target>("target");
    QTest::newRow("GTK") << Target::gtk;
    QTest::newRow("Qt") << Target::qt;
}

} // namespace

// The members below are declared in the order in which they build on each other. Destruction runs
// backwards, so the reader and the replacer go before the transfer, the focus finder and the
// keystroke sender they were given. Keep that order when adding one.
class tst_SelectionRoadSession : public QObject {
    Q_OBJECT

    AtspiAccessibilityStatus m_status;
    // Held by pointer so that initTestCase can create it after accessibility has been requested,
    // not while the test object itself is being constructed.
    std::unique_ptr<AtspiFocusedText> m_focus;
    X11FrontApplication m_front;
    std::unique_ptr<XTestKeystrokeSender> m_realKeys;
    // Wraps the real sender, so chords still reach the target while being counted. The count runs
    // on from test to test, hence the local `chords` copies that tests take before the step they
    // watch.
    std::unique_ptr<CountingKeystrokes> m_keys;
    // Its changeCount() serves as the witness that a direct read or write left the clipboard
    // alone: tests note it beforehand and expect the same number afterwards.
    std::unique_ptr<X11SelectionPasteboard> m_clipboard;
    // The PRIMARY selection, which holds what is selected without any copy; the terminal test
    // reads its text from here.
    std::unique_ptr<X11SelectionPasteboard> m_primary;
    std::unique_ptr<PasteboardTextTransfer> m_transfer;
    std::unique_ptr<SystemSelectionReader> m_reader;
    std::unique_ptr<SystemTextReplacer> m_replacer;

private slots:
    // Runs once before the tests. A failed QVERIFY here makes QTest skip them all, so they may use
    // the pointers without checking them.
    void initTestCase() {
        // VERNEL_BINARY_DIR has to be set by whoever runs the test. Unset, it reads as an empty
        // string, and this path and those of the fixture helpers would start at the root
        // directory.
        ClipboardKeeper::setProgram(qEnvironmentVariable("VERNEL_BINARY_DIR") +
                                    QStringLiteral("/src/vernel-clipboard-keeper"));
        QVERIFY(m_status.requestTrust());
        m_focus = std::make_unique<AtspiFocusedText>();
        m_realKeys = std::make_unique<XTestKeystrokeSender>(SystemClock::shared());
        m_keys = std::make_unique<CountingKeystrokes>(*m_realKeys);
        m_clipboard = std::make_unique<X11SelectionPasteboard>(QClipboard::Clipboard);
        m_primary = std::make_unique<X11SelectionPasteboard>(QClipboard::Selection);
        m_transfer = std::make_unique<PasteboardTextTransfer>(*m_clipboard, *m_primary, *m_keys,
                                                              SystemClock::shared());
        m_reader = std::make_unique<SystemSelectionReader>(m_front, *m_focus, *m_transfer);
        m_replacer = std::make_unique<SystemTextReplacer>(m_front, *m_focus, *m_transfer);
    }

    // `start` and `end` are offsets in code points from the beginning of the field, with `end`
    // exclusive, for both toolkits. The same numbers therefore serve a GTK and a Qt row even where
    // the toolkits count differently.
    void accessibleFields_readAndReplacedDirectly_data() {
        QTest::addColumn<Target>("target");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("after");

        // Registers the five cases below once for each toolkit, which gives ten rows.
        for (const auto& [target, name] :
             {std::pair{Target::gtk, "GTK"}, std::pair{Target::qt, "Qt"}}) {
            QTest::addRow("%s entry", name) << target << "entry"
                                            << "Bonjour le monde" << 8 << 10 << "the"
                                            << "Bonjour the monde";
            // The newline counts as a character: "première ligne\n" takes 15, so the 7 letters of
            // "seconde" are [15, 22).
            QTest::addRow("%s text view, second line", name)
                << target << "view"
                << "première ligne\nseconde ligne" << 15 << 22 << "second"
                << "première ligne\nsecond ligne";
            // Here the characters outside the BMP are in the selection and in the replacement. [1,
            // 4) covers the emoji, the space and é, which are four UTF-16 units but three code
            // points; a mistaken length would eat the space before "b" or leave é behind.
            QTest::addRow("%s entry, non-BMP text", name)
                << target << "entry" << QStringLiteral("a😀 é b") << 1 << 4 << QStringLiteral("𝒳ö")
                << QStringLiteral("a𝒳ö b");
            // Qt counts offsets in UTF-16 units, GTK in characters: a character outside the BMP
            // before the selection moves it by one in one count and not in the other.
            QTest::addRow("%s entry, non-BMP before the selection", name)
                << target << "entry" << QStringLiteral("😀 hello world") << 8 << 13 << "Welt"
                << QStringLiteral("😀 hello Welt");
            // Both characters before the newline take two UTF-16 units, so "seconde" is [9, 16) in
            // code points and [11, 18) in UTF-16 units: an error in conversion would show as a
            // shift of two.
            QTest::addRow("%s text view, non-BMP on the line before", name)
                << target << "view" << QStringLiteral("ligne 😀𝒳\nseconde ligne") << 9 << 16
                << QStringLiteral("😀second") << QStringLiteral("ligne 😀𝒳\n😀second ligne");
        }
    }

    void accessibleFields_readAndReplacedDirectly() {
        QFETCH(Target, target);
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, replacement);
        QFETCH(QString, after);
        TargetApplication app;
        QVERIFY(app.startFixture(target));
        QVERIFY(app.setText(field, before));
        QVERIFY(app.select(field, start, end));
        // Taken after the fixture has been set up and before the read, so that the comparisons at
        // the end cover the read and the write together.
        const quint64 clipboardChanges = m_clipboard->changeCount();
        const int chords = m_keys->chords;

        const auto read = awaitTask(m_reader->read());
        QVERIFY(read.hasValue());
        QVERIFY(read->source.isAccessibility());
        // The selection carries the process it was read from, so it must name the fixture and not
        // this test or another window.
        QCOMPARE(read->processIdentifier, qint32(app.processId()));
        QCOMPARE(read->text, characters(before, start, end));

        QVERIFY(awaitTask(m_replacer->replace(*read, replacement)).hasValue());
        QCOMPARE(app.text(field), after);
        // The right text alone would not tell the two roads apart, as a paste gives it too.
        // Unchanged counts of chords and clipboard changes show that it was written over the bus.
        QCOMPARE(m_keys->chords, chords);
        QCOMPARE(m_clipboard->changeCount(), clipboardChanges);
    }

    // What the replacement puts back after a write that did not take: the selection as read, in
    // the target's own count of offsets.
    void selectedRange_putBackWhereItWasRead_data() {
        addTargetRows();
    }

    // Reads a selection, moves it away in the target and has the focus finder restore it from the
    // range kept in the Selection.
    void selectedRange_putBackWhereItWasRead() {
        QFETCH(Target, target);
        TargetApplication app;
        QVERIFY(app.startFixture(target));
        QVERIFY(app.setText(QStringLiteral("entry"), QStringLiteral("😀 hello world")));
        QVERIFY(app.select(QStringLiteral("entry"), 8, 13));
        const auto read = awaitTask(m_reader->read());
        QVERIFY(read.hasValue());
        // The range is a start and a length, and both toolkits must give the same pair. The emoji
        // takes two UTF-16 units, so "world", at [8, 13) in code points, becomes start 9 and
        // length 5.
        QCOMPARE(read->source.range(), std::optional<TextRange>({9, 5}));
        // Selects the emoji instead, so that "world" in the second read can come only from
        // setSelectedRange.
        QVERIFY(app.select(QStringLiteral("entry"), 0, 1));

        QVERIFY(m_focus->setSelectedRange(read->source.element(), *read->source.range()));
        const auto again = awaitTask(m_reader->read());
        QVERIFY(again.hasValue());
        QCOMPARE(again->text, QStringLiteral("world"));
    }

    // An answer to the write that comes after its time-out is no refusal: the late half still
    // lands. Nothing is undone or pasted over it: the field is read back, and a press whose write
    // cannot be learnt fails, leaving the field as the target holds it.
    void lateAnswerToTheWrite_neverCorruptsTheField_data() {
        // 500 ms is late for the write but early enough for the read-back to learn the result;
        // 3000 ms is beyond both. Each delay is tried on the insertion and on the deletion, since
        // either half of the write may be the one answered late.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("insertion answered late") << "insert" << 500 << true;
        QTest::newRow("deletion answered late") << "delete" << 500 << true;
        QTest::newRow("insertion answered after the read-back") << "insert" << 3000 << false;
        QTest::newRow("deletion answered after the read-back") << "delete" << 3000 << false;
    }

    // All four rows end with the same text in the field. What differs is whether replace() could
    // learn that in time, and so whether it reports success.
    void lateAnswerToTheWrite_neverCorruptsTheField() {
        QFETCH(QString, change);
        QFETCH(int, delayMs);
        QFETCH(bool, succeeds);
        TargetApplication app;
        QVERIFY(app.startFixture(Target::gtk));
        QVERIFY(app.setText(QStringLiteral("entry"),
                            QStringLiteral("Le faisceau de protons est prêt")));
        // "Le " takes 3 characters and "faisceau de protons" 19, hence [3, 22).
        QVERIFY(app.select(QStringLiteral("entry"), 3, 22));
        const auto read = awaitTask(m_reader->read());
        QVERIFY(read.hasValue());
        QCOMPARE(read->text, QStringLiteral("faisceau de protons"));
        // Set after the read, so the selection is fetched at normal speed and the delay falls on
        // the write alone.
        QVERIFY(app.command(QStringLiteral("delay %1 %2").arg(change).arg(delayMs))
                    .value(QStringLiteral("ok"))
                    .toBool());
        const quint64 clipboardChanges = m_clipboard->changeCount();
        const int chords = m_keys->chords;

        const auto replaced = awaitTask(m_replacer->replace(*read, QStringLiteral("proton beam")));
        QCOMPARE(replaced.hasValue(), succeeds);
        if (!succeeds)
            QCOMPARE(replaced.error(), SelectionError(Kind::targetChanged));
        // Asked once the target has caught up with the write.
        QCOMPARE(app.text(QStringLiteral("entry")), QStringLiteral("Le proton beam est prêt"));
        // No chord and no clipboard change: the late answer did not send the replacer on to the
        // clipboard road, which would have put the translation in a second time.
        QCOMPARE(m_keys->chords, chords);
        QCOMPARE(m_clipboard->changeCount(), clipboardChanges);
    }

    // The delete and the insert of an AT-SPI write reach the target together: a field at rest
    // would otherwise draw a frame without the selected text and without its replacement.
    void accessibleWrite_neverDrawsTheFieldWithoutEitherText() {
        // Has the fixture record what its entry paints during the write, then checks each recorded
        // text against the two complete ones.
        TargetApplication app;
        QVERIFY(app.startFixture(Target::gtk));
        const QString before = QStringLiteral("Voilà : Bonjour tout le monde. Fin");
        const QString after = QStringLiteral("Voilà : Hello everyone. Fin");
        // Whether a frame falls between the two edits is a matter of timing, so the write is
        // repeated, each time from the same text and selection.
        for (int round = 0; round < 3; ++round) {
            QVERIFY(app.setText(QStringLiteral("entry"), before));
            // "Voilà : " takes 8 characters and "Bonjour tout le monde" 21, hence [8, 29).
            QVERIFY(app.select(QStringLiteral("entry"), 8, 29));
            const auto read = awaitTask(m_reader->read());
            QVERIFY(read.hasValue());
            QTest::qWait(100); // the selection drawn, the target's frame clock at rest
            // The watch command takes the text as a JSON string, but a QJsonDocument holds an
            // array or an object at its top level. The text is therefore wrapped in an array, and
            // the brackets are cut off: ["abc"] becomes "abc", with quotes and escapes kept.
            const QString watched = QString::fromUtf8(
                QJsonDocument(QJsonArray{after}).toJson(QJsonDocument::Compact).chopped(1).mid(1));
            QVERIFY(!app.command(QStringLiteral("watch entry ") + watched).isEmpty());

            QVERIFY(awaitTask(m_replacer->replace(*read, QStringLiteral("Hello everyone"))));
            const QJsonObject seen = app.command(QStringLiteral("seen"));
            QVERIFY(!seen.isEmpty());
            // Each entry is an array with the drawn text at index 1. A frame caught between the
            // deletion and the insertion would hold "Voilà : . Fin", which equals neither text.
            for (const QJsonValue paint : seen.value(QStringLiteral("paints")).toArray()) {
                const QString drawn = paint.toArray().at(1).toString();
                QVERIFY2(drawn == before || drawn == after, qPrintable(drawn));
            }
        }
    }

    // Zenity does not take the fixtures' commands, so its entry is found and selected through the
    // focus finder, and its final text is taken from its standard output.
    void thirdPartyEntry_readAndReplacedDirectly() {
        TargetApplication zenity;
        QVERIFY(zenity.startProgram(
            QStringLiteral("zenity"),
            {QStringLiteral("--entry"), QStringLiteral("--entry-text=Bonjour le monde")}));
        std::optional<FocusedTextElement> element;
        // The dialog needs a moment to appear and take the focus, so the look-up is repeated. The
        // assignment inside the condition keeps the element that ended the wait.
        QVERIFY(TargetApplication::waitFor([&] {
            return (element = m_focus->focusedElement(qint32(zenity.processId()))).has_value();
        }));
        // Start and length, unlike the start and end that the fixtures take: {8, 2} is "le".
        QVERIFY(m_focus->setSelectedRange(*element, {8, 2}));

        const auto read = awaitTask(m_reader->read());
        QVERIFY(read.hasValue());
        QVERIFY(read->source.isAccessibility());
        QCOMPARE(read->text, QStringLiteral("le"));
        QVERIFY(awaitTask(m_replacer->replace(*read, QStringLiteral("the"))).hasValue());

        // What zenity itself holds: it prints its entry's text when the dialog is accepted.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("Return")});
        // Once the process has ended, its output is complete; reading earlier could miss the line.
        QVERIFY(TargetApplication::waitFor(
            [&] { return zenity.process().state() == QProcess::NotRunning; }));
        QCOMPARE(zenity.process().readAllStandardOutput(),
                 QByteArrayLiteral("Bonjour the monde\n"));
    }

    void passwordField_refusedBeforeAnyKeystrokeOrClipboardUse_data() {
        addTargetRows();
    }

    // The password is selected and the fixture has accessibility, so the kind of field is what is
    // left to cause the refusal. It has to come before the copy chord, which would put the
    // password on the clipboard for other clients to read.
    void passwordField_refusedBeforeAnyKeystrokeOrClipboardUse() {
        QFETCH(Target, target);
        TargetApplication owner;
        QVERIFY(ownUsersClipboard(owner));
        TargetApplication app;
        QVERIFY(app.startFixture(target));
        QVERIFY(app.setText(QStringLiteral("password"), QStringLiteral("hunter2")));
        QVERIFY(app.select(QStringLiteral("password"), 0, 7));
        const quint64 clipboardChanges = m_clipboard->changeCount();
        const int chords = m_keys->chords;

        const auto read = awaitTask(m_reader->read());
        QCOMPARE(read.error(), SelectionError(Kind::secureField));
        QCOMPARE(m_keys->chords, chords);
        QCOMPARE(m_clipboard->changeCount(), clipboardChanges);
        // Reading from another client shows that the owner still serves its contents, beyond what
        // this process's own change count can tell.
        QCOMPARE(readClipboardAsAnotherClient(binaryType), userBinary);
    }

    void withoutAccessibility_clipboardRoadKeepsTheUsersClipboard_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("after");
        QTest::newRow("entry") << "entry"
                               << "Bonjour le monde" << 8 << 10 << "Bonjour the monde";
        // "un\ndeux " takes 8 characters with the newline, so [8, 10) is "le".
        QTest::newRow("text view") << "view"
                                   << "un\ndeux le trois" << 8 << 10 << "un\ndeux the trois";
    }

    // Without accessibility the reader has to copy the selection, and the replacer has to paste
    // the translation. Both put something else on the clipboard for a while, so the user's
    // contents are checked after each of the two steps.
    void withoutAccessibility_clipboardRoadKeepsTheUsersClipboard() {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, after);
        TargetApplication owner;
        QVERIFY(ownUsersClipboard(owner));
        TargetApplication app;
        QVERIFY(app.startFixture(Target::gtk, false));
        QVERIFY(app.setText(field, before));
        QVERIFY(app.select(field, start, end));

        const auto read = awaitTask(m_reader->read());
        QVERIFY(read.hasValue());
        QVERIFY(read->source.isPasteboard());
        QCOMPARE(read->text, characters(before, start, end));
        // Checked before the replacement starts: the read has to give the clipboard back by
        // itself, as a press may end here without any paste.
        QCOMPARE(readClipboardAsAnotherClient(QStringLiteral("UTF8_STRING")), userText);

        QVERIFY(awaitTask(m_replacer->replace(*read, QStringLiteral("the"))).hasValue());
        QCOMPARE(app.text(field), after);
        QCOMPARE(readClipboardAsAnotherClient(QStringLiteral("UTF8_STRING")), userText);
        // The same text is asked for under two names. A road that restored only one of them would
        // leave some programs with nothing to paste.
        QCOMPARE(readClipboardAsAnotherClient(QStringLiteral("text/plain")), userText);
        QCOMPARE(readClipboardAsAnotherClient(binaryType), userBinary);
    }

    // Large contents travel in chunks (INCR): they must come back whole.
    void largeUsersClipboard_comesBackWhole() {
        // Declared before the processes, so the folder is removed after the clipboard owner that
        // was given a file in it.
        QTemporaryDir folder;
        QByteArray large(20 * 1024 * 1024, Qt::Uninitialized);
        // Fills 20 MiB with a pattern that contains all 256 byte values, zero included. Byte 0 is
        // 0; for byte 1, 7919 >> 3 is 989, of which the low byte, 221, is kept. The pattern
        // repeats after 2048 bytes.
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char((i * 7919) >> 3);
        QFile file(folder.filePath(QStringLiteral("large")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(large) == large.size());
        // Closing writes out what QFile still buffers, so the helper finds the complete file.
        file.close();
        TargetApplication owner;
        QVERIFY(ownUsersClipboard(owner, file.fileName()));
        TargetApplication app;
        QVERIFY(startWithLeSelected(app, Target::gtk, false));

        const auto read = awaitTask(m_reader->read());
        QVERIFY(read.hasValue());
        QVERIFY(awaitTask(m_replacer->replace(*read, QStringLiteral("the"))).hasValue());
        QCOMPARE(app.text(QStringLiteral("entry")), QStringLiteral("Bonjour the monde"));
        // The read helper gives up after 5 s, so the contents have to be served in full within
        // that time as well as unchanged.
        QVERIFY(readClipboardAsAnotherClient(binaryType) == large);
    }

    // A busy target fetches the pasted text late: the user's clipboard must not go back before,
    // or the target would paste it over the selection. A clipboard-history tool fetches the text
    // at once, which is no paste by the target.
    void busyTarget_pastesTheTranslationNotTheUsersClipboard_data() {
        QTest::addColumn<bool>("withHistoryTool");
        QTest::newRow("alone") << false;
        QTest::newRow("with a clipboard-history tool") << true;
    }

    void busyTarget_pastesTheTranslationNotTheUsersClipboard() {
        QFETCH(bool, withHistoryTool);
        TargetApplication owner;
        QVERIFY(ownUsersClipboard(owner));
        TargetApplication history;
        // Started once the user's clipboard is owned and before the read, so the tool is already
        // running when the translation is put on the clipboard.
        if (withHistoryTool)
            QVERIFY(history.startHelper(qEnvironmentVariable("VERNEL_BINARY_DIR") +
                                            QStringLiteral("/tools/fixtures/clipboard_history"),
                                        {}));
        TargetApplication app;
        QVERIFY(startWithLeSelected(app, Target::gtk, false));
        const auto read = awaitTask(m_reader->read());
        QVERIFY(read.hasValue());

        // Sent without waiting for the answer, which is picked up after the replacement. Waiting
        // for it here would let the busy time pass, and the paste would meet a target that is idle
        // again.
        app.send(QStringLiteral("busy 1500"));
        QVERIFY(awaitTask(m_replacer->replace(*read, QStringLiteral("the"))).hasValue());
        QVERIFY(app.readAnswer().value(QStringLiteral("ok")).toBool());
        // The target inserts what it fetched once the data has come, a moment after asking.
        app.waitForText(QStringLiteral("entry"), QStringLiteral("Bonjour the monde"), 3000);
        // The result of the wait above is not checked; if it ran out, this comparison fails and
        // prints the text the entry really holds.
        QCOMPARE(app.text(QStringLiteral("entry")), QStringLiteral("Bonjour the monde"));
        QCOMPARE(readClipboardAsAnotherClient(binaryType), userBinary);
        if (withHistoryTool) {
            bool sawTranslation = false;
            // Takes the tool's reports one at a time until none comes within the 100 ms. The tool
            // may fetch other contents as well, so a single report of "the" is enough.
            for (QJsonObject seen; !(seen = history.readAnswer(100)).isEmpty();)
                sawTranslation |= seen.value(QStringLiteral("read")) == QStringLiteral("the");
            // Without this check the row could pass although the tool had never interfered with
            // the paste.
            QVERIFY2(sawTranslation, "the history tool never fetched the pasted text");
        }
    }

    // Owners that render a format on request take their time: every target read within its
    // bound comes back, whatever comes before it, and a snapshot that read nothing leaves the
    // clipboard as it finds it rather than emptying it.
    void slowOwner_everyTargetReadInTimeComesBack_data() {
        // `offered` and `delays` describe the owner, with delays in milliseconds. `back` lists the
        // formats that must be on the clipboard with these bytes at the end, and `gone` those that
        // must no longer be listed.
        QTest::addColumn<ClipboardOwner::Formats>("offered");
        QTest::addColumn<ClipboardOwner::Delays>("delays");
        QTest::addColumn<ClipboardOwner::Formats>("back");
        QTest::addColumn<QStringList>("gone");
        const std::pair<QString, QByteArray> text{QStringLiteral("UTF8_STRING"), userText};
        const std::pair<QString, QByteArray> html{QStringLiteral("text/html"),
                                                  QByteArrayLiteral("<b>l\xc3\xa9l\xc3\xa8ve</b>")};
        // The type's name is appended to the bytes, so each picture differs and one restored under
        // another's type would be noticed.
        const auto picture = [](const char* type) {
            return std::pair<QString, QByteArray>{QString::fromLatin1(type),
                                                  QByteArray("\x89PNG\r\n\x1a\n", 8) + type};
        };
        const QString png = QStringLiteral("image/png");
        // The slow format stands between two quick ones: its 1.2 s must lose neither itself nor
        // the format after it.
        QTest::newRow("a picture rendered in 1.2 s among quick formats")
            << ClipboardOwner::Formats{text, picture("image/png"), html}
            << ClipboardOwner::Delays{{png, 1200}}
            << ClipboardOwner::Formats{text, picture("image/png"), html} << QStringList{};
        // At 3 s the picture is given up, while the row below expects pictures of 1.4 s to be
        // read. The formats after the abandoned one must still be fetched.
        QTest::newRow("a first target slower than its bound")
            << ClipboardOwner::Formats{picture("image/png"), text, html}
            << ClipboardOwner::Delays{{png, 3000}} << ClipboardOwner::Formats{text, html}
            << QStringList{png};
        // Three pictures take 4.2 s and a fourth would bring it to 5.6 s, so the time for the
        // whole snapshot has to end in between. The text is offered last and yet expected back: it
        // has to be read ahead of the pictures, or it would be lost with the fourth.
        QTest::newRow("more pictures than the whole snapshot has time for, the text first")
            << ClipboardOwner::Formats{picture("image/a"), picture("image/b"), picture("image/c"),
                                       picture("image/d"), text}
            << ClipboardOwner::Delays{{QStringLiteral("image/a"), 1400},
                                      {QStringLiteral("image/b"), 1400},
                                      {QStringLiteral("image/c"), 1400},
                                      {QStringLiteral("image/d"), 1400}}
            << ClipboardOwner::Formats{text, picture("image/a"), picture("image/b"),
                                       picture("image/c")}
            << QStringList{QStringLiteral("image/d")};
        // The copy leaves the selection on the clipboard, and the paste puts that back.
        QTest::newRow("nothing read in time")
            << ClipboardOwner::Formats{picture("image/png")} << ClipboardOwner::Delays{{png, 3000}}
            << ClipboardOwner::Formats{{QStringLiteral("UTF8_STRING"), QByteArrayLiteral("le")}}
            << QStringList{png};
    }

    void slowOwner_everyTargetReadInTimeComesBack() {
        QFETCH(ClipboardOwner::Formats, offered);
        QFETCH(ClipboardOwner::Delays, delays);
        QFETCH(ClipboardOwner::Formats, back);
        QFETCH(QStringList, gone);
        ClipboardOwner user;
        QVERIFY(user.start(offered, ClipboardOwner::Offer::exact, delays));
        TargetApplication app;
        QVERIFY(startWithLeSelected(app, Target::gtk, false));

        const auto read = awaitTask(m_reader->read());
        QVERIFY(read.hasValue());
        QCOMPARE(read->text, QStringLiteral("le"));
        QVERIFY(awaitTask(m_replacer->replace(*read, QStringLiteral("the"))).hasValue());
        QCOMPARE(app.text(QStringLiteral("entry")), QStringLiteral("Bonjour the monde"));

        // TARGETS is the X11 request for the list of formats an owner offers, which xclip prints
        // one to a line. Splitting it allows whole names to be compared, so image/a cannot match
        // as part of a longer name.
        const QList<QByteArray> targets =
            readClipboardAsAnotherClient(QStringLiteral("TARGETS")).split('\n');
        // A format has to be both listed and delivered: programs look at the list first and would
        // not ask for one that is missing from it.
        for (const auto& [type, bytes] : std::as_const(back)) {
            QVERIFY2(targets.contains(type.toLatin1()), qPrintable(type));
            QCOMPARE(readClipboardAsAnotherClient(type), bytes);
        }
        // A format whose bytes were not read must not be listed either, or a program could choose
        // it and get nothing.
        for (const QString& type : std::as_const(gone))
            QVERIFY2(!targets.contains(type.toLatin1()), qPrintable(type));
    }

    // Alt held a while after the hot key, as in ordinary typing: Ctrl+Alt+C and Ctrl+Alt+V would
    // copy and paste nothing.
    void withoutAccessibility_altStillHeld_copiesAndPastes_data() {
        addTargetRows();
    }

    void withoutAccessibility_altStillHeld_copiesAndPastes() {
        QFETCH(Target, target);
        XTestKeyboard user;
        QVERIFY(user.hasUserKeyboard());
        TargetApplication app;
        QVERIFY(startWithLeSelected(app, target, false));
        // Looked up by keysym, since the keycode of a key depends on the keyboard map in use.
        const std::uint8_t alt = user.keycodeOf(XKB_KEY_Alt_L);
        // Pressed after the selection has been made and held through both the read and the
        // replacement, so the copy and the paste each have to cope with it.
        user.pressAsUser(alt);

        const auto read = awaitTask(m_reader->read());
        QVERIFY2(read.hasValue(), qPrintable(read ? QString() : read.error().caseName()));
        QVERIFY(read->source.isPasteboard());
        QCOMPARE(read->text, QStringLiteral("le"));
        QVERIFY(awaitTask(m_replacer->replace(*read, QStringLiteral("the"))).hasValue());
        QCOMPARE(app.text(QStringLiteral("entry")), QStringLiteral("Bonjour the monde"));
        // The user has not let go of the key, so whatever the road did to send its own chords, Alt
        // must be down again when it is done.
        QVERIFY(user.isDown(alt));
    }

    // Goes through the coordinator, not the reader and replacer alone. The translation service,
    // the key store and the trust are fakes, while the selection is read from and written to a
    // real fixture.
    void whiteSpaceAroundTheSelection_isKept() {
        FakeTranslationService translator;
        translator.result = Translation{QStringLiteral("the"), QStringLiteral("FR")};
        FakeAPIKeyStore keyStore;
        keyStore.key = QStringLiteral("key:fx");
        FakeAccessibilityTrust trust;
        TranslateSelectionCoordinator coordinator(
            translator, keyStore, *m_reader, *m_replacer, trust, [] {},
            [] {
                return TranslationOptions{SourceLanguage::automatic(), QStringLiteral("EN"), {}};
            });
        TargetApplication app;
        QVERIFY(app.startFixture(Target::gtk));
        QVERIFY(app.setText(QStringLiteral("view"), QStringLiteral("Bonjour  le\n monde")));
        // [7, 13) is two spaces, "le", a newline and a space. The service must be given "le"
        // alone, and the white space must be found unchanged around "the" afterwards.
        QVERIFY(app.select(QStringLiteral("view"), 7, 13));

        bool done = false;
        // The lambda has a name because its coroutine reaches `coordinator` and `done` through the
        // closure. A temporary closure would be destroyed after the call, while the coroutine may
        // still be suspended.
        auto body = [&]() -> QCoro::Task<> {
            co_await coordinator.translateSelection();
            done = true;
        };
        // The task is kept in a variable so that the coroutine stays alive while the event loop
        // below carries it to its end.
        auto task = body();
        QVERIFY(TargetApplication::waitFor([&] { return done; }));
        QCOMPARE(coordinator.activity(), TranslationActivity::idle());
        QCOMPARE(translator.calls.size(), 1);
        QCOMPARE(translator.calls.first().text, QStringLiteral("le"));
        QCOMPARE(app.text(QStringLiteral("view")), QStringLiteral("Bonjour  the\n monde"));
    }

    // Ctrl+C would interrupt the program in the terminal (and in xterm so would Ctrl+Shift+C):
    // its selection comes from PRIMARY and the translation goes in with Shift+Insert.
    void terminal_readFromPrimaryAndPastedWithoutACopyChord() {
        TargetApplication owner;
        QVERIFY(ownUsersClipboard(owner));
        QTemporaryDir folder;
        // The shell writes what cat receives from the terminal to this file, which is how the test
        // learns what was really typed.
        const QString output = folder.filePath(QStringLiteral("typed"));
        TargetApplication xterm;
        QVERIFY(xterm.startProgram(
            QStringLiteral("xterm"),
            {QStringLiteral("-geometry"), QStringLiteral("60x8"), QStringLiteral("-e"),
             QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("printf 'Bonjour le monde\\n'; exec cat > '%1'").arg(output)}));
        // A double click on the first word selects it, which makes xterm the owner of PRIMARY.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("getactivewindow"), QStringLiteral("mousemove"),
                           QStringLiteral("--window"), QStringLiteral("%1"), QStringLiteral("12"),
                           QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("--repeat"),
                           QStringLiteral("2"), QStringLiteral("1")});
        // xdotool returns once the clicks have been sent, not when xterm has handled them. The
        // reader finds the text in PRIMARY only after xterm has become its owner.
        QVERIFY(TargetApplication::waitFor(
            [&] { return m_primary->ownerProcessIdentifier() == xterm.processId(); }));
        const int chords = m_keys->chords;

        const auto read = awaitTask(m_reader->read());
        QVERIFY2(read.hasValue(), qPrintable(read ? QString() : read.error().caseName()));
        QCOMPARE(read->text, QStringLiteral("Bonjour"));
        QVERIFY(read->source.isPasteboard());
        // No chord may have been sent at all: the text has to come from PRIMARY as it stands.
        QCOMPARE(m_keys->chords, chords);

        QVERIFY(awaitTask(m_replacer->replace(*read, QStringLiteral("Hello"))).hasValue());
        // The terminal hands its input to cat line by line, so the pasted word reaches the file
        // only after Return.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("Return")});
        QFile typed(output);
        // Each failed attempt closes the file, since open() fails on a QFile that is already open;
        // the next attempt then reads again from the beginning.
        QVERIFY(TargetApplication::waitFor([&] {
            return typed.open(QIODevice::ReadOnly) && typed.readAll() == "Hello\n"
                       ? true
                       : (typed.close(), false);
        }));
        QCOMPARE(xterm.process().state(), QProcess::Running); // cat was not interrupted
        QCOMPARE(readClipboardAsAnotherClient(binaryType), userBinary);
        // In xterm, Shift+Insert pastes PRIMARY by default, so the translation has to be there
        // during the paste. Afterwards the word the user selected must be back.
        QCOMPARE(m_primary->string(), std::optional<QString>(QStringLiteral("Bonjour")));
    }

    // The selection is read in one window and the replacement is asked for with another in front.
    // The second window has its text selected, so a write to whatever has the focus would be
    // noticed.
    void frontWindowChangedBeforeReplacement_writesNothing() {
        TargetApplication app;
        QVERIFY(startWithLeSelected(app, Target::gtk));
        const auto read = awaitTask(m_reader->read());
        QVERIFY(read.hasValue());

        TargetApplication other;
        QVERIFY(bringAnotherToTheFront(other));
        const quint64 clipboardChanges = m_clipboard->changeCount();
        const int chords = m_keys->chords;

        QCOMPARE(awaitTask(m_replacer->replace(*read, QStringLiteral("the"))).error(),
                 SelectionError(Kind::targetChanged));
        QCOMPARE(app.text(QStringLiteral("entry")), QStringLiteral("Bonjour le monde"));
        QCOMPARE(other.text(QStringLiteral("entry")), QStringLiteral("autre"));
        // The refusal has to come before the clipboard is borrowed or a key is pressed, not after
        // a paste that merely went nowhere.
        QCOMPARE(m_keys->chords, chords);
        QCOMPARE(m_clipboard->changeCount(), clipboardChanges);
    }

    // Saving the user's clipboard before a paste takes seconds when its owner renders a format
    // slowly: a window brought to the front meanwhile never receives the paste.
    void frontWindowChangedWhileTheClipboardIsSaved_pastesNothing() {
        ClipboardOwner user;
        // The picture takes 1.5 s to be served, which keeps the replacer saving the clipboard long
        // enough for the window change started below.
        QVERIFY(user.start({{QStringLiteral("UTF8_STRING"), userText},
                            {QStringLiteral("image/png"), QByteArrayLiteral("\x89PNG")}},
                           ClipboardOwner::Offer::exact, {{QStringLiteral("image/png"), 1500}}));
        TargetApplication app;
        QVERIFY(startWithLeSelected(app, Target::gtk));
        // Read as the clipboard road reads it, without touching the clipboard: the user's owner
        // is still the one to save before the paste.
        const auto read = awaitTask(m_reader->read());
        QVERIFY(read.hasValue());
        // Marking the copy as read from the pasteboard makes the replacer paste, although this
        // fixture would accept a direct write.
        Selection copied = *read;
        copied.source = SelectionSource::pasteboard();
        const int chords = m_keys->chords;

        TargetApplication other;
        bool otherInFront = false;
        // The timer fires while awaitTask runs the event loop, 200 ms into the 1.5 s the picture
        // needs. The front window was still the right one when the replacement began, so a check
        // made only at the start would let the paste through.
        QTimer::singleShot(200, [&] { otherInFront = bringAnotherToTheFront(other); });
        QCOMPARE(awaitTask(m_replacer->replace(copied, QStringLiteral("the"))).error(),
                 SelectionError(Kind::targetChanged));
        // Confirms that the other window was ready with its text selected; otherwise the error
        // above could have had another cause.
        QVERIFY(otherInFront);
        QCOMPARE(m_keys->chords, chords);
        QCOMPARE(other.text(QStringLiteral("entry")), QStringLiteral("autre"));
        QCOMPARE(app.text(QStringLiteral("entry")), QStringLiteral("Bonjour le monde"));
        // Giving up after the save must still leave the user's text on the clipboard.
        QCOMPARE(readClipboardAsAnotherClient(QStringLiteral("UTF8_STRING")), userText);
    }
};

// QTEST_MAIN creates a GUI application, which QClipboard needs, unlike the variant without a GUI.
QTEST_MAIN(tst_SelectionRoadSession)
#include "tst_SelectionRoadSession.moc"
