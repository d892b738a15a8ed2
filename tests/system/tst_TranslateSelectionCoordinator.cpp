/*
 * Runs a selection translation from key press to replacement against fakes, and checks both the
 * outcome and how far each press got. Fixture wires the fakes to one coordinator and records its
 * activity changes and alerts; press() starts a cycle and waits for its end. A press sees to the
 * accessibility trust and the stored key, turns to translating, reads the selection, splits off
 * outer white space, reads the options, translates and replaces. A failing step ends the cycle, so
 * the call counts of the later fakes stay at zero. Tests that need to look inside a running cycle
 * hold it with a FakeGate, and must close the gate before they start the press.
 */
#include "FakeAPIKeyStore.h"
#include "FakeAccessibilityTrust.h"
#include "FakeGate.h"
#include "FakeSelectionReader.h"
#include "FakeTextReplacer.h"
#include "FakeTranslationService.h"
#include "PressKeyRelay.h"
#include "TranslateSelectionCoordinator.h"

#include <QTest>

using SK = SelectionError::Kind;
using TK = TranslationError::Kind;
using Activities = QList<TranslationActivity>;

// Lets the type travel in a QVariant, which is how the data table of cycleOutcome hands its
// failure column to QFETCH.
Q_DECLARE_METATYPE(TranslationFailure)

char* toString(const TranslationActivity& activity) {
    // QCOMPARE finds this overload by argument type and prints its result when two activities
    // differ. QtTest frees the returned text with delete[], so each branch must return a qstrdup
    // copy and not a literal.
    switch (activity.kind()) {
    case TranslationActivity::Kind::idle:
        return qstrdup("idle");
    case TranslationActivity::Kind::translating:
        return qstrdup("translating");
    // Leaves the switch, so that failure() is dereferenced below for the failed kind alone.
    case TranslationActivity::Kind::failed:
        break;
    }
    const TranslationFailure& failure = *activity.failure();
    // A failure holds one of three error types. The key store error is the last resort here, so a
    // fourth type would need a test of its own before it.
    const QString name = failure.isSelection()     ? failure.selectionError().caseName()
                         : failure.isTranslation() ? failure.translationError().caseName()
                                                   : failure.keyStoreError().caseName();
    return qstrdup(qPrintable(QStringLiteral("failed(%1)").arg(name)));
}

namespace {

// Takes a TranslationFailure so that selection, translation and keychain errors all convert on the
// way in, and the tables below can pass any of them directly.
TranslationActivity failed(TranslationFailure failure) {
    return TranslationActivity::failed(failure);
}

// The coordinator over fresh fakes, with every activity change and alert recorded.
struct Fixture {
    // The fakes stand above the coordinator because it is built from references to them. Members
    // are destroyed in reverse order, so it also goes before anything it refers to.
    std::unique_ptr<FakeTranslationService> translator = std::make_unique<FakeTranslationService>();
    std::unique_ptr<FakeAPIKeyStore> keyStore = std::make_unique<FakeAPIKeyStore>();
    std::unique_ptr<FakeSelectionReader> reader = std::make_unique<FakeSelectionReader>();
    std::unique_ptr<FakeTextReplacer> replacer = std::make_unique<FakeTextReplacer>();
    std::unique_ptr<FakeAccessibilityTrust> trust = std::make_unique<FakeAccessibilityTrust>();
    PressKeyRelay keyRelay;
    // The callback given to the coordinator returns this member at the time of the call, so a test
    // can change the options after construction, even in the middle of a cycle.
    TranslationOptions options{SourceLanguage::automatic(), QStringLiteral("FR"), {}};
    int alerts = 0;
    int optionsCalls = 0;
    Activities changes;
    // Both callbacks capture this, so a Fixture has to stay where it was built.
    TranslateSelectionCoordinator coordinator{*translator,
                                              *keyStore,
                                              *reader,
                                              *replacer,
                                              *trust,
                                              [this] { ++alerts; },
                                              [this] {
                                                  ++optionsCalls;
                                                  return options;
                                              },
                                              &keyRelay};

    Fixture() {
        // A usable key by default, so tests about later steps get past the key check without any
        // set-up.
        keyStore->key = QStringLiteral("key:fx");
        // The connection is made after construction: the list holds changes from here on, not the
        // activity the coordinator started with.
        QObject::connect(&coordinator, &TranslateSelectionCoordinator::activityChanged,
                         [this](const TranslationActivity& activity) { changes << activity; });
    }

    // Spins the event loop until the cycle has ended. With a closed gate in one of the fakes it
    // would not return, so gated tests call translateSelection() themselves and keep the task.
    void press() { QCoro::waitFor(coordinator.translateSelection()); }
};

} // namespace

class tst_TranslateSelectionCoordinator : public QObject {
    Q_OBJECT

private slots:
    void preChecks_data() {
        QTest::addColumn<bool>("granted");
        // No value means that the store holds no key; an empty string is a key that is there but
        // blank. The rows expect the same failure for both.
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<std::optional<KeychainError>>("keyError");
        QTest::addColumn<Activities>("expected");
        QTest::addColumn<int>("keyReads");
        QTest::addColumn<int>("alerts");
        const auto missingKey = failed(TranslationError(TK::missingAPIKey));
        const std::optional<QString> key = QStringLiteral("key:fx");
        const std::optional<KeychainError> noError;

        // The press turns the assistive-technology switch on and goes on: the clipboard road
        // needs no accessibility.
        QTest::newRow("no permission")
            << false << key << noError
            << Activities{TranslationActivity::translating(), TranslationActivity::idle()} << 1
            << 0;
        QTest::newRow("no key") << true << std::optional<QString>() << noError
                                << Activities{missingKey} << 1 << 1;
        QTest::newRow("empty key") << true << std::optional<QString>(QString()) << noError
                                   << Activities{missingKey} << 1 << 1;
        // A locked keyring or a missing Secret Service is no missing key.
        QTest::newRow("store fails with a status")
            << true << key << std::optional(KeychainError::unexpectedStatus(-25308))
            << Activities{failed(KeychainError::unexpectedStatus(-25308))} << 1 << 1;
        // Permission is missing as well here. The trust request is still expected once, so a
        // failing store does not suppress it, and the reported failure is the store's.
        QTest::newRow("no Secret Service")
            << false << key << std::optional(KeychainError::unexpectedStatus(-25291))
            << Activities{failed(KeychainError::unexpectedStatus(-25291))} << 1 << 1;
        QTest::newRow("stored data unreadable")
            << true << key << std::optional(KeychainError::invalidData())
            << Activities{failed(KeychainError::invalidData())} << 1 << 1;
        // The key is not trimmed before the check: two spaces pass as a key and the translator is
        // called.
        QTest::newRow("white-space key counts as present")
            << true << std::optional<QString>(QStringLiteral("  ")) << noError
            << Activities{TranslationActivity::translating(), TranslationActivity::idle()} << 1
            << 0;
    }
    void preChecks() {
        QFETCH(bool, granted);
        QFETCH(std::optional<QString>, key);
        QFETCH(std::optional<KeychainError>, keyError);
        QFETCH(Activities, expected);
        QFETCH(int, keyReads);
        QFETCH(int, alerts);
        Fixture f;
        f.trust->granted = granted;
        f.keyStore->key = key;
        f.keyStore->readError = keyError;

        f.press();

        QCOMPARE(f.changes, expected);
        // The last recorded change and the current activity must agree, or a listener would show a
        // stale state.
        QCOMPARE(f.coordinator.activity(), expected.last());
        // The request is made once when trust is missing and not at all when it is already
        // granted.
        QCOMPARE(f.trust->requestCount, granted ? 0 : 1);
        QCOMPARE(f.keyStore->readCount, keyReads);
        QCOMPARE(f.alerts, alerts);
        // Derived from the table: a cycle that began has translating as its first change, while a
        // failed pre-check goes straight to failed and must leave reader and translator untouched.
        const bool cycleRan = expected.first().isTranslating();
        QCOMPARE(f.reader->readCount, cycleRan ? 1 : 0);
        QCOMPARE(f.translator->calls.size(), cycleRan ? 1 : 0);
    }

    void split_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("spaces put back")
            << QStringLiteral("  Bonjour  ") << QStringLiteral("Hello") << QStringLiteral("Bonjour")
            << QStringLiteral("  Hello  ");
        // Two leading spaces and the final newline are cut off and put back around the
        // translation; the spaces between the words are sent along.
        QTest::newRow("inner white space stays")
            << QStringLiteral("  Bonjour le monde\n") << QStringLiteral("Hello world")
            << QStringLiteral("Bonjour le monde") << QStringLiteral("  Hello world\n");
        // The pieces are joined without trimming the translation: a tab, then " Hello" with its
        // newline, then the trailing space of the selection.
        QTest::newRow("translation's own white space kept")
            << QStringLiteral("\tBonjour ") << QStringLiteral(" Hello\n")
            << QStringLiteral("Bonjour") << QStringLiteral("\t Hello\n ");
        QTest::newRow("CR LF inside is core") << QStringLiteral("a\r\nb") << QStringLiteral("x")
                                              << QStringLiteral("a\r\nb") << QStringLiteral("x");
        QTest::newRow("no-break and ideographic spaces")
            << QStringLiteral("\u00A0mot\u3000") << QStringLiteral("word") << QStringLiteral("mot")
            << QStringLiteral("\u00A0word\u3000");
        // A space followed by a combining accent is one character to the user. The accent has to
        // go with its space; sent to the translator, it would become part of the word.
        QTest::newRow("a space carrying an accent is white space")
            << QStringLiteral(" \u0301mot \u0301") << QStringLiteral("word")
            << QStringLiteral("mot") << QStringLiteral(" \u0301word \u0301");
        // This emoji takes two UTF-16 units, so a split that works unit by unit must not cut
        // between them or take one for white space.
        QTest::newRow("emoji core") << QStringLiteral(" \U0001F44D ") << QStringLiteral("ok")
                                    << QStringLiteral("\U0001F44D") << QStringLiteral(" ok ");
    }
    void split() {
        QFETCH(QString, selected);
        QFETCH(QString, translation);
        QFETCH(QString, sent);
        QFETCH(QString, replacement);
        Fixture f;
        // The range carries the size of the untrimmed text, 11 for "  Bonjour  ". Since the
        // replacement covers the white space too, it has to contain it again.
        const Selection selection{
            selected,
            SelectionSource::accessibility(
                FocusedTextElement(std::make_shared<FocusedTextElement::Handle>()),
                TextRange{3, selected.size()}),
            77, 9};
        f.reader->result = selection;
        f.translator->result = Translation{translation, QStringLiteral("DE")};

        f.press();

        QCOMPARE(f.coordinator.activity(), TranslationActivity::idle());
        QCOMPARE(f.translator->calls.size(), 1);
        QCOMPARE(f.translator->calls[0].text, sent);
        QCOMPARE(f.replacer->calls.size(), 1);
        QCOMPARE(f.replacer->calls[0].text, replacement);
        // The replacer gets the selection exactly as the reader returned it, not one narrowed to
        // the core that was translated.
        QCOMPARE(f.replacer->calls[0].selection, selection);
    }

    void whiteSpaceOnly_isNoSelection_data() {
        QTest::addColumn<QString>("selected");
        QTest::newRow("spaces and newlines") << QStringLiteral(" \n \n");
        QTest::newRow("CR LF") << QStringLiteral("\r\n");
        QTest::newRow("line separator and tab") << QStringLiteral("\u2028\t");
    }
    void whiteSpaceOnly_isNoSelection() {
        QFETCH(QString, selected);
        Fixture f;
        f.reader->result = Selection{selected, SelectionSource::pasteboard(), 1, 1};

        f.press();

        // The cycle has already begun when the text turns out to be blank, so translating comes
        // before the failure, unlike a failed pre-check.
        QCOMPARE(f.changes, (Activities{TranslationActivity::translating(),
                                        failed(SelectionError(SK::noSelection))}));
        // Blank text is found before the options are asked for, so nothing after the split runs.
        QCOMPARE(f.optionsCalls, 0);
        QCOMPARE(f.translator->calls.size(), 0);
        QCOMPARE(f.replacer->calls.size(), 0);
        QCOMPARE(f.alerts, 1);
    }

    void splitWhitespace_edges() {
        using Split = TranslateSelectionCoordinator::WhitespaceSplit;
        QCOMPARE(TranslateSelectionCoordinator::splitWhitespace(QString()), Split{});
        // With no core, the white space goes to the leading part alone. Counting it as trailing
        // too would double it when the parts are joined.
        QCOMPARE(TranslateSelectionCoordinator::splitWhitespace(QStringLiteral(" \r\n")),
                 (Split{QStringLiteral(" \r\n"), QString(), QString()}));
        QCOMPARE(TranslateSelectionCoordinator::splitWhitespace(QStringLiteral("a")),
                 (Split{QString(), QStringLiteral("a"), QString()}));
    }

    // The failingStep column names the fake that is told to fail, and the two counts say how far
    // the cycle gets before it stops.
    void cycleOutcome_data() {
        QTest::addColumn<QString>("failingStep");
        QTest::addColumn<TranslationFailure>("failure");
        QTest::addColumn<int>("translations");
        QTest::addColumn<int>("replacements");
        // The failure in this row is a filler that the test does not look at, since an empty step
        // means success.
        QTest::newRow("success") << QString() << TranslationFailure() << 1 << 1;
        QTest::newRow("secure field")
            << "reader" << TranslationFailure(SelectionError(SK::secureField)) << 0 << 0;
        QTest::newRow("nothing copied")
            << "reader" << TranslationFailure(SelectionError(SK::noSelection)) << 0 << 0;
        QTest::newRow("quota exceeded")
            << "translator" << TranslationFailure(TranslationError(TK::quotaExceeded)) << 1 << 0;
        QTest::newRow("server unavailable keeps its status")
            << "translator" << TranslationFailure(TranslationError::serverUnavailable(503)) << 1
            << 0;
        // One replacement is expected although it fails: the fake counts the attempt, and the
        // failure comes from its result.
        QTest::newRow("target changed")
            << "replacer" << TranslationFailure(SelectionError(SK::targetChanged)) << 1 << 1;
    }
    void cycleOutcome() {
        QFETCH(QString, failingStep);
        QFETCH(TranslationFailure, failure);
        QFETCH(int, translations);
        QFETCH(int, replacements);
        Fixture f;
        // The reader and the replacer report selection errors, the translator translation errors,
        // so the failure is unpacked to match. An empty step leaves the default results of the
        // fakes in place.
        if (failingStep == "reader")
            f.reader->result = fail(failure.selectionError());
        else if (failingStep == "translator")
            f.translator->result = fail(failure.translationError());
        else if (failingStep == "replacer")
            f.replacer->result = fail(failure.selectionError());

        f.press();

        const bool succeeds = failingStep.isEmpty();
        const TranslationActivity end =
            succeeds ? TranslationActivity::idle() : TranslationActivity::failed(failure);
        QCOMPARE(f.changes, (Activities{TranslationActivity::translating(), end}));
        QCOMPARE(f.alerts, succeeds ? 0 : 1);
        QCOMPARE(f.translator->calls.size(), translations);
        QCOMPARE(f.replacer->calls.size(), replacements);
    }

    void pressWhileBusy_onlyAlerts() {
        Fixture f;
        FakeGate gate;
        gate.close();
        f.translator->gate = &gate;
        // The coroutine runs at once up to its first real wait. When the call returns, the first
        // press already stands at the gate inside the translator, with key, selection and options
        // read.
        auto running = f.coordinator.translateSelection();
        QCOMPARE(gate.waiting(), 1);
        QCOMPARE(f.coordinator.activity(), TranslationActivity::translating());
        // The number of trust checks in one press is left open; what counts is that the second
        // press adds none.
        const int checks = f.trust->grantedChecks;

        // Returns while the first press is still held, which shows that the second is turned away
        // and not queued behind it.
        QCoro::waitFor(f.coordinator.translateSelection());

        QCOMPARE(f.alerts, 1);
        QCOMPARE(f.changes, Activities{TranslationActivity::translating()});
        QCOMPARE(f.trust->grantedChecks, checks);
        QCOMPARE(f.keyStore->readCount, 1);
        QCOMPARE(f.reader->readCount, 1);
        QCOMPARE(f.optionsCalls, 1);
        QCOMPARE(f.translator->calls.size(), 1);

        gate.open();
        // Opening the gate resumes the waiting cycle and runs it to its end directly, so no event
        // loop is needed before this check.
        QVERIFY(running.isReady());
        QCOMPARE(f.changes,
                 (Activities{TranslationActivity::translating(), TranslationActivity::idle()}));
        QCOMPARE(f.replacer->calls.size(), 1);
        QCOMPARE(f.alerts, 1);
    }

    // The translator's key provider takes the key that the press read, instead of reading the
    // store a second time; outside a press there is none to take.
    void keyReadForThePress_isHeldUntilItEnds() {
        Fixture f;
        FakeGate gate;
        gate.close();
        f.translator->gate = &gate;
        auto running = f.coordinator.translateSelection();
        QCOMPARE(f.keyRelay.heldKey(), std::optional<QString>(QStringLiteral("key:fx")));
        // Changing the store in mid-press makes the two sources differ, so the value returned
        // below tells which one was used.
        f.keyStore->key = QStringLiteral("changed meanwhile");
        QCOMPARE(f.keyRelay.keyProvider(*f.keyStore)(),
                 std::optional<QString>(QStringLiteral("key:fx")));
        QCOMPARE(f.keyStore->readCount, 1);

        gate.open();
        QVERIFY(running.isReady());
        QCOMPARE(f.keyRelay.heldKey(), std::nullopt);
        // With the press over the relay is empty, and the same provider falls back to the store:
        // it returns the new key and the read count goes from 1 to 2.
        QCOMPARE(f.keyRelay.keyProvider(*f.keyStore)(),
                 std::optional<QString>(QStringLiteral("changed meanwhile")));
        QCOMPARE(f.keyStore->readCount, 2);
    }

    void options_areReadOnceAfterTheRead() {
        Fixture f;
        FakeGate gate;
        gate.close();
        // The gate sits in the reader this time, so the options can be changed between the start
        // of the press and the end of the read.
        f.reader->gate = &gate;
        auto running = f.coordinator.translateSelection();
        QCOMPARE(f.optionsCalls, 0);

        f.options = {SourceLanguage::language(QStringLiteral("DE")),
                     QStringLiteral("EN-GB"),
                     {QStringLiteral("Be brief.")}};
        gate.open();

        QVERIFY(running.isReady());
        QCOMPARE(f.optionsCalls, 1);
        QCOMPARE(f.translator->calls.size(), 1);
        // The translator must see the values set while the read was waiting, not those in force
        // when the press began.
        QCOMPARE(f.translator->calls[0].options, f.options);
    }

    void equalActivity_notifiesOnce() {
        Fixture f;
        f.keyStore->key.reset();
        f.press();
        f.press();
        // The second press fails in the same way without passing through translating, so the
        // activity does not change and no signal follows. The alert still sounds for each press.
        QCOMPARE(f.changes, Activities{failed(TranslationError(TK::missingAPIKey))});
        QCOMPARE(f.alerts, 2);

        // The same failure again after a cycle in between is a change each time.
        f.keyStore->key = QStringLiteral("key:fx");
        f.translator->result = fail(TranslationError(TK::timedOut));
        f.press();
        f.press();
        const auto timedOut = failed(TranslationError(TK::timedOut));
        // Skips the missing-key change from the first half. Each timed-out press contributes two
        // changes, because translating lies between the equal failures.
        QCOMPARE(f.changes.mid(1), (Activities{TranslationActivity::translating(), timedOut,
                                               TranslationActivity::translating(), timedOut}));
    }
};

// No GUI is needed, but waitFor needs the event loop of the core application made here. The moc
// output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_TranslateSelectionCoordinator)
#include "tst_TranslateSelectionCoordinator.moc"
