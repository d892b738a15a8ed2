/*
 * Checks how text is copied from and pasted into another application through the clipboard, and
 * that the user's own contents come back afterwards. A fixture joins two fake selections, a fake
 * key sender and a fake clock, and plays the target application by running actions at set
 * milliseconds after the chord. Each test starts a coroutine, drives the clock until it sets a
 * flag, then compares contents, counters and times. The order matters: actions are scheduled
 * first, then the task is started, then time is moved. Since time is simulated, delays are checked
 * to the exact millisecond.
 */
#include "FakeClock.h"
#include "FakeKeystrokeSender.h"
#include "FakePasteboard.h"
#include "PasteboardTextTransfer.h"

#include <QTest>

#include <map>

using namespace std::chrono_literals;
using Snapshot = PasteboardSnapshot;

namespace {

// The user's clipboard: a text and a binary format, as another application left it.
Snapshot usersClipboard() {
    // One item with two formats. The binary one starts with a zero byte, so its length is given
    // explicitly: without the 3, the array would end at that byte and be empty. Comparing with
    // this snapshot later shows that formats other than text survive as well.
    return {{{{QStringLiteral("text/plain"), QByteArrayLiteral("user text")},
              {QStringLiteral("application/x-vernel-test"), QByteArray("\x00\xff\x01", 3)}}}};
}

// The window of the read is still in front when the paste goes.
bool targetInFront() {
    return true;
}

// The members are built in the order they are declared, and the later ones are given the earlier
// ones: the clock must come before the key sender, and all four before the transfer. The chord
// callback holds `this`, so a fixture must not be copied or moved.
struct Fixture {
    FakeClock clock;
    FakePasteboard clipboard;
    FakePasteboard primary;
    FakeKeystrokeSender keys{clock};
    PasteboardTextTransfer transfer{clipboard, primary, keys, clock};
    // Things the "target application" does, by milliseconds after the chord.
    std::map<int, std::function<void()>> afterChord;
    // Written by the callback at each chord, so a second chord would overwrite the first. It also
    // switches on the scheduled actions, which do not run while it is empty.
    std::optional<Clock::TimePoint> chordTime;
    // Keeps the first restore only; later ones show in the fake's own counter.
    std::optional<Clock::TimePoint> restoreTime;
    std::optional<Clock::TimePoint> doneTime;

    Fixture() {
        clipboard.contents = usersClipboard();
        keys.onChord = [this](const QString&) { chordTime = clock.now(); };
    }

    // Moves time on in steps of one millisecond until `done`, running the scheduled actions.
    void runUntil(const bool& done, std::chrono::milliseconds limit = 5s) {
        // `done` is a reference, so the loop sees the coroutine set it during a step. The limit is
        // simulated time: 5 s leaves room for the longest modifier wait of 150 ms and the paste
        // cap of 3000 ms. Reaching it raises no failure here, which is why callers check `done`
        // afterwards.
        const auto start = clock.now();
        while (!done && clock.now() - start < limit) {
            if (chordTime) {
                const int since = int(
                    std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - *chordTime)
                        .count());
                if (auto action = afterChord.find(since); action != afterChord.end()) {
                    // Taken out of the map before it runs, so each action runs once and may change
                    // the map itself without harming the iterator.
                    auto run = std::move(action->second);
                    afterChord.erase(action);
                    // An action can cause the restore directly, as a late fetch does. Counting
                    // around the action records that restore at the current millisecond; noticed
                    // only after the next advance, it would read 1204 instead of 1203.
                    const int restoresBefore = clipboard.restores;
                    run();
                    noteRestore(restoresBefore);
                }
            }
            // This second count catches restores set off by a timer. They happen while the clock
            // advances, so the time noted is the one just reached, such as 500 on the step from
            // 499.
            const int restoresBefore = clipboard.restores;
            clock.advance(1ms);
            noteRestore(restoresBefore);
        }
    }

    void noteRestore(int restoresBefore) {
        if (clipboard.restores != restoresBefore && !restoreTime)
            restoreTime = clock.now();
    }

    // Needs both a chord and a restore to have taken place, as it dereferences both times without
    // checking. Callers verify `restoreTime` first.
    std::chrono::milliseconds restoredAfterChord() const { return sinceChord(*restoreTime); }
    std::chrono::milliseconds sinceChord(Clock::TimePoint time) const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(time - *chordTime);
    }
};

} // namespace

class tst_PasteboardTextTransfer : public QObject {
    Q_OBJECT

private slots:
    // The copy ends when the target writes, not at the next poll.
    void copy_textWrittenLater_returnsItAtOnceAndRestoresTheUsersClipboard_data() {
        // The chosen times avoid any convenient rhythm: at 3 ms a result that waited for the next
        // poll would come late, and at 399 ms the write must still count although the timeout is
        // about to end the wait.
        QTest::addColumn<int>("writtenAt");
        QTest::newRow("between two polls") << 3;
        QTest::newRow("100 ms after the chord") << 100;
        QTest::newRow("just before the deadline") << 399;
    }

    void copy_textWrittenLater_returnsItAtOnceAndRestoresTheUsersClipboard() {
        QFETCH(int, writtenAt);
        Fixture f;
        // The spaces and the line break around the word must reach the caller untouched; a trimmed
        // result would fail the comparison.
        f.afterChord[writtenAt] = [&] {
            f.clipboard.takeOwnership(QStringLiteral("  selected\n"), 7);
        };
        std::optional<Result<QString, SelectionError>> result;
        bool done = false;
        // The lambda is stored in a named variable because its captures live in the lambda object,
        // not in the coroutine. It has to outlive the task; calling a temporary lambda would leave
        // the coroutine with dangling references after its first suspension. The other tests
        // follow the same pattern.
        auto body = [&]() -> QCoro::Task<> {
            result = co_await f.transfer.copySelection();
            f.doneTime = f.clock.now();
            done = true;
        };
        auto task = body();
        f.runUntil(done);
        QVERIFY(done);
        QCOMPARE(result->value(), QStringLiteral("  selected\n"));
        // Exact equality, with no tolerance: the write itself must resume the copy within the same
        // millisecond.
        QCOMPARE(f.sinceChord(*f.doneTime), std::chrono::milliseconds(writtenAt));
        QCOMPARE(f.clipboard.contents, usersClipboard());
        QCOMPARE(f.keys.calls, QStringList{QStringLiteral("copy")});
    }

    void copy_nothingCopied_failsAfterTheTimeoutWithoutTouchingTheClipboard_data() {
        QTest::addColumn<bool>("copiesEmptyText");
        QTest::newRow("no answer to the chord") << false;
        QTest::newRow("an empty text") << true;
    }

    void copy_nothingCopied_failsAfterTheTimeoutWithoutTouchingTheClipboard() {
        QFETCH(bool, copiesEmptyText);
        Fixture f;
        // Here the target does answer and takes the clipboard, but with nothing in it. The caller
        // gets the same error as with no answer at all.
        if (copiesEmptyText)
            f.afterChord[30] = [&] { f.clipboard.takeOwnership(QString(), 7); };
        std::optional<Result<QString, SelectionError>> result;
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            result = co_await f.transfer.copySelection();
            f.doneTime = f.clock.now();
            done = true;
        };
        auto task = body();
        f.runUntil(done);
        QVERIFY(done);
        QCOMPARE(result->error(), SelectionError(SelectionError::Kind::noSelection));
        // The full timeout is required only when nobody answers. How long the copy takes after an
        // empty text is left open.
        if (!copiesEmptyText)
            QCOMPARE(f.sinceChord(*f.doneTime), PasteboardTextTransfer::copyTimeout);
        // With no answer the clipboard was never replaced, so writing it back would be a needless
        // change. An empty text did replace it, so exactly one restore is due.
        QCOMPARE(f.clipboard.restores, copiesEmptyText ? 1 : 0);
        QCOMPARE(f.clipboard.contents, usersClipboard());
    }

    void copy_emptyClipboardBefore_isEmptiedAgain() {
        Fixture f;
        // An empty clipboard is a known state and is restored like any other, so the copied "x"
        // must not stay behind. A clipboard that could not be read is treated differently, as a
        // later test shows.
        f.clipboard.contents = {};
        f.afterChord[40] = [&] { f.clipboard.takeOwnership(QStringLiteral("x"), 7); };
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            (void)co_await f.transfer.copySelection();
            done = true;
        };
        auto task = body();
        f.runUntil(done);
        QCOMPARE(f.clipboard.contents, Snapshot{});
    }

    // The chord goes as soon as the user lets go of the modifiers, and at the latest once the
    // modifier wait has passed.
    void chord_waitsForTheModifiersUntilTheirReleaseOrTheDeadline_data() {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("releasedAt");
        QTest::addColumn<bool>("releasesModifiers");
        QTest::addColumn<int>("expectedChord");
        // A `releasedAt` of -1 means that no key is released. `releasesModifiers` tells whether
        // the key let go at that time also ends the modifier hold.
        QTest::newRow("nothing held") << false << -1 << false << 0;
        QTest::newRow("released between two polls") << true << 3 << true << 3;
        // The release at 3 ms changes nothing, and the chord still goes at 150 ms, not at 153: a
        // key event must not restart the wait.
        QTest::newRow("another key released, modifier still held") << true << 3 << false << 150;
        QTest::newRow("held throughout: the deadline") << true << -1 << false << 150;
    }

    void chord_waitsForTheModifiersUntilTheirReleaseOrTheDeadline() {
        QFETCH(bool, held);
        QFETCH(int, releasedAt);
        QFETCH(bool, releasesModifiers);
        QFETCH(int, expectedChord);
        // Copy and paste must obey the same wait, so each row runs both, with a fresh fixture each
        // time.
        for (const bool copying : {true, false}) {
            Fixture f;
            f.keys.modifiersHeld = held;
            // Serves either direction so that the task can finish: the new text answers a copy,
            // and the fetch answers a paste. It runs only once the chord has gone, so it cannot
            // affect the time being measured.
            f.afterChord[0] = [&] {
                f.clipboard.takeOwnership(QStringLiteral("x"), 7);
                f.clipboard.fetchText();
            };
            const auto start = f.clock.now();
            bool done = false;
            auto body = [&]() -> QCoro::Task<> {
                if (copying)
                    (void)co_await f.transfer.copySelection();
                else
                    co_await f.transfer.paste(QStringLiteral("traduction"), targetInFront);
                done = true;
            };
            auto task = body();
            // The release is played directly, not through `afterChord`, because those actions
            // start counting only when the chord has been sent.
            if (releasedAt >= 0) {
                f.clock.advance(std::chrono::milliseconds(releasedAt));
                f.keys.releaseKey(releasesModifiers);
            }
            f.runUntil(done);
            QVERIFY(f.chordTime);
            QCOMPARE(*f.chordTime - start, std::chrono::milliseconds(expectedChord));
            QCOMPARE(f.keys.calls.size(), 1);
        }
    }

    // The pasted text must stay on the clipboard until the target has fetched it: restoring on
    // a fixed delay let a busy target paste the user's old clipboard over the selection.
    void paste_restoresOnlyOnceTheTargetFetchedTheText_data() {
        QTest::addColumn<int>("fetchedAt");
        QTest::addColumn<int>("expectedRestore");
        // The restore waits for the fetch and for half a second, whichever is later: a fetch at 20
        // ms gives 500, one at 1203 ms gives 1203. With no fetch, shown as -1, it comes at 3000
        // ms.
        QTest::newRow("fetched at once: never before half a second") << 20 << 500;
        QTest::newRow("busy target fetches late, between two polls") << 1203 << 1203;
        QTest::newRow("never fetched: the cap") << -1 << 3000;
    }

    void paste_restoresOnlyOnceTheTargetFetchedTheText() {
        QFETCH(int, fetchedAt);
        QFETCH(int, expectedRestore);
        Fixture f;
        std::optional<QString> textWhenFetched;
        if (fetchedAt >= 0) {
            f.afterChord[fetchedAt] = [&] {
                // Read before the fetch is reported, because in the late case the fetch itself
                // triggers the restore and the user's old text would be seen instead.
                textWhenFetched = f.clipboard.string();
                f.clipboard.fetchText();
            };
        }
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            co_await f.transfer.paste(QStringLiteral("translation"), targetInFront);
            done = true;
        };
        auto task = body();
        f.runUntil(done);
        QVERIFY(done);
        if (fetchedAt >= 0)
            QCOMPARE(textWhenFetched, std::optional<QString>(QStringLiteral("translation")));
        QVERIFY(f.restoreTime);
        QCOMPARE(f.restoredAfterChord(), std::chrono::milliseconds(expectedRestore));
        QCOMPARE(f.clipboard.contents, usersClipboard());
    }

    void paste_anotherClientWritesMeanwhile_keepsItsContents() {
        Fixture f;
        // The write comes at 200 ms, before the earliest restore at 500 ms. From then on the
        // clipboard belongs to someone else, and putting the old contents back would destroy what
        // was just written.
        f.afterChord[200] = [&] { f.clipboard.takeOwnership(QStringLiteral("tool"), 9); };
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            co_await f.transfer.paste(QStringLiteral("translation"), targetInFront);
            done = true;
        };
        auto task = body();
        f.runUntil(done);
        QVERIFY(done);
        QCOMPARE(f.clipboard.restores, 0);
        QCOMPARE(f.clipboard.string(), std::optional<QString>(QStringLiteral("tool")));
    }

    // Quitting while a copy or a paste is under way gives the user's clipboard back at once.
    void quitUnderWay_restoresAtOnceAndOnlyOnce_data() {
        QTest::addColumn<bool>("copying");
        QTest::addColumn<bool>("targetAnswered");
        QTest::newRow("copy: the target wrote something else than text") << true << true;
        // It may still copy after we are gone.
        QTest::newRow("copy: the target has not answered the chord yet") << true << false;
        QTest::newRow("paste: the target has not fetched the text") << false << false;
    }

    void quitUnderWay_restoresAtOnceAndOnlyOnce() {
        QFETCH(bool, copying);
        QFETCH(bool, targetAnswered);
        Fixture f;
        if (targetAnswered) {
            f.afterChord[10] = [&] {
                // The fields are set by hand to imitate an owner offering only an image: the
                // change count goes up, but there is no text. The copy therefore keeps waiting,
                // with the user's contents already replaced.
                f.clipboard.contents = Snapshot{{{{QStringLiteral("image/png"), "png"}}}};
                ++f.clipboard.count;
            };
        }
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            if (copying)
                (void)co_await f.transfer.copySelection();
            else
                co_await f.transfer.paste(QStringLiteral("translation"), targetInFront);
            done = true;
        };
        auto task = body();
        // Both branches stop while the work is still pending. The copy goes through the loop so
        // that the action at 10 ms can run, and 100 ms is short of its timeout. The paste has
        // nothing scheduled, so one jump to 200 ms is enough, well before the half second.
        if (copying)
            f.runUntil(done, 100ms);
        else
            f.clock.advance(200ms);
        QVERIFY(f.chordTime);
        QVERIFY(!done);
        f.transfer.restorePendingNow();
        // Checked right after the call with no time moved, since on quitting there is no later
        // moment to wait for. In the unanswered copy the restore is made although the clipboard
        // has not changed yet, unlike after a plain timeout.
        QCOMPARE(f.clipboard.restores, 1);
        QCOMPARE(f.clipboard.contents, usersClipboard());
        // Lets the interrupted coroutine run to its end. It must notice that the contents were
        // already given back and not restore them a second time.
        f.runUntil(done);
        QVERIFY(done);
        QCOMPARE(f.clipboard.restores, 1);
    }

    // A clipboard whose owner answered nothing in time is no empty clipboard: emptying it would
    // lose more than leaving it as the copy or the paste left it.
    void unreadableClipboard_isNeverRestored_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("left");
        QTest::newRow("copy") << "copy"
                              << "selected";
        QTest::newRow("paste") << "paste"
                               << "traduction";
        QTest::newRow("terminal paste") << "terminal"
                                        << "traduction";
    }

    void unreadableClipboard_isNeverRestored() {
        QFETCH(QString, road);
        QFETCH(QString, left);
        Fixture f;
        f.clipboard.unreadable = true;
        // The primary selection stays readable while the clipboard is not. In the terminal row
        // this shows that each selection is judged on its own: one comes back, the other is left
        // alone.
        f.primary.takeOwnership(QStringLiteral("old primary"), 1234);
        const Snapshot primaryBefore = f.primary.contents;
        // One action covers the three roads. The copy gets its text, and the fetches on both
        // selections let either kind of paste go on without waiting for the cap.
        f.afterChord[20] = [&] {
            if (road == QLatin1String("copy"))
                f.clipboard.takeOwnership(QStringLiteral("selected"), 7);
            f.clipboard.fetchText();
            f.primary.fetchText();
        };
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            if (road == QLatin1String("copy"))
                (void)co_await f.transfer.copySelection();
            else if (road == QLatin1String("paste"))
                co_await f.transfer.paste(QStringLiteral("traduction"), targetInFront);
            else
                co_await f.transfer.pasteIntoTerminal(QStringLiteral("traduction"), targetInFront);
            done = true;
        };
        auto task = body();
        f.runUntil(done);
        QVERIFY(done);
        QCOMPARE(f.clipboard.restores, 0);
        QCOMPARE(f.clipboard.string(), std::optional<QString>(left));
        if (road == QLatin1String("terminal"))
            QCOMPARE(f.primary.contents, primaryBefore); // what could be read still comes back
    }

    void paste_writesOneItemWithTheMarkers() {
        Fixture f;
        std::optional<Snapshot> pasted;
        // The contents are captured at the chord itself, before the restore replaces them.
        f.afterChord[0] = [&] {
            pasted = f.clipboard.contents;
            f.clipboard.fetchText();
        };
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            co_await f.transfer.paste(QStringLiteral("traduction"), targetInFront);
            done = true;
        };
        auto task = body();
        f.runUntil(done);
        // The text and its markers must arrive in a single write. With a separate write for the
        // markers, a clipboard manager could see the text before learning that it should not be
        // kept.
        QCOMPARE(f.clipboard.writes, 1);
        // The lists are compared in order, so the text has to come first and the markers in this
        // sequence. Three of them count by their presence alone and carry no data; the last two
        // have a value.
        const QList<Snapshot::Entry> expected = {
            {QStringLiteral("text/plain"), QByteArrayLiteral("traduction")},
            {QStringLiteral("org.nspasteboard.TransientType"), {}},
            {QStringLiteral("org.nspasteboard.ConcealedType"), {}},
            {QStringLiteral("org.nspasteboard.AutoGeneratedType"), {}},
            {QStringLiteral("org.nspasteboard.source"), QByteArrayLiteral("merivault.Vernel")},
            {QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret")},
        };
        QCOMPARE(pasted->items, QList<QList<Snapshot::Entry>>{expected});
        QCOMPARE(f.keys.calls, QStringList{QStringLiteral("paste")});
    }

    void terminalCopy_readsThePrimarySelectionOnlyFromTheFrontTerminal_data() {
        QTest::addColumn<qint32>("owner");
        QTest::addColumn<bool>("expectText");
        // The owner is compared with the 1234 passed to the copy below. The text is the same in
        // all the rows, so ownership alone decides whether it is returned.
        QTest::newRow("owned by the terminal") << 1234 << true;
        QTest::newRow("owned by another client") << 99 << false;
        QTest::newRow("nobody owns it") << 0 << false;
    }

    void terminalCopy_readsThePrimarySelectionOnlyFromTheFrontTerminal() {
        QFETCH(qint32, owner);
        QFETCH(bool, expectText);
        Fixture f;
        f.primary.takeOwnership(QStringLiteral("ls -l"), owner);
        std::optional<Result<QString, SelectionError>> result;
        auto body = [&]() -> QCoro::Task<> {
            result = co_await f.transfer.copyTerminalSelection(1234);
        };
        auto task = body();
        // No clock step comes before this check: the primary selection is read directly, so the
        // result must be there as soon as the coroutine has been started.
        QVERIFY(result);
        QCOMPARE(result->hasValue(), expectText);
        if (expectText)
            QCOMPARE(result->value(), QStringLiteral("ls -l"));
        // Selecting text in the terminal has already filled the primary selection, so no copy
        // chord may be sent.
        QVERIFY(f.keys.calls.isEmpty());
    }

    void terminalPaste_usesShiftInsertThroughBothSelectionsAndRestoresBoth() {
        Fixture f;
        f.primary.takeOwnership(QStringLiteral("old primary"), 1234);
        const Snapshot primaryBefore = f.primary.contents;
        std::optional<QString> clipboardAtChord, primaryAtChord;
        // Runs in the millisecond of the chord, so it shows that both selections already held the
        // translation when the keys went out. Written any later, the terminal could paste the old
        // text.
        f.afterChord[0] = [&] {
            clipboardAtChord = f.clipboard.string();
            primaryAtChord = f.primary.string();
        };
        // The terminal fetches from the primary selection only, and yet both selections must
        // return to what they held before.
        f.afterChord[30] = [&] { f.primary.fetchText(); };
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            co_await f.transfer.pasteIntoTerminal(QStringLiteral("traduction"), targetInFront);
            done = true;
        };
        auto task = body();
        f.runUntil(done);
        QVERIFY(done);
        QCOMPARE(f.keys.calls, QStringList{QStringLiteral("terminalPaste")});
        QCOMPARE(clipboardAtChord, std::optional<QString>(QStringLiteral("traduction")));
        QCOMPARE(primaryAtChord, std::optional<QString>(QStringLiteral("traduction")));
        QCOMPARE(f.clipboard.contents, usersClipboard());
        QCOMPARE(f.primary.contents, primaryBefore);
    }
};

// Builds a separate test program with its own main function, again without a display, since the
// clipboard and the keys are fakes.
QTEST_GUILESS_MAIN(tst_PasteboardTextTransfer)
#include "tst_PasteboardTextTransfer.moc"
