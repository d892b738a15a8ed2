// Times the selection road against real target applications, inside the headless session:
//   tools/test-session.sh build/release/tools/bench/bench_selection [ROUNDS]
// Reports medians: the focused-object lookup (focus-event cache and active-window search, in a
// small window and in one with a menu bar and a few hundred widgets), read plus direct replacement
// on the accessibility road, and the clipboard road's copy and paste, each until the target shows
// the replaced text.
#include "AtspiAccessibilityStatus.h"
#include "AtspiFocusedText.h"
#include "ClipboardKeeper.h"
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

double median(QList<double> values) {
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

template<typename T> T await(QCoro::Task<T> task) {
    std::optional<T> result;
    auto body = [&]() -> QCoro::Task<> { result = co_await task; };
    auto running = body();
    TargetApplication::waitFor([&] { return result.has_value(); }, 10000);
    return *result;
}

void settle(int ms) {
    TargetApplication::waitFor([] { return false; }, ms);
}

const char* lookupName(AtspiFocusedText::Lookup lookup) {
    switch (lookup) {
    case AtspiFocusedText::Lookup::focusEvents:
        return "focus events";
    case AtspiFocusedText::Lookup::collection:
        return "collection";
    case AtspiFocusedText::Lookup::walk:
        return "walk";
    case AtspiFocusedText::Lookup::none:
        break;
    }
    return "none";
}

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
        const auto read = await(road.reader.read());
        if (!read)
            continue;
        accessible += read->source.isAccessibility();
        (void)await(road.replacer.replace(*read, QStringLiteral("the")));
        toReplaced << milliseconds(timer);
        TargetApplication::waitFor([&] { return app.text(QStringLiteral("entry")) == replaced; });
        toVisible << milliseconds(timer);
    }
    std::printf("  %-4s read + replace: %7.3f ms   until the target shows it: %7.3f ms   (%d/%d "
                "accessible)\n",
                kind == Target::gtk ? "GTK" : "Qt", median(toReplaced), median(toVisible),
                accessible, rounds);
}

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
        const auto read = await(road.reader.read());
        if (!read)
            continue;
        copies << milliseconds(timer);
        QElapsedTimer paste;
        paste.start();
        bool done = false;
        auto body = [&]() -> QCoro::Task<> {
            (void)co_await road.replacer.replace(*read, QStringLiteral("the"));
            done = true;
        };
        auto task = body();
        TargetApplication::waitFor([&] { return app.text(QStringLiteral("entry")) == replaced; });
        pasteVisible << milliseconds(paste);
        readToVisible << milliseconds(timer);
        TargetApplication::waitFor([&] { return done; }, 5000);
    }
    std::printf("  copy (read call to text): %7.3f ms   paste call to text shown: %7.3f ms   read "
                "call to text shown: %7.3f ms\n",
                median(copies), median(pasteVisible), median(readToVisible));
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("VERNEL_SOURCE_DIR"))
        qputenv("VERNEL_SOURCE_DIR", VERNEL_BENCH_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("VERNEL_BINARY_DIR"))
        qputenv("VERNEL_BINARY_DIR", VERNEL_BENCH_BINARY_DIR);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    ClipboardKeeper::setProgram(qEnvironmentVariable("VERNEL_BINARY_DIR") +
                                QStringLiteral("/src/vernel-clipboard-keeper"));
    AtspiAccessibilityStatus status;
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
    return 0;
}
