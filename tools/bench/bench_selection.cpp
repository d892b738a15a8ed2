// Times the selection road against real target applications, inside the headless session:
//   tools/test-session.sh build/release/tools/bench/bench_selection [ROUNDS]
// Reports medians: the focused-object lookup (among the objects named lately by events, and the
// walk of the active window, in a small window and in one with a menu bar and a few hundred
// widgets), read plus direct replacement on the accessibility road, the clipboard road's copy and
// paste, each until the target shows the replaced text; then the same for the desktop's own
// applications (LibreOffice Calc editing a cell, gnome-text-editor, Kate), with the road each
// takes.
#include "AtspiAccessibilityStatus.h"
#include "AtspiFocusedText.h"
#include "AwaitTask.h"
#include "ClipboardKeeper.h"
#include "CountingKeystrokes.h"
#include "DesktopApplication.h"
#include "PasteboardTextTransfer.h"
#include "SystemClock.h"
#include "SystemSelectionReader.h"
#include "SystemTextReplacer.h"
#include "TargetApplication.h"
#include "X11FrontApplication.h"
#include "X11SelectionPasteboard.h"
#include "XTestKeystrokeSender.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace {

using Target = TargetApplication::Kind;

// Takes its own copy, so sorting leaves the caller's samples in order. An even count averages the
// two middle values: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. An empty list gives -1, which
// in the report means that no round got as far as a sample.
double median(QList<double> values) {
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Goes through nanoseconds to keep the fraction of a millisecond: 1,500,000 ns gives 1.5.
double milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The condition never holds, so the wait ends only by its time limit.
void settle(int ms) {
    TargetApplication::waitFor([] { return false; }, ms);
}

// The switch has no default, so a compiler can warn when an enumerator is added; none leaves the
// switch for the final return.
const char* lookupName(AtspiFocusedText::Lookup lookup) {
    switch (lookup) {
    case AtspiFocusedText::Lookup::recent:
        return "recent";
    case AtspiFocusedText::Lookup::walk:
        return "walk";
    case AtspiFocusedText::Lookup::none:
        break;
    }
    return "none";
}

// Member order matters: members are built in the order they are declared, and transfer is made
// from clipboard, primary and keys, then reader and replacer from front, focus and transfer.
// Moving one above what it is built from would hand it an object not yet constructed.
struct Road {
    X11FrontApplication front;
    AtspiFocusedText focus;
    XTestKeystrokeSender keys{SystemClock::shared()};
    X11SelectionPasteboard clipboard{QClipboard::Clipboard};
    X11SelectionPasteboard primary{QClipboard::Selection};
    PasteboardTextTransfer transfer{clipboard, primary, keys, SystemClock::shared()};
    SystemSelectionReader reader{front, focus, transfer};
    SystemTextReplacer replacer{front, focus, transfer};
};

const QString original = QStringLiteral("Bonjour le monde");
const QString replaced = QStringLiteral("Bonjour the monde");

// Puts the entry back to its starting text, since the round before left "the" in it, then selects
// "le": "Bonjour " takes positions 0 to 7, so the word runs from 8 up to, but not including, 10.
// The selection is not tried when the text could not be set.
bool prepare(TargetApplication& app) {
    return app.setText(QStringLiteral("entry"), original) &&
           app.select(QStringLiteral("entry"), 8, 10);
}

void lookups(Road& road, Target kind, bool large, int rounds) {
    TargetApplication app;
    if (!app.startFixture(kind, true, large)) {
        std::printf("  could not start the fixture\n");
        return;
    }
    prepare(app);
    // Leaves time for the events of the new window and selection to arrive, since the quick lookup
    // works from objects that events named.
    settle(200);
    const qint32 pid = qint32(app.processId());
    QList<double> cached, searched;
    AtspiFocusedText::Lookup cachedPath = AtspiFocusedText::Lookup::none;
    AtspiFocusedText::Lookup searchPath = AtspiFocusedText::Lookup::none;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto element = road.focus.focusedElement(pid);
        cached << milliseconds(timer);
        // lastLookup() describes the latest call, so it is read before the search below replaces
        // it. The medians cover all rounds, while the path printed is that of the last one; a
        // lookup that finds nothing still counts its time and shows as "none".
        cachedPath = element ? road.focus.lastLookup() : AtspiFocusedText::Lookup::none;
        timer.restart();
        const auto found = road.focus.searchActiveWindow(pid);
        searched << milliseconds(timer);
        searchPath = found ? road.focus.lastLookup() : AtspiFocusedText::Lookup::none;
    }
    std::printf("  %-4s %-6s  lookup: %7.3f ms (%s)   active-window search: %7.3f ms (%s)\n",
                kind == Target::gtk ? "GTK" : "Qt", large ? "large" : "small", median(cached),
                lookupName(cachedPath), median(searched), lookupName(searchPath));
}

// Times a read and a replacement that are each awaited to the end. Both figures run from the same
// start, so the time until the text is visible includes the time of the replacement.
void accessibleRoad(Road& road, Target kind, int rounds) {
    TargetApplication app;
    if (!app.startFixture(kind)) {
        std::printf("  could not start the fixture\n");
        return;
    }
    QList<double> toReplaced, toVisible;
    int accessible = 0;
    for (int i = 0; i < rounds; ++i) {
        prepare(app);
        settle(50);
        QElapsedTimer timer;
        timer.start();
        const auto read = awaitTask(road.reader.read());
        // A failed read adds no sample, yet the round still counts in the total printed after the
        // slash.
        if (!read)
            continue;
        // Adds 1 for a read that came over accessibility and 0 for one that fell back to the
        // clipboard, so the printed count tells whether the medians really describe this road.
        accessible += read->source.isAccessibility();
        (void)awaitTask(road.replacer.replace(*read, QStringLiteral("the")));
        toReplaced << milliseconds(timer);
        TargetApplication::waitFor([&] { return app.text(QStringLiteral("entry")) == replaced; });
        toVisible << milliseconds(timer);
    }
    std::printf("  %-4s read + replace: %7.3f ms   until the target shows it: %7.3f ms   (%d/%d "
                "accessible)\n",
                kind == Target::gtk ? "GTK" : "Qt", median(toReplaced), median(toVisible),
                accessible, rounds);
}

// Starts the fixture with its accessibility bridge off, which leaves the reader and replacer the
// clipboard. The replacement is started but not awaited at once, so that the moment the text shows
// can be timed apart from the moment replace() finishes.
void clipboardRoad(Road& road, int rounds) {
    TargetApplication app;
    if (!app.startFixture(Target::gtk, false)) {
        std::printf("  could not start the fixture\n");
        return;
    }
    QList<double> copies, pasteVisible, readToVisible;
    for (int i = 0; i < rounds; ++i) {
        prepare(app);
        settle(50);
        QElapsedTimer timer;
        timer.start();
        const auto read = awaitTask(road.reader.read());
        if (!read)
            continue;
        copies << milliseconds(timer);
        QElapsedTimer paste;
        paste.start();
        bool done = false;
        // The coroutine reaches read, done and the lambda itself by reference, so all of them have
        // to outlive it; they are declared in the loop body, and the wait on done comes before
        // they go.
        auto body = [&]() -> QCoro::Task<> {
            (void)co_await road.replacer.replace(*read, QStringLiteral("the"));
            done = true;
        };
        // A QCoro task starts running when it is called, up to its first suspension; the waits
        // below then let it go on.
        auto task = body();
        TargetApplication::waitFor([&] { return app.text(QStringLiteral("entry")) == replaced; });
        pasteVisible << milliseconds(paste);
        readToVisible << milliseconds(timer);
        // Lets the replacement finish, for up to 5 seconds, before the next round resets the
        // entry.
        TargetApplication::waitFor([&] { return done; }, 5000);
    }
    std::printf("  copy (read call to text): %7.3f ms   paste call to text shown: %7.3f ms   read "
                "call to text shown: %7.3f ms\n",
                median(copies), median(pasteVisible), median(readToVisible));
}

// Tells the road from where the text was read and from the keystrokes sent during the round. A
// read over accessibility followed by at least one chord means that the text was pasted; with no
// chord it was written directly. A clipboard read is reported as clipboard both ways, whatever the
// count.
const char* roadName(const Selection& read, int chords) {
    if (!read.source.isAccessibility())
        return "clipboard read, clipboard write";
    return chords > 0 ? "AT-SPI read, clipboard write" : "AT-SPI read, AT-SPI write";
}

// Rounds on one of the desktop's applications: "le" becomes "the", and back ("the" becomes "le")
// in the text editors; Calc leaves the cell with Escape, which keeps it as it was.
void desktopApplication(Road& road, DesktopApplication::Kind kind, int rounds) {
    const char* name = DesktopApplication::name(kind);
    if (!DesktopApplication::isInstalled(kind)) {
        std::printf("  %-18s not installed\n", name);
        return;
    }
    DesktopApplication app(kind, road.focus);
    if (!app.start(kind == DesktopApplication::Kind::calc ? QStringLiteral("Bonjour le monde")
                                                          : QStringLiteral("Bonjour le monde\n"))) {
        std::printf("  %-18s did not start\n", name);
        return;
    }
    // Wraps the shared key sender in a counter. The transfer, reader and replacer are built anew
    // on top of it, because those in road send their keys past the counter; the clipboards, front
    // and focus objects are still the shared ones.
    CountingKeystrokes keys(road.keys);
    PasteboardTextTransfer transfer{road.clipboard, road.primary, keys, SystemClock::shared()};
    SystemSelectionReader reader{road.front, road.focus, transfer};
    SystemTextReplacer replacer{road.front, road.focus, transfer};
    const qint32 pid = qint32(app.processId());
    QList<double> lookups, walks, readTimes, toReplaced, toShown;
    AtspiFocusedText::Lookup walkPath = AtspiFocusedText::Lookup::none;
    QString taken = QStringLiteral("none");
    int done = 0;
    bool forth = true;
    for (int i = 0; i < rounds; ++i) {
        const QString from = forth ? QStringLiteral("le") : QStringLiteral("the");
        const QString to = forth ? QStringLiteral("the") : QStringLiteral("le");
        // The range follows the word now in place: "le" is 8 to 10, "the" is 8 to 11. When the
        // selection fails, the round is dropped before any sample and the direction stays as it
        // was.
        if (!app.select(8, 8 + int(from.size()), from))
            continue;
        settle(50);
        QElapsedTimer timer;
        timer.start();
        road.focus.focusedElement(pid);
        lookups << milliseconds(timer);
        timer.restart();
        const bool walked = road.focus.searchActiveWindow(pid).has_value();
        walks << milliseconds(timer);
        walkPath = walked ? road.focus.lastLookup() : AtspiFocusedText::Lookup::none;
        // Noted before the read, so the difference taken at the end of the round covers this round
        // only.
        const int chords = keys.chords;
        // The last restart of the round: the read, shown and done times all count from here, each
        // including the one before.
        timer.restart();
        const auto read = awaitTask(reader.read());
        readTimes << milliseconds(timer);
        if (!read)
            continue;
        // Still false after body() returns if replace() had to suspend, which is how the code
        // below tells a paste from a direct write.
        bool replacedNow = false;
        auto body = [&]() -> QCoro::Task<> {
            (void)co_await replacer.replace(*read, to);
            replacedNow = true;
        };
        auto task = body();
        const QString expected = QStringLiteral("Bonjour %1 monde").arg(to);
        // A direct write is over when replace() first returns. A paste is seen when the target
        // fetches the text: asking the target over the bus meanwhile would hold it up, since it
        // waits for our answer on the clipboard before it answers anything else.
        if (replacedNow)
            TargetApplication::waitFor(
                [&] { return app.shownText().value_or(QString()).startsWith(expected); }, 3000);
        else
            TargetApplication::waitFor([&] { return road.clipboard.wasTextFetched(); }, 3000);
        toShown << milliseconds(timer);
        // Waits for the coroutine to end before read, to and replacedNow go out of scope, since it
        // holds them by reference.
        TargetApplication::waitFor([&] { return replacedNow; }, 5000);
        toReplaced << milliseconds(timer);
        // Only a round whose text really changed counts as done and sets the road reported.
        // Comparing the start of the text lets the editors keep their final newline.
        if (!app.shownText().value_or(QString()).startsWith(expected))
            continue;
        taken = QString::fromLatin1(roadName(*read, keys.chords - chords));
        ++done;
        // Leaving the cell brings "le" back, so Calc goes the same way each round. The editors
        // keep the new word, so the next round has to select that one and turn it back.
        if (kind == DesktopApplication::Kind::calc)
            app.cancelEdit();
        else
            forth = !forth;
    }
    std::printf("  %-18s %s (%d/%d)\n", name, qPrintable(taken), done, rounds);
    std::printf("  %-18s lookup %7.3f ms   walk %7.3f ms (%s)   read %7.3f ms   read to text "
                "shown %7.3f ms   read + replace done %7.3f ms\n",
                "", median(lookups), median(walks), lookupName(walkPath), median(readTimes),
                median(toShown), median(toReplaced));
}

} // namespace

// Prepares the environment, turns accessibility on, then runs the sections one after the other
// over a single Road. A target that does not start prints a line and the run goes on, so the exit
// code is still 0.
int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    // The build's own paths fill in only when the variable is unset or empty, so a caller can
    // point to other folders.
    if (qEnvironmentVariableIsEmpty("VERNEL_SOURCE_DIR"))
        qputenv("VERNEL_SOURCE_DIR", VERNEL_BENCH_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("VERNEL_BINARY_DIR"))
        qputenv("VERNEL_BINARY_DIR", VERNEL_BENCH_BINARY_DIR);
    // Text that is not a number reads as 0 and is raised to 1, so "abc" runs one round; no
    // argument runs 20.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // Has to follow the defaults above, since it reads VERNEL_BINARY_DIR back from the
    // environment.
    ClipboardKeeper::setProgram(qEnvironmentVariable("VERNEL_BINARY_DIR") +
                                QStringLiteral("/src/vernel-clipboard-keeper"));
    AtspiAccessibilityStatus status;
    // Comes before the first target is started; without accessibility the lookups would have
    // nothing to measure, so the run stops here.
    if (!status.requestTrust()) {
        std::fprintf(stderr, "bench_selection: accessibility could not be turned on\n");
        return 1;
    }
    Road road;
    std::printf("Selection road, median of %d\n", rounds);
    std::printf("Focused-object lookup\n");
    for (const bool large : {false, true}) {
        lookups(road, Target::gtk, large, rounds);
        lookups(road, Target::qt, large, rounds);
    }
    std::printf("Accessibility road\n");
    accessibleRoad(road, Target::gtk, rounds);
    accessibleRoad(road, Target::qt, rounds);
    std::printf("Clipboard road (GTK without its accessibility bridge)\n");
    clipboardRoad(road, rounds);
    std::printf("Desktop applications\n");
    for (const auto kind : {DesktopApplication::Kind::calc, DesktopApplication::Kind::textEditor,
                            DesktopApplication::Kind::kate})
        desktopApplication(road, kind, rounds);
    return 0;
}
