/*
 * Tests the time, cancellation and result helpers that asynchronous code builds on. SystemClock
 * runs against real timers and the kernel's clocks, so those tests allow for slack or bracket a
 * reading; FakeClock moves only when advanced, so its tests check exact instants. Both clocks
 * follow one contract: a sleep gives true when it has elapsed and false when its token is
 * cancelled. Two short tests cover Result and the placeholder formatting.
 */
#include "FakeClock.h"
#include "LocalizedFormat.h"
#include "Result.h"
#include "SystemClock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <time.h>

using namespace std::chrono_literals;

namespace {

// Reads a kernel clock directly, as a yardstick independent of SystemClock. The sum keeps the
// finer unit, so no nanoseconds are lost.
std::chrono::nanoseconds clockTime(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// Runs `command` under a time namespace whose boot time is a day ahead of its monotonic time.
int inTimeNamespace(const QStringList& command, const QProcessEnvironment& environment = {}) {
    QProcess process;
    // The child's output goes straight to this process's own, so a failure in the nested run can
    // be read in the outer log.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(QStringLiteral("unshare"),
                  QStringList{QStringLiteral("--time"), QStringLiteral("--boottime"),
                              QStringLiteral("86400")} +
                      command);
    // A program that cannot start, one that runs beyond a minute and one that crashes all give -1,
    // which callers can tell from the 0 of success.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace

class tst_ClockAndCancellation : public QObject {
    Q_OBJECT

private slots:
    void systemSleep_elapsesOnTheEventLoop() {
        QElapsedTimer elapsed;
        elapsed.start();
        bool finished = false;
        bool completed = false;
        // The lambda must outlive the coroutine: its captures live in the closure.
        auto body = [&]() -> QCoro::Task<> {
            completed = co_await SystemClock::shared().sleep(30ms);
            finished = true;
        };
        auto task = body();
        // Control is back while the sleep is still pending, so the sleep suspends the coroutine
        // and does not block the thread.
        QVERIFY(!finished);
        QTRY_VERIFY(finished);
        QVERIFY(completed);
        // One millisecond below the 30 asked for, as slack for timer and whole-millisecond
        // rounding.
        QVERIFY(elapsed.elapsed() >= 29);
    }

    void systemSleep_cancelledEarly_resumesWithFalse() {
        CancellationSource source;
        bool finished = false;
        // Starts as true so that the false checked at the end can only come from the sleep.
        bool completed = true;
        auto body = [&]() -> QCoro::Task<> {
            completed = co_await SystemClock::shared().sleep(10s, source.token());
            finished = true;
        };
        auto task = body();
        QTimer::singleShot(10, [&] { source.cancel(); });
        // The limit lies far below the ten seconds of the sleep, so passing means that the
        // cancellation woke it.
        QTRY_VERIFY_WITH_TIMEOUT(finished, 2000);
        QVERIFY(!completed);
    }

    // Deadlines must run on while the computer sleeps. The boot-time and monotonic clocks differ
    // only by the time spent asleep, so where the machine never slept the test runs itself again
    // in a time namespace that sets them a day apart.
    void systemNow_followsBootTime() {
        const auto apart = clockTime(CLOCK_BOOTTIME) - clockTime(CLOCK_MONOTONIC);
        // The variable marks the nested run. It keeps that run from starting yet another one, and
        // sends it on to the check below, which fails if the namespace did not move the clocks
        // apart.
        if (apart < 1h && !qEnvironmentVariableIsSet("VERNEL_BOOTTIME_AHEAD")) {
            // A harmless command first finds out whether a namespace may be made at all, so a
            // system that forbids it skips the test instead of failing it.
            if (inTimeNamespace({QStringLiteral("true")}) != 0)
                QSKIP("the boot-time and monotonic clocks agree, and no time namespace is "
                      "allowed here to set them apart");
            auto environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("VERNEL_BOOTTIME_AHEAD"), QStringLiteral("1"));
            // Passing the function's name limits the nested run to this one test.
            QCOMPARE(inTimeNamespace({QCoreApplication::applicationFilePath(),
                                      QStringLiteral("systemNow_followsBootTime")},
                                     environment),
                     0);
            return;
        }
        QVERIFY(apart >= 1h);
        // Two boot-time readings enclose the one under test. With the clocks at least an hour
        // apart, a monotonic reading would fall far outside them: in the namespace it lies about
        // 86400 seconds too low.
        const auto before = clockTime(CLOCK_BOOTTIME);
        const auto now = SystemClock::shared().now().time_since_epoch();
        const auto after = clockTime(CLOCK_BOOTTIME);
        QVERIFY(before <= now);
        QVERIFY(now <= after);
    }

    void fakeSleep_resumesInDeadlineOrder() {
        FakeClock clock;
        QStringList order;
        // The duration and name are taken by value, so they are kept in the coroutine's frame
        // after the caller's temporaries are gone.
        auto sleeper = [&](std::chrono::milliseconds d, QString name) -> QCoro::Task<> {
            co_await clock.sleep(d);
            order << name;
        };
        auto a = sleeper(300ms, QStringLiteral("a"));
        auto b = sleeper(100ms, QStringLiteral("b"));
        clock.advance(99ms);
        QVERIFY(order.isEmpty());
        clock.advance(1ms);
        QCOMPARE(order, QStringList{QStringLiteral("b")});
        // This takes the clock to 1100ms, well past the deadline at 300ms. "a" started first but
        // ends last, so deadlines decide the order and not the start.
        clock.advance(1s);
        QCOMPARE(order, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        QCOMPARE(clock.pendingSleepers(), 0);
    }

    void fakeSleep_cancelled_resumesAtOnceWithFalse() {
        FakeClock clock;
        CancellationSource source;
        std::optional<bool> result;
        auto body = [&]() -> QCoro::Task<> { result = co_await clock.sleep(1s, source.token()); };
        auto task = body();
        source.cancel();
        // Checked straight after cancel(), without moving the clock: the sleeper is resumed inside
        // that call and no longer counts as pending.
        QCOMPARE(result, std::optional<bool>(false));
        QCOMPARE(clock.pendingSleepers(), 0);
    }

    void result_carriesValueOrFailure() {
        Result<int, QString> ok(3);
        // fail() marks its argument as an error, so it cannot be mistaken for a value and converts
        // to whichever Result type is expected.
        Result<int, QString> failed = fail(QStringLiteral("no"));
        QVERIFY(ok && *ok == 3);
        QVERIFY(!failed);
        QCOMPARE(failed.error(), QStringLiteral("no"));
        // With no value to carry, a default-constructed Result<void, ...> means success.
        Result<void, int> done;
        Result<void, int> refused = fail(7);
        QVERIFY(done && !refused && refused.error() == 7);
    }

    void localizedFormat_fillsFirstPlaceholder() {
        // The templates use the placeholders %lld and %@, which QString::arg() does not know; it
        // only fills numbered ones such as %1.
        QCOMPARE(LocalizedFormat::withInteger(QStringLiteral("code %lld."), -50),
                 QStringLiteral("code -50."));
        QCOMPARE(LocalizedFormat::withString(QStringLiteral("« %@ »"), QStringLiteral("x")),
                 QStringLiteral("« x »"));
    }
};

QTEST_GUILESS_MAIN(tst_ClockAndCancellation)
#include "tst_ClockAndCancellation.moc"
