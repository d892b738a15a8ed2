#include "FakeClock.h"
#include "LocalizedFormat.h"
#include "Result.h"
#include "SystemClock.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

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
        QVERIFY(!finished);
        QTRY_VERIFY(finished);
        QVERIFY(completed);
        QVERIFY(elapsed.elapsed() >= 29);
    }

    void systemSleep_cancelledEarly_resumesWithFalse() {
        CancellationSource source;
        bool finished = false;
        bool completed = true;
        auto body = [&]() -> QCoro::Task<> {
            completed = co_await SystemClock::shared().sleep(10s, source.token());
            finished = true;
        };
        auto task = body();
        QTimer::singleShot(10, [&] { source.cancel(); });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 2000);
        QVERIFY(!completed);
    }

    void fakeSleep_resumesInDeadlineOrder() {
        FakeClock clock;
        QStringList order;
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
        QCOMPARE(result, std::optional<bool>(false));
        QCOMPARE(clock.pendingSleepers(), 0);
    }

    void result_carriesValueOrFailure() {
        Result<int, QString> ok(3);
        Result<int, QString> failed = fail(QStringLiteral("no"));
        QVERIFY(ok && *ok == 3);
        QVERIFY(!failed);
        QCOMPARE(failed.error(), QStringLiteral("no"));
        Result<void, int> done;
        Result<void, int> refused = fail(7);
        QVERIFY(done && !refused && refused.error() == 7);
    }

    void localizedFormat_fillsFirstPlaceholder() {
        QCOMPARE(LocalizedFormat::withInteger(QStringLiteral("code %lld."), -50),
                 QStringLiteral("code -50."));
        QCOMPARE(LocalizedFormat::withString(QStringLiteral("« %@ »"), QStringLiteral("x")),
                 QStringLiteral("« x »"));
    }
};

QTEST_GUILESS_MAIN(tst_ClockAndCancellation)
#include "tst_ClockAndCancellation.moc"
