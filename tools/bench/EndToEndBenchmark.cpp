// Measures the built vernel executable inside the headless session and prints the figures beside
// their goals:
//   - launch to hot key ready: from starting the process to Alt+T being grabbed on the root window
//     (probed with our own grab of Alt+T, at most once a millisecond, the server grabbed
//     meanwhile);
//   - resident memory (VmRSS) once started and idle, and after a clipboard-road translation over a
//     48 MB image on the clipboard: while its keeper serves the image, and once another
//     application has copied over it;
//   - CPU time and wake-ups over an idle period, per thread: utime + stime of
//   /proc/PID/task/TID/stat,
//     the run time and run count of .../schedstat, and the voluntary and involuntary context
//     switches of .../status. Nothing else runs in the session meanwhile except an idle clipboard
//     owner, and this process does not talk to Vernel, so every switch is Vernel's own;
//   - Alt+T press (XTest events flushed to the server) to the translation visible in the target
//     (the first frame the target paints after its text became the translation), against the fake
//     DeepL server without delay, on the AT-SPI road (a GTK entry) and on the clipboard road (the
//     same entry with the accessibility bridge off), the user's clipboard held by another process;
//   - the AT-SPI road against its floor: what no road can save, the DeepL answer (a translate
//     through our client, on a warm connection) plus the target's own write (the same text put
//     over the same selection directly through AT-SPI, until the target has drawn it);
//   - Alt+T press to the translation shown in the desktop's own applications (LibreOffice Calc
//     editing cell A1, gnome-text-editor, Kate), a word selected in them with the keyboard: until
//     the application announces the insertion of the translation on the AT-SPI bus
//     (object:text-changed, received here as it comes, without asking the application anything,
//     which polling its text would do, holding it up while Vernel talks to it).
// Each translation row names the road it took, seen from the CLIPBOARD's owners over the round:
// none changed on the AT-SPI road; Vernel (or its keeper) took it for a paste; the application
// took it for a copy.
//
//   tools/test-session.sh build/release/tools/bench/vernel_bench [--runs N] [--app-runs N]
//   [--launches N] [--idle-seconds N] [--vernel PATH] [--applications-only]
// --vernel measures another vernel executable than the build's own, such as an older build (its
// vernel-clipboard-keeper beside it). --applications-only measures the desktop's applications
// alone.
#include "AtspiFocusedText.h"
#include "AtspiTextChanges.h"
#include "ClipboardOwner.h"
#include "ClipboardOwnerChanges.h"
#include "DeepLClient.h"
#include "DesktopApplication.h"
#include "FakeDeepLServer.h"
#include "SystemClock.h"
#include "TargetApplication.h"
#include "VernelProcess.h"
#include "XTestKeyboard.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString apiKey = QStringLiteral("bench-0123456789:fx");
const QByteArray translation = "Hallo Welt, wie geht es dir?";
const QString userText = QStringLiteral("Presse-papiers de l’utilisateur ✓");
const QString binaryType = QStringLiteral("application/x-vernel-sample");

qint64 nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

double milliseconds(qint64 nanoseconds) {
    return double(nanoseconds) / 1e6;
}

void idle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Summary {
    double median = 0;
    double minimum = 0;
    double maximum = 0;
};

Summary summarize(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0)
        return {};
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

QString figure(const Summary& s) {
    return QStringLiteral("median %1 ms (min %2, max %3)")
        .arg(s.median, 0, 'f', 1)
        .arg(s.minimum, 0, 'f', 1)
        .arg(s.maximum, 0, 'f', 1);
}

void printGoal(const char* what, const QString& figure, const char* goal, bool met) {
    std::printf("  %-44s %-40s goal %-14s %s\n", what, qPrintable(figure), goal,
                met ? "met" : "MISSED");
}

// The road of one translation, from the processes that took the CLIPBOARD meanwhile.
QString roadOf(const QList<qint64>& owners, qint64 target) {
    if (owners.contains(target))
        return QStringLiteral("clipboard read, clipboard write");
    return owners.isEmpty() ? QStringLiteral("AT-SPI read, AT-SPI write")
                            : QStringLiteral("AT-SPI read, clipboard write");
}

// How many rounds took each road.
using RoadTally = QMap<QString, int>;

QString describe(const RoadTally& roads) {
    QStringList parts;
    for (auto it = roads.cbegin(); it != roads.cend(); ++it)
        parts << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

QByteArray binarySample() {
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(char(i * 7 % 256));
    return bytes;
}

// One thread's counters, from /proc/PID/task/TID.
struct ThreadCounters {
    QString name;
    qint64 cpuTicks = 0;
    qint64 runNanoseconds = 0;
    qint64 runCount = 0;
    qint64 voluntarySwitches = 0;
    qint64 involuntarySwitches = 0;
};

QByteArray readProc(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 statusField(const QByteArray& status, const QByteArray& name) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QMap<qint64, ThreadCounters> threadCounters(qint64 pid) {
    QMap<qint64, ThreadCounters> threads;
    const QString taskFolder = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(taskFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = taskFolder + QLatin1Char('/') + tid;
        ThreadCounters counters;
        counters.name = QString::fromUtf8(readProc(folder + QStringLiteral("/comm")).trimmed());
        const QByteArray stat = readProc(folder + QStringLiteral("/stat"));
        // Fields after the parenthesized name start at field 3: utime is 14, stime 15.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        counters.cpuTicks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
        const QList<QByteArray> schedstat =
            readProc(folder + QStringLiteral("/schedstat")).trimmed().split(' ');
        counters.runNanoseconds = schedstat.value(0).toLongLong();
        counters.runCount = schedstat.value(2).toLongLong();
        const QByteArray status = readProc(folder + QStringLiteral("/status"));
        counters.voluntarySwitches = statusField(status, "voluntary_ctxt_switches");
        counters.involuntarySwitches = statusField(status, "nonvoluntary_ctxt_switches");
        threads.insert(tid.toLongLong(), counters);
    }
    return threads;
}

qint64 residentKilobytes(qint64 pid, const QByteArray& field = "VmRSS") {
    return statusField(readProc(QStringLiteral("/proc/%1/status").arg(pid)), field);
}

class EndToEndBenchmark {
public:
    int runs = 20;
    int appRuns = 10;
    int launches = 10;
    int idleSeconds = 60;

    bool prepare() {
        if (!QFile::exists(VernelProcess::executable())) {
            std::fprintf(stderr, "no executable at %s\n", qPrintable(VernelProcess::executable()));
            return false;
        }
        if (!m_keyboard.isUsable() || m_keyboard.isAltTGrabbed() || !m_owners.isUsable()) {
            std::fprintf(stderr, "no usable X keyboard, Alt+T already taken, or no XFixes and "
                                 "X-Resource to see the clipboard's owners\n");
            return false;
        }
        QObject::connect(&m_server, &FakeDeepLServer::requestReceived,
                         [this](const FakeDeepLServer::Request& request) {
                             if (request.target.endsWith("/v2/translate"))
                                 m_translateRequestAt = nowNanoseconds();
                         });
        m_server.setAcceptedKey(apiKey);
        m_server.setTranslation(translation, "FR");
        const bool ready =
            VernelProcess::enableAccessibility() && VernelProcess::storeAPIKey(apiKey) &&
            VernelProcess::writeDefaults(
                {{QStringLiteral("translation.targetLanguage"), QStringLiteral("de")}}) &&
            m_clipboard.start(
                {{QStringLiteral("text/plain"), userText.toUtf8()}, {binaryType, binarySample()}});
        if (!ready)
            std::fprintf(
                stderr,
                "could not prepare the session (accessibility, key, settings, clipboard)\n");
        return ready;
    }

    void measureLaunches() {
        std::vector<double> times;
        int failures = 0;
        for (int i = 0; i < launches; ++i) {
            if (!TargetApplication::waitFor([this] { return !m_keyboard.isAltTGrabbed(); }, 5000))
                break;
            VernelProcess vernel;
            const qint64 start = nowNanoseconds();
            vernel.start(m_server.baseURL());
            // waitFor polls at most once a millisecond.
            if (TargetApplication::waitFor([this] { return m_keyboard.isAltTGrabbed(); }, 10000))
                times.push_back(milliseconds(nowNanoseconds() - start));
            else
                ++failures;
            TargetApplication::waitFor([] { return VernelProcess::isNameOwned(); }, 5000);
            vernel.stop();
            TargetApplication::waitFor([] { return !VernelProcess::isNameOwned(); }, 5000);
        }
        std::printf("Launch to hot key ready (%d launches", launches);
        if (!times.empty())
            std::printf(", first %.1f ms", times.front());
        std::printf(", %d without a grab within 10 s)\n", failures);
        const Summary s = summarize(times);
        printGoal("launch to Alt+T grabbed", figure(s), "< 200 ms",
                  !times.empty() && failures == 0 && s.median < 200);
    }

    bool startVernel() {
        if (!m_vernel.start(m_server.baseURL()) ||
            !TargetApplication::waitFor([] { return VernelProcess::isNameOwned(); }, 10000) ||
            !TargetApplication::waitFor([this] { return m_keyboard.isAltTGrabbed(); }, 5000)) {
            std::fprintf(stderr, "vernel did not come up:\n%s\n", m_vernel.output().constData());
            return false;
        }
        return true;
    }

    void measureMemory(const char* when) {
        const qint64 pid = m_vernel.processId();
        const qint64 rss = residentKilobytes(pid);
        if (m_idleResident == 0)
            m_idleResident = rss;
        std::printf("Memory %s: VmRSS %.1f MB, VmHWM %.1f MB\n", when, rss / 1024.0,
                    residentKilobytes(pid, "VmHWM") / 1024.0);
        printGoal("idle resident memory (VmRSS)",
                  QStringLiteral("%1 MB").arg(rss / 1024.0, 0, 'f', 1), "< 40 MB",
                  rss > 0 && rss < 40 * 1024);
    }

    void measureIdle(const char* when) {
        const qint64 pid = m_vernel.processId();
        const auto before = threadCounters(pid);
        idle(idleSeconds * 1000);
        const auto after = threadCounters(pid);
        std::printf("Idle for %d s %s (per thread: CPU ticks of %ld Hz, run time, runs, voluntary "
                    "and involuntary switches)\n",
                    idleSeconds, when, sysconf(_SC_CLK_TCK));
        ThreadCounters total;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const ThreadCounters start = before.value(it.key(), ThreadCounters{it->name});
            const ThreadCounters delta{it->name,
                                       it->cpuTicks - start.cpuTicks,
                                       it->runNanoseconds - start.runNanoseconds,
                                       it->runCount - start.runCount,
                                       it->voluntarySwitches - start.voluntarySwitches,
                                       it->involuntarySwitches - start.involuntarySwitches};
            std::printf("    %-7lld %-16s %3lld ticks %10.3f ms %5lld runs %5lld voluntary %5lld "
                        "involuntary%s\n",
                        it.key(), qPrintable(delta.name), delta.cpuTicks,
                        milliseconds(delta.runNanoseconds), delta.runCount, delta.voluntarySwitches,
                        delta.involuntarySwitches, before.contains(it.key()) ? "" : " (new)");
            total.cpuTicks += delta.cpuTicks;
            total.runNanoseconds += delta.runNanoseconds;
            total.voluntarySwitches += delta.voluntarySwitches;
            total.involuntarySwitches += delta.involuntarySwitches;
        }
        printGoal("idle CPU time",
                  QStringLiteral("%1 ms (%2 ticks)")
                      .arg(milliseconds(total.runNanoseconds), 0, 'f', 3)
                      .arg(total.cpuTicks),
                  "none", total.runNanoseconds == 0);
        printGoal("idle wake-ups (context switches)",
                  QStringLiteral("%1 voluntary, %2 involuntary")
                      .arg(total.voluntarySwitches)
                      .arg(total.involuntarySwitches),
                  "none", total.voluntarySwitches == 0 && total.involuntarySwitches == 0);
    }

    void measureTranslations(bool accessible) {
        const char* road =
            accessible ? "AT-SPI road (GTK entry)" : "clipboard road (GTK entry, no AT bridge)";
        TargetApplication app;
        if (!app.startFixture(TargetApplication::Kind::gtk, accessible)) {
            std::printf("Translation, %s: the fixture did not start\n", road);
            return;
        }
        const QString before =
            QStringLiteral("Voilà :  Bonjour tout le monde, comment ça va ?  Fin");
        const int start = 7, end = 49;
        const QString expected =
            QStringLiteral("Voilà :  ") + QString::fromUtf8(translation) + QStringLiteral("  Fin");
        const QString watched =
            QString::fromUtf8(QJsonDocument(QJsonArray{expected}).toJson(QJsonDocument::Compact))
                .mid(1)
                .chopped(1);
        const int warmUps = 2;
        std::vector<double> visible, changed, requested, repainted;
        int failures = 0;
        RoadTally roads;
        for (int i = 0; i < warmUps + runs; ++i) {
            giveClipboardBack();
            app.setText(QStringLiteral("entry"), before);
            app.select(QStringLiteral("entry"), start, end);
            // As a user's selection is, drawn before the press.
            idle(50);
            app.command(QStringLiteral("watch entry ") + watched);
            m_translateRequestAt = 0;
            const qint64 pressed = nowNanoseconds();
            m_keyboard.pressAltT();
            const QJsonObject seen = app.command(QStringLiteral("seen"), 5000);
            if (seen.isEmpty()) {
                ++failures;
            } else if (i >= warmUps) {
                visible.push_back(
                    milliseconds(qint64(seen.value(QStringLiteral("drawn")).toDouble()) - pressed));
                changed.push_back(milliseconds(
                    qint64(seen.value(QStringLiteral("changed")).toDouble()) - pressed));
                requested.push_back(milliseconds(m_translateRequestAt - pressed));
                const QJsonArray paints = seen.value(QStringLiteral("paints")).toArray();
                if (!paints.isEmpty())
                    repainted.push_back(milliseconds(
                        qint64(paints.first().toArray().first().toDouble()) - pressed));
            }
            settle();
            if (!seen.isEmpty() && i >= warmUps)
                ++roads[roadOf(m_owners.owners(), app.processId())];
        }
        if (failures > 0)
            std::printf("    vernel said:\n%s\n", m_vernel.output().right(2000).constData());
        const Summary v = summarize(visible);
        const Summary c = summarize(changed);
        const Summary r = summarize(requested);
        std::printf("Translation, %s: %zu measured after %d warm-ups, %d without the translation "
                    "within 5 s\n",
                    road, visible.size(), warmUps, failures);
        std::printf("    road taken: %s\n", qPrintable(describe(roads)));
        std::printf("    translate request at the server: %s\n", qPrintable(figure(r)));
        std::printf("    text changed in the target:      %s\n", qPrintable(figure(c)));
        std::printf("    the target's first frame:        %s\n",
                    qPrintable(figure(summarize(repainted))));
        const double goal = accessible ? 25 : 60;
        if (accessible)
            m_accessibleVisible = visible.empty() ? -1 : v.median;
        printGoal(accessible ? "Alt+T to visible, AT-SPI road" : "Alt+T to visible, clipboard road",
                  figure(v), accessible ? "< 25 ms" : "< 60 ms",
                  !visible.empty() && failures == 0 && v.median < goal);
    }

    // What the AT-SPI road cannot go below: the DeepL answer, and the target's own write of the
    // same text over the same selection until it is drawn.
    void measureFloor() {
        const auto session = DeepLClient::makeSession();
        DeepLClient client(*session, [] { return apiKey; }, SystemClock::shared(),
                           {m_server.baseURL(), m_server.baseURL()});
        const TranslationOptions options{SourceLanguage::automatic(), QStringLiteral("de"), {}};
        std::vector<double> answers;
        for (int i = 0; i < 2 + runs; ++i) {
            const qint64 start = nowNanoseconds();
            bool translated = false;
            QCoro::waitFor([&]() -> QCoro::Task<> {
                const auto result = co_await client.translate(
                    QStringLiteral("Bonjour tout le monde, comment ça va ?"), options);
                translated = result.hasValue();
            }());
            if (translated && i >= 2)
                answers.push_back(milliseconds(nowNanoseconds() - start));
        }

        TargetApplication app;
        AtspiFocusedText focus;
        if (!app.startFixture(TargetApplication::Kind::gtk, true)) {
            std::printf("Floor of the AT-SPI road: the fixture did not start\n");
            return;
        }
        const QString before =
            QStringLiteral("Voilà :  Bonjour tout le monde, comment ça va ?  Fin");
        const QString written =
            QStringLiteral("  ") + QString::fromUtf8(translation) + QStringLiteral("  ");
        const QString expected = QStringLiteral("Voilà :") + written + QStringLiteral("Fin");
        const QString watched =
            QString::fromUtf8(QJsonDocument(QJsonArray{expected}).toJson(QJsonDocument::Compact))
                .mid(1)
                .chopped(1);
        std::vector<double> writes;
        for (int i = 0; i < 2 + runs; ++i) {
            app.setText(QStringLiteral("entry"), before);
            app.select(QStringLiteral("entry"), 7, 49);
            idle(50);
            app.command(QStringLiteral("watch entry ") + watched);
            const auto element = focus.focusedElement(qint32(app.processId()));
            const qint64 start = nowNanoseconds();
            if (!element || focus.setSelectedText(*element, written) !=
                                FocusedTextAccessing::WriteResult::written)
                continue;
            const QJsonObject seen = app.command(QStringLiteral("seen"), 5000);
            if (!seen.isEmpty() && i >= 2)
                writes.push_back(
                    milliseconds(qint64(seen.value(QStringLiteral("drawn")).toDouble()) - start));
            idle(50);
        }
        const Summary a = summarize(answers);
        const Summary w = summarize(writes);
        const double floor = a.median + w.median;
        std::printf("Floor of the AT-SPI road: DeepL answer median %.1f ms (min %.1f, max %.1f), "
                    "direct write to visible median %.1f ms (min %.1f, max %.1f)\n",
                    a.median, a.minimum, a.maximum, w.median, w.minimum, w.maximum);
        const double ratio =
            floor > 0 && m_accessibleVisible > 0 ? m_accessibleVisible / floor : -1;
        printGoal("Alt+T to visible against the floor",
                  QStringLiteral("%1 ms = %2 x floor of %3 ms")
                      .arg(m_accessibleVisible, 0, 'f', 1)
                      .arg(ratio, 0, 'f', 2)
                      .arg(floor, 0, 'f', 1),
                  "<= 1.3 x floor", ratio > 0 && ratio <= 1.3);
    }

    // Alt+T on a word selected with the keyboard in one of the desktop's applications: "le" becomes
    // "un", and back in the text editors; Calc leaves the cell with Escape, which keeps it as it
    // was. The two words share no letter at either end, because Calc announces only the letters
    // that changed.
    void measureApplication(DesktopApplication::Kind kind) {
        const char* name = DesktopApplication::name(kind);
        if (!DesktopApplication::isInstalled(kind)) {
            std::printf("Translation, %s: not installed, skipped\n", name);
            return;
        }
        const bool calc = kind == DesktopApplication::Kind::calc;
        AtspiFocusedText focus;
        DesktopApplication app(kind, focus);
        std::optional<AtspiTextChanges> changes;
        // Calc's window may show before Calc is on the bus.
        if (app.start(calc ? QStringLiteral("Bonjour le monde")
                           : QStringLiteral("Bonjour le monde\n")))
            TargetApplication::waitFor([&] { return changes.emplace(app.processId()).isUsable(); },
                                       20000);
        if (!changes || !changes->isUsable()) {
            std::printf("Translation, %s: the application did not start\n", name);
            return;
        }
        const int warmUps = 1;
        std::vector<double> shown, requested;
        RoadTally roads;
        int unselected = 0, failures = 0;
        for (int i = 0; i < warmUps + appRuns; ++i) {
            // From what the text holds now, whatever the last round left.
            const bool forth =
                !app.shownText().value_or(QString()).startsWith(QStringLiteral("Bonjour un "));
            const QString from = forth ? QStringLiteral("le") : QStringLiteral("un");
            const QString to = forth ? QStringLiteral("un") : QStringLiteral("le");
            m_server.setTranslation(to.toUtf8(), "FR");
            giveClipboardBack();
            if (!app.select(8, 8 + int(from.size()), from)) {
                ++unselected;
                continue;
            }
            idle(50);
            changes->clear();
            m_translateRequestAt = 0;
            const qint64 pressed = nowNanoseconds();
            m_keyboard.pressAltT();
            const std::optional<qint64> inserted = changes->waitForInsertion(to, 5000);
            settle();
            // Our own look-up may miss the text once in a while, as Vernel's can: ask again.
            const QString expected = QStringLiteral("Bonjour %1 monde").arg(to);
            QString text;
            TargetApplication::waitFor(
                [&] {
                    text = app.shownText().value_or(QString());
                    return text.startsWith(expected);
                },
                2000);
            if (!inserted || !text.startsWith(expected)) {
                ++failures;
                std::printf("    round %d: \"%s\" shown, %s\n", i, qPrintable(text),
                            inserted ? "its insertion announced" : "no insertion announced");
            } else if (i >= warmUps) {
                shown.push_back(milliseconds(*inserted - pressed));
                requested.push_back(milliseconds(m_translateRequestAt - pressed));
                ++roads[roadOf(m_owners.owners(), app.processId())];
            }
            // The bench's Alt+T is one burst: its Alt release reaches the application before
            // Vernel sees the press, too early for Vernel to keep the Alt from seeming alone (a
            // person lets go later), and Kate then sometimes opens its menu bar.
            app.cancelEdit();
        }
        m_server.setTranslation(translation, "FR");
        if (failures > 0)
            std::printf("    vernel said:\n%s\n", m_vernel.output().right(2000).constData());
        std::printf("Translation, %s%s: %zu measured after %d warm-up, %d not selected, %d "
                    "without the translation within 5 s\n",
                    name, calc ? " (cell A1 being edited)" : "", shown.size(), warmUps, unselected,
                    failures);
        std::printf("    road taken: %s\n", qPrintable(describe(roads)));
        std::printf("    translate request at the server: %s\n",
                    qPrintable(figure(summarize(requested))));
        std::printf("    Alt+T to the insertion announced: %s\n",
                    qPrintable(figure(summarize(shown))));
    }

    void stop() { m_vernel.stop(); }

    // Once its keeper serves the user's clipboard, Vernel keeps no copy of it, however large.
    void measureLargeClipboard() {
        const char* row =
            "Memory, a 48 MB image on the clipboard through a clipboard-road translation";
        QTemporaryDir folder;
        QByteArray image(48 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < image.size(); ++i)
            image[i] = char((i * 7919) >> 3);
        QFile file(folder.filePath(QStringLiteral("image.png")));
        TargetApplication owner;
        TargetApplication app;
        const bool ready =
            file.open(QIODevice::WriteOnly) && file.write(image) == image.size() &&
            (file.close(), true) &&
            owner.startHelper(qEnvironmentVariable("VERNEL_BINARY_DIR") +
                                  QStringLiteral("/tools/fixtures/clipboard_owner"),
                              {QStringLiteral("image/png=@") + file.fileName()}) &&
            app.startFixture(TargetApplication::Kind::gtk, false) &&
            app.setText(QStringLiteral("entry"), QStringLiteral("Bonjour le monde")) &&
            app.select(QStringLiteral("entry"), 0, 16);
        if (!ready) {
            std::printf("%s: the image's owner or the fixture did not start\n", row);
            return;
        }
        image = QByteArray();
        m_owners.clear();
        m_keyboard.pressAltT();
        // The keeper serves the image once it is the owner after Vernel's restore of the paste.
        const qint64 vernel = m_vernel.processId();
        const bool served = TargetApplication::waitFor(
            [&] {
                const QList<qint64> seen = m_owners.owners();
                return seen.count(vernel) >= 3 && !seen.isEmpty() && seen.last() != vernel &&
                       seen.last() != app.processId() && seen.last() != 0;
            },
            20000);
        if (!served) {
            std::printf("%s: no keeper took the image over within 20 s\n", row);
            std::printf("    vernel said:\n%s\n", m_vernel.output().right(2000).constData());
            return;
        }
        idle(1000);
        const qint64 serving = residentKilobytes(vernel);
        m_clipboard.take();
        idle(1000);
        const qint64 after = residentKilobytes(vernel);
        std::printf("%s: VmRSS %.1f MB while its keeper serves it, %.1f MB once another "
                    "application has copied (%.1f MB at rest)\n",
                    row, serving / 1024.0, after / 1024.0, m_idleResident / 1024.0);
        printGoal("resident memory while a keeper serves the image",
                  QStringLiteral("%1 MB").arg(serving / 1024.0, 0, 'f', 1), "< rest + 10 MB",
                  serving > 0 && serving < m_idleResident + 10 * 1024);
        m_owners.clear();
    }

private:
    // Lets the translation end: the clipboard road gives the user's clipboard back half a second
    // after its paste.
    void settle() {
        if (!m_owners.owners().isEmpty())
            TargetApplication::waitFor(
                [] {
                    return ClipboardOwner::read(QStringLiteral("UTF8_STRING")) == userText.toUtf8();
                },
                3000);
        idle(150);
    }

    // The user's clipboard back with its owner, after a round that took it, and the owners'
    // changes counted from here.
    void giveClipboardBack() {
        if (!m_owners.owners().isEmpty())
            m_clipboard.take();
        m_owners.clear();
    }

    FakeDeepLServer m_server;
    XTestKeyboard m_keyboard;
    ClipboardOwner m_clipboard;
    ClipboardOwnerChanges m_owners;
    VernelProcess m_vernel;
    qint64 m_translateRequestAt = 0;
    double m_accessibleVisible = -1;
    qint64 m_idleResident = 0;
};

std::optional<QString> textOption(const QStringList& arguments, const QString& name) {
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

std::optional<int> option(const QStringList& arguments, const QString& name) {
    const std::optional<QString> text = textOption(arguments, name);
    return text ? std::optional<int>(text->toInt()) : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("VERNEL_SOURCE_DIR"))
        qputenv("VERNEL_SOURCE_DIR", VERNEL_BENCH_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("VERNEL_BINARY_DIR"))
        qputenv("VERNEL_BINARY_DIR", VERNEL_BENCH_BINARY_DIR);
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList arguments = QCoreApplication::arguments();
    EndToEndBenchmark bench;
    bench.runs = option(arguments, QStringLiteral("--runs")).value_or(bench.runs);
    bench.appRuns = option(arguments, QStringLiteral("--app-runs")).value_or(bench.appRuns);
    bench.launches = option(arguments, QStringLiteral("--launches")).value_or(bench.launches);
    bench.idleSeconds =
        option(arguments, QStringLiteral("--idle-seconds")).value_or(bench.idleSeconds);
    if (const std::optional<QString> vernel = textOption(arguments, QStringLiteral("--vernel")))
        VernelProcess::setExecutable(QFileInfo(*vernel).absoluteFilePath());
    if (!bench.prepare())
        return 1;
    std::printf("Vernel end to end, headless session (Xvfb, openbox, AT-SPI bus, gnome-keyring), "
                "fake DeepL server without delay\n");
    std::printf("Measuring %s\n", qPrintable(VernelProcess::executable()));
    const bool applicationsOnly = arguments.contains(QStringLiteral("--applications-only"));
    if (!applicationsOnly)
        bench.measureLaunches();
    if (!bench.startVernel())
        return 1;
    idle(2000);
    if (!applicationsOnly) {
        bench.measureMemory("after start-up");
        bench.measureIdle("after start-up");
        bench.measureTranslations(true);
        bench.measureTranslations(false);
        bench.measureFloor();
        bench.measureLargeClipboard();
    }
    for (const auto kind : {DesktopApplication::Kind::calc, DesktopApplication::Kind::textEditor,
                            DesktopApplication::Kind::kate})
        bench.measureApplication(kind);
    if (!applicationsOnly) {
        idle(2000); // past the X events of the target's window going away
        bench.measureMemory("after the translations");
        bench.measureIdle("after the translations");
    }
    bench.stop();
    return 0;
}
