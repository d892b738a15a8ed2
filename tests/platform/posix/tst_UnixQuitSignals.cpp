/*
 * Raises real signals in the test process and checks that UnixQuitSignals turns each into one
 * quitRequested on the main thread. Each row first has the signal ignored, sends it from a worker
 * and then from the main thread while the object lives, and once more after it is destroyed. That
 * last signal would end the process if the earlier disposition had not been restored.
 */
#include "UnixQuitSignals.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <pthread.h>

namespace {

// Sends `signalNumber` to a thread other than the main one, as the kernel may deliver it there.
void sendFromAnotherThread(int signalNumber) {
    std::unique_ptr<QThread> worker(
        QThread::create([signalNumber] { pthread_kill(pthread_self(), signalNumber); }));
    worker->start();
    // The worker must have finished before the unique_ptr deletes it, as destroying a running
    // QThread aborts the program.
    worker->wait();
}

} // namespace

class tst_UnixQuitSignals : public QObject {
    Q_OBJECT

private slots:
    void eachSignal_becomesOneRequestOnTheMainThread_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void eachSignal_becomesOneRequestOnTheMainThread() {
        QFETCH(int, signalNumber);
        // What handled the signal before, which must come back afterwards.
        std::signal(signalNumber, SIG_IGN);
        {
            UnixQuitSignals quitSignals;
            QVERIFY(quitSignals.isActive());
            QList<int> received;
            QList<QThread*> threads;
            connect(&quitSignals, &UnixQuitSignals::quitRequested, this, [&](int number) {
                received.append(number);
                threads.append(QThread::currentThread());
            });

            sendFromAnotherThread(signalNumber);
            QTRY_COMPARE(received, QList<int>{signalNumber});
            ::raise(signalNumber);
            QTRY_COMPARE(received, (QList<int>{signalNumber, signalNumber}));
            // The comparison above passes as soon as two requests are in; this leaves time for a
            // surplus one to show up.
            QTest::qWait(50);
            QCOMPARE(received.size(), 2);
            QCOMPARE(threads, (QList<QThread*>{thread(), thread()}));
        }
        // Ignored again: the process goes on.
        ::raise(signalNumber);
        std::signal(signalNumber, SIG_DFL);
    }

    void aSecondInstance_takesNothing() {
        UnixQuitSignals first;
        UnixQuitSignals second;
        QVERIFY(first.isActive());
        QVERIFY(!second.isActive());
    }
};

QTEST_GUILESS_MAIN(tst_UnixQuitSignals)
#include "tst_UnixQuitSignals.moc"
