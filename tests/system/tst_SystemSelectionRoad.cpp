/*
 * Drives the reading of a selection and its replacement end to end against fakes for the front
 * application, the focused text and the pasteboard transfer. The reader takes the text either from
 * the focused element or by a copy, and the Selection it returns records the process, the window
 * and the source. The replacer uses that record to refuse a changed target and to choose between a
 * direct write and a paste. The fakes log calls, writes and ranges, so the tests can assert what
 * was not done as well as what was.
 */
#include "FakeFocusedText.h"
#include "FakeFrontApplication.h"
#include "FakePasteboardTransfer.h"
#include "SystemSelectionReader.h"
#include "SystemTextReplacer.h"

#include <QTest>

using Kind = SelectionError::Kind;
using Outcome = SystemTextReplacer::Outcome;

// Lets Outcome serve as a QTest column. The macro specialises a Qt template, so it has to stay at
// global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Outcome)

namespace {

// One complete setup per test run. The reader and the replacer get the same three fakes, and the
// tests change those fakes after construction and count on both to see it. Members are built in
// declaration order, so the fakes must stay above the two objects that take them.
struct Fixture {
    FakeFrontApplication front;
    FakeFocusedText focus;
    FakePasteboardTransfer transfer;
    SystemSelectionReader reader{front, focus, transfer};
    SystemTextReplacer replacer{front, focus, transfer};

    // Runs the coroutine without an event loop. A QCoro::Task starts at once, so result is filled
    // by the time body() returns, provided the fakes finish without really suspending; a fake that
    // waited on a timer would leave the optional empty at the dereference. The lambda has a name
    // because the coroutine reaches its captures through the closure object, which must outlive
    // it.
    Result<Selection, SelectionError> read() {
        std::optional<Result<Selection, SelectionError>> result;
        auto body = [&]() -> QCoro::Task<> { result = co_await reader.read(); };
        auto task = body();
        return *result;
    }

    // Works like read() and has the same condition: the replacement must run to its end inside the
    // call to body().
    Result<void, SelectionError> replace(const Selection& selection, const QString& text) {
        std::optional<Result<void, SelectionError>> result;
        auto body = [&]() -> QCoro::Task<> { result = co_await replacer.replace(selection, text); };
        auto task = body();
        return *result;
    }
};

} // namespace

class tst_SystemSelectionRoad : public QObject {
    Q_OBJECT

private slots:
    void read_choosesTheRoad_data() {
        QTest::addColumn<bool>("hasElement");
        QTest::addColumn<bool>("electron");
        QTest::addColumn<bool>("terminalWindow");
        QTest::addColumn<bool>("terminalRole");
        // The ll suffix in the rows matters: QTest requires the streamed type to match the column,
        // and a plain 7 would be an int, not a qint64.
        QTest::addColumn<qint64>("selectionLength");
        QTest::addColumn<QString>("expectedCall");
        QTest::addColumn<bool>("expectAccessibility");

        QTest::newRow("accessible text") << true << false << false << false << 7ll << "" << true;
        QTest::newRow("no focused element")
            << false << false << false << false << 0ll << "copy" << false;
        // An element with an empty selection is not an answer yet: the reader still tries a copy,
        // just as it does without any element.
        QTest::newRow("caret without selection")
            << true << false << false << false << 0ll << "copy" << false;
        // prefersPasteboard overrides a readable selection of 7 units, so this application is
        // copied from although the element could have answered.
        QTest::newRow("Electron, even with text")
            << true << true << false << false << 7ll << "copy" << false;
        QTest::newRow("terminal window")
            << false << false << true << false << 0ll << "terminalCopy:1234" << false;
        // The role of the focused element is enough to make it a terminal, even when the window is
        // not marked as one and the element has selected text.
        QTest::newRow("terminal role")
            << true << false << false << true << 7ll << "terminalCopy:1234" << false;
    }

    void read_choosesTheRoad() {
        QFETCH(bool, hasElement);
        QFETCH(bool, electron);
        QFETCH(bool, terminalWindow);
        QFETCH(bool, terminalRole);
        QFETCH(qint64, selectionLength);
        QFETCH(QString, expectedCall);
        QFETCH(bool, expectAccessibility);
        Fixture f;
        f.focus.hasElement = hasElement;
        f.focus.terminal = terminalRole;
        f.focus.setField(QStringLiteral("Bonjour le monde"), 0, selectionLength);
        f.front.front.prefersPasteboard = electron;
        f.front.front.isTerminal = terminalWindow;

        const auto result = f.read();
        QVERIFY(result.hasValue());
        const Selection& selection = result.value();
        // 1234 and 77 come from the fake front application, whose identifiers this test leaves
        // alone. The replacer later compares them with what is in front.
        QCOMPARE(selection.processIdentifier, 1234);
        QCOMPARE(selection.windowIdentifier, 77u);
        QCOMPARE(selection.source.isAccessibility(), expectAccessibility);
        QCOMPARE(f.transfer.calls,
                 expectedCall.isEmpty() ? QStringList() : QStringList{expectedCall});
        // Only the accessibility road yields a range and an element for the replacer to write to.
        // Range {0, 7} of "Bonjour le monde" is "Bonjour"; on the other roads the text is what the
        // fake transfer hands out.
        if (expectAccessibility) {
            QCOMPARE(selection.text, QStringLiteral("Bonjour"));
            QCOMPARE(selection.source.range(), std::optional<TextRange>(TextRange{0, 7}));
            QCOMPARE(selection.source.element(), f.focus.element);
        } else {
            QCOMPARE(selection.text, QStringLiteral("copied text"));
        }
    }

    void read_secureFieldIsRefusedBeforeAnyCopy_data() {
        QTest::addColumn<bool>("secureInput");
        QTest::addColumn<bool>("passwordField");
        QTest::newRow("password field") << false << true;
        QTest::newRow("secure keyboard input") << true << false;
    }

    void read_secureFieldIsRefusedBeforeAnyCopy() {
        QFETCH(bool, secureInput);
        QFETCH(bool, passwordField);
        Fixture f;
        f.front.secureInput = secureInput;
        f.focus.secure = passwordField;
        // The selection is empty on purpose. An ordinary field in this state would be copied from,
        // so an empty call list proves that the secure check comes before the fallback.
        f.focus.setField(QStringLiteral("hunter2"), 0, 0);
        const auto result = f.read();
        QCOMPARE(result.error(), SelectionError(Kind::secureField));
        QVERIFY(f.transfer.calls.isEmpty());
    }

    void read_copyFindsNothing_isNoSelection() {
        Fixture f;
        f.focus.hasElement = false;
        // With no element the reader has to copy, and a copy that brings back no text becomes the
        // noSelection error instead of an empty Selection.
        f.transfer.copied.clear();
        QCOMPARE(f.read().error(), SelectionError(Kind::noSelection));
    }

    void read_noFrontApplication_usesTheClipboardWithProcessZero() {
        Fixture f;
        // A default FrontApplication means nothing is in front. The read still succeeds, with
        // process 0 in the Selection.
        f.front.front = {};
        const auto result = f.read();
        QCOMPARE(result.value().processIdentifier, 0);
        QCOMPARE(f.transfer.calls, QStringList{QStringLiteral("copy")});
    }

    // The selection is read from process 1234, window 77. The first two rows change one identifier
    // each, so both must match before anything is written; the third leaves nothing in front.
    void replace_anotherTargetInFront_writesNothing_data() {
        QTest::addColumn<FrontApplication>("atReplacement");
        QTest::newRow("another process") << FrontApplication{999, 77, false, false};
        QTest::newRow("another window of the same process")
            << FrontApplication{1234, 78, false, false};
        QTest::newRow("nothing in front") << FrontApplication{};
    }

    void replace_anotherTargetInFront_writesNothing() {
        QFETCH(FrontApplication, atReplacement);
        // The check has to hold on both roads. With an element, range {8, 2} gives "le" by
        // accessibility; without one, the text comes from a copy.
        for (const bool viaAccessibility : {true, false}) {
            Fixture f;
            f.focus.hasElement = viaAccessibility;
            f.focus.setField(QStringLiteral("Bonjour le monde"), 8, 2);
            const Selection selection = f.read().value();
            // On the clipboard road the read has logged its own copy. It is dropped here so that
            // the later check sees only what the replacement did.
            f.transfer.calls.clear();
            f.front.front = atReplacement;
            QCOMPARE(f.replace(selection, QStringLiteral("the")).error(),
                     SelectionError(Kind::targetChanged));
            QVERIFY(f.focus.writes.isEmpty());
            QVERIFY(f.transfer.calls.isEmpty());
            QCOMPARE(f.focus.fieldValue, QStringLiteral("Bonjour le monde"));
        }
    }

    void replace_accessibilityRoad_data() {
        QTest::addColumn<bool>("settable");
        QTest::addColumn<bool>("ignoresWrites");
        QTest::addColumn<bool>("rangeKnown");
        QTest::addColumn<QString>("expectedValue");
        QTest::addColumn<QStringList>("expectedTransfer");
        QTest::addColumn<int>("rangesSet");

        QTest::newRow("direct write takes")
            << true << false << true << "Bonjour the monde" << QStringList() << 0;
        QTest::newRow("not settable: pasted, range untouched")
            << false << false << true << "Bonjour le monde" << QStringList{"paste:the"} << 0;
        // The element accepted the write but kept its value. The replacer selects {8, 2} again
        // before pasting, since a paste goes to whatever is selected at that moment.
        QTest::newRow("write ignored: range set back, then pasted")
            << true << true << true << "Bonjour le monde" << QStringList{"paste:the"} << 1;
        // With no range from the read there is nothing to set back, so the paste follows directly.
        QTest::newRow("write ignored, range unknown: pasted at once")
            << true << true << false << "Bonjour le monde" << QStringList{"paste:the"} << 0;
    }

    void replace_accessibilityRoad() {
        QFETCH(bool, settable);
        QFETCH(bool, ignoresWrites);
        QFETCH(bool, rangeKnown);
        QFETCH(QString, expectedValue);
        QFETCH(QStringList, expectedTransfer);
        QFETCH(int, rangesSet);
        Fixture f;
        f.focus.setField(QStringLiteral("Bonjour le monde"), 8, 2);
        f.focus.settable = settable;
        f.focus.ignoresWrites = ignoresWrites;
        // The switches are set before the read because the Selection carries the range: when it
        // cannot be read now, the replacer has none later.
        f.focus.rangeReadable = rangeKnown;
        const Selection selection = f.read().value();
        QVERIFY(selection.source.isAccessibility());
        QVERIFY(f.replace(selection, QStringLiteral("the")).hasValue());
        // The fake transfer only logs a paste and does not touch the field, so the value stays
        // "Bonjour le monde" in the rows that end in a paste.
        QCOMPARE(f.focus.fieldValue, expectedValue);
        QCOMPARE(f.transfer.calls, expectedTransfer);
        QCOMPARE(f.focus.rangesSet.size(), rangesSet);
        if (rangesSet)
            QCOMPARE(f.focus.rangesSet.first(), (TextRange{8, 2}));
    }

    // A write whose outcome the element could not tell in time may still land: neither the
    // range nor a paste goes over it, and the press fails.
    void replace_writeAnsweredTooLate_failsWithoutPasting() {
        Fixture f;
        f.focus.setField(QStringLiteral("Bonjour le monde"), 8, 2);
        f.focus.answersWritesLate = true;
        const Selection selection = f.read().value();
        QCOMPARE(f.replace(selection, QStringLiteral("the")).error(),
                 SelectionError(Kind::targetChanged));
        // The write was attempted exactly once. The error therefore comes from its unclear
        // outcome, not from the check of the front application, which did not change.
        QCOMPARE(f.focus.writes, QStringList{QStringLiteral("the")});
        QVERIFY(f.focus.rangesSet.isEmpty());
        QVERIFY(f.transfer.calls.isEmpty());
    }

    // The Selection remembers how it was copied, and the paste follows suit: terminalPaste after a
    // terminal read, by window or by role, and paste otherwise.
    void replace_clipboardRoad_pastesTheWayItWasRead_data() {
        QTest::addColumn<bool>("terminalWindow");
        QTest::addColumn<bool>("terminalRole");
        QTest::addColumn<QString>("expectedCall");
        QTest::newRow("application") << false << false << "paste:the";
        QTest::newRow("terminal window") << true << false << "terminalPaste:the";
        QTest::newRow("terminal role") << false << true << "terminalPaste:the";
    }

    void replace_clipboardRoad_pastesTheWayItWasRead() {
        QFETCH(bool, terminalWindow);
        QFETCH(bool, terminalRole);
        QFETCH(QString, expectedCall);
        Fixture f;
        // The terminal role belongs to an element, so that row needs one. The other rows go
        // without, which forces the clipboard road.
        f.focus.hasElement = terminalRole;
        f.focus.terminal = terminalRole;
        f.front.front.isTerminal = terminalWindow;
        const Selection selection = f.read().value();
        f.transfer.calls.clear();
        QVERIFY(f.replace(selection, QStringLiteral("the")).hasValue());
        QCOMPARE(f.transfer.calls, QStringList{expectedCall});
    }

    // A press looks the focused text up once and reads its selection at most once, whichever
    // road it takes; the replacement works on what the read found.
    void press_looksTheFocusedTextUpOnce_data() {
        QTest::addColumn<bool>("hasElement");
        QTest::addColumn<bool>("ignoresWrites");
        QTest::addColumn<qint64>("selectionLength");
        QTest::addColumn<bool>("terminalRole");
        QTest::addColumn<int>("selectionReads");
        QTest::newRow("direct write") << true << false << 2ll << false << 1;
        // The count stays at 1 although the write is checked afterwards: with a readable value,
        // that check does not read the selection again.
        QTest::newRow("direct write without effect, then paste")
            << true << true << 2ll << false << 1;
        QTest::newRow("caret only: copy and paste") << true << false << 0ll << false << 1;
        QTest::newRow("no focused text: copy and paste") << false << false << 0ll << false << 0;
        // A terminal is recognised before its selection is read, hence 0 reads, whereas a bare
        // caret costs one read to find out that nothing is selected.
        QTest::newRow("terminal") << true << false << 0ll << true << 0;
    }

    void press_looksTheFocusedTextUpOnce() {
        QFETCH(bool, hasElement);
        QFETCH(bool, ignoresWrites);
        QFETCH(qint64, selectionLength);
        QFETCH(bool, terminalRole);
        QFETCH(int, selectionReads);
        Fixture f;
        f.focus.hasElement = hasElement;
        f.focus.ignoresWrites = ignoresWrites;
        f.focus.terminal = terminalRole;
        f.focus.setField(QStringLiteral("Bonjour le monde"), 8, selectionLength);
        const Selection selection = f.read().value();
        QVERIFY(f.replace(selection, QStringLiteral("the")).hasValue());
        QCOMPARE(f.focus.lookups, 1);
        QCOMPARE(f.focus.selectionReads, selectionReads);
    }

    // After a write the replacer looks at the element again to decide what happened. It measures
    // the value against the old value with the range replaced: {8, 2} and "the" should give
    // "Bonjour the monde". A match is applied, an unchanged value is notApplied, and anything else
    // is cannotTell. When the value or the range is missing, only the selection is left to judge
    // by, and that supports fewer conclusions.
    void replaceViaAccessibility_judgesTheReadBack_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("location");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<bool>("valueReadable");
        QTest::addColumn<bool>("rangeReadable");
        QTest::addColumn<Outcome>("expected");

        const QString plain = QStringLiteral("Bonjour le monde");
        QTest::newRow("inserted in place") << plain << 8ll << 2ll << "the"
                                           << "writes" << true << true << Outcome::applied;
        QTest::newRow("reports success, keeps its value")
            << plain << 8ll << 2ll << "the"
            << "ignores" << true << true << Outcome::notApplied;
        QTest::newRow("write fails") << plain << 8ll << 2ll << "the"
                                     << "refuses" << true << true << Outcome::notApplied;
        // Replacing "le" with "le" gives back the old value, so an unchanged field already holds
        // the wanted text. The comparison with the expected value must therefore win over the one
        // with the old value.
        QTest::newRow("same text as selected, value kept")
            << plain << 8ll << 2ll << "le"
            << "ignores" << true << true << Outcome::applied;
        // The field ends as "Bonjour THE monde", which is neither the old value nor the expected
        // one.
        QTest::newRow("reformats what it got") << plain << 8ll << 2ll << "the"
                                               << "upper" << true << true << Outcome::cannotTell;
        // The value has 16 units, so a range starting at 30 lies outside it and no expected value
        // can be built. The unchanged value still settles the outcome.
        QTest::newRow("range beyond the value, value kept")
            << plain << 30ll << 2ll << "the"
            << "ignores" << true << true << Outcome::notApplied;
        // 😀 is two UTF-16 units; the range counts units.
        QTest::newRow("non-BMP before the selection")
            << QStringLiteral("😀😀 le 😀") << 5ll << 2ll << QStringLiteral("𝒳y") << "writes" << true
            << true << Outcome::applied;
        // The two emoji take units 0 to 3 and the space unit 4, so "le" starts at 5. Counted in
        // whole characters it would start at 3.
        QTest::newRow("non-BMP, value kept")
            << QStringLiteral("😀😀 le 😀") << 5ll << 2ll << QStringLiteral("𝒳y") << "ignores" << true
            << true << Outcome::notApplied;
        // The field stores the precomposed form of what it was given: the same text.
        QTest::newRow("combining mark composed by the field")
            << QStringLiteral("a b") << 2ll << 1ll << QStringLiteral("e\u0301") << "compose" << true
            << true << Outcome::applied;
        QTest::newRow("composed already selected, value kept")
            << QStringLiteral("x \u00e9 y") << 2ll << 1ll << QStringLiteral("e\u0301") << "ignores"
            << true << true << Outcome::applied;
        // The selection still reads "le" while "the" was written, which is enough to rule the
        // write out even without the value.
        QTest::newRow("no value: selection still the original")
            << plain << 8ll << 2ll << "the"
            << "ignores" << false << true << Outcome::notApplied;
        // The selection reads "le" whether or not the write took effect, and without a range there
        // is no expected value to compare with.
        QTest::newRow("no range: selection still the original, same replacement")
            << plain << 8ll << 2ll << "le"
            << "ignores" << true << false << Outcome::cannotTell;
        // A selection that is no longer the original shows that something moved, but not that
        // "the" arrived in the right place.
        QTest::newRow("no value: selection changed")
            << plain << 8ll << 2ll << "the"
            << "writes" << false << true << Outcome::cannotTell;
    }

    void replaceViaAccessibility_judgesTheReadBack() {
        QFETCH(QString, value);
        QFETCH(qint64, location);
        QFETCH(qint64, length);
        QFETCH(QString, replacement);
        QFETCH(QString, behaviour);
        QFETCH(bool, valueReadable);
        QFETCH(bool, rangeReadable);
        QFETCH(Outcome, expected);
        Fixture f;
        f.focus.setField(value, location, length);
        // Mirrors the text a reader would have passed on, cut in the same UTF-16 units as the
        // range. For the range at 30, mid() yields an empty string.
        const QString original = value.mid(location, length);
        // "writes" has no branch because it is the fake's normal behaviour. "ignores" reports
        // success without changing the value, while "refuses" makes the write itself fail.
        f.focus.ignoresWrites = behaviour == QLatin1String("ignores");
        f.focus.refusesWrites = behaviour == QLatin1String("refuses");
        if (behaviour == QLatin1String("upper"))
            f.focus.rewrite = [](const QString& text) { return text.toUpper(); };
        if (behaviour == QLatin1String("compose"))
            f.focus.rewrite = [](const QString& text) {
                return text.normalized(QString::NormalizationForm_C);
            };
        f.focus.valueReadable = valueReadable;
        // The range is an argument here, not something looked up, so rangeReadable decides what is
        // passed in and leaves the fake's own switch alone.
        const std::optional<TextRange> range =
            rangeReadable ? std::optional<TextRange>(TextRange{location, length}) : std::nullopt;
        QCOMPARE(f.replacer.replaceViaAccessibility(replacement, f.focus.element, range, original),
                 expected);
    }
};

QTEST_GUILESS_MAIN(tst_SystemSelectionRoad)
#include "tst_SystemSelectionRoad.moc"
