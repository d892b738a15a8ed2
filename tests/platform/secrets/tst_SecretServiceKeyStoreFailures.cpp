#include "SecretServiceKeyStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <signal.h>

using namespace std::chrono_literals;

namespace {

// A Secret Service of the test's own, which it can make hang: gnome-keyring, unlocked.
class OwnKeyring {
public:
    ~OwnKeyring() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool start() {
        m_process.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        if (!m_process.waitForStarted(5000))
            return false;
        m_process.write("vernel");
        m_process.closeWriteChannel();
        return QTest::qWaitFor(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    QStringLiteral("org.freedesktop.secrets"));
            },
            10000);
    }

    // Still owns its name and takes messages, but answers none of them.
    void hang() { ::kill(pid_t(m_process.processId()), SIGSTOP); }

private:
    QProcess m_process;
};

// The calls that reach the Secret Service's objects, as the bus's monitor sees them.
class SecretServiceCalls {
public:
    ~SecretServiceCalls() {
        m_monitor.kill();
        m_monitor.waitForFinished(5000);
    }

    // Returns once the monitor sees the bus.
    bool start() {
        m_monitor.start(QStringLiteral("stdbuf"),
                        {QStringLiteral("-oL"), QStringLiteral("dbus-monitor"),
                         QStringLiteral("--session"), QStringLiteral("--profile"),
                         QStringLiteral("type='method_call'")});
        return m_monitor.waitForStarted(5000) && mark(QStringLiteral("/vernel/start"));
    }

    // The calls since start(), up to a mark sent now: the monitor has seen all of them by then.
    QStringList sinceStart() {
        if (!mark(QStringLiteral("/vernel/end")))
            return {QStringLiteral("<no end mark>")};
        QStringList calls;
        const QString all = QString::fromUtf8(m_output);
        const qsizetype from = all.indexOf(QStringLiteral("/vernel/start"));
        for (const QString& line : all.mid(from).split(u'\n')) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() >= 8 && fields[0] == QLatin1String("mc") &&
                fields[5].startsWith(QLatin1String("/org/freedesktop/secrets")))
                calls << fields[6] + u'.' + fields[7];
        }
        return calls;
    }

private:
    // Pings the service at `path` until the monitor shows it; the stopped service never answers.
    bool mark(const QString& path) {
        return QTest::qWaitFor(
            [&] {
                auto ping = QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.secrets"), path,
                    QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
                QDBusConnection::sessionBus().asyncCall(ping, 100);
                QTest::qWait(100);
                m_output += m_monitor.readAllStandardOutput();
                return m_output.contains(path.toUtf8());
            },
            10000);
    }

    QProcess m_monitor;
    QByteArray m_output;
};

} // namespace

// Each case needs a session of its own (see CMakeLists.txt): one without a Secret Service, one
// whose keyring it locks for good. Run elsewhere, a case skips.
class tst_SecretServiceKeyStoreFailures : public QObject {
    Q_OBJECT

private:
    static bool serviceRunning() {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.secrets"));
    }
    static KeychainError notAvailable() {
        return KeychainError::unexpectedStatus(SecretServiceKeyStore::statusNotAvailable);
    }
    static KeychainError locked() {
        return KeychainError::unexpectedStatus(SecretServiceKeyStore::statusLocked);
    }

    static void verifyEveryCallFails(SecretServiceKeyStore& store, const KeychainError& expected) {
        const auto read = store.read();
        QVERIFY2(!read, "a failure, never \"no key\"");
        QCOMPARE(read.error(), expected);
        const auto saved = store.save(QStringLiteral("k"));
        QVERIFY(!saved);
        QCOMPARE(saved.error(), expected);
        const auto removed = store.remove();
        QVERIFY(!removed);
        QCOMPARE(removed.error(), expected);
    }

private slots:
    void noService_isAFailureNotNoKey() {
        if (serviceRunning())
            QSKIP("needs a session without a Secret Service");
        QElapsedTimer elapsed;
        elapsed.start();
        SecretServiceKeyStore store;
        verifyEveryCallFails(store, notAvailable());
        // The bus answers at once that nobody owns the name; nothing waits for D-Bus's 25 s.
        QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
    }

    void serviceThatNeverAnswers_failsAtTheTimeout() {
        if (serviceRunning())
            QSKIP("needs a session without a Secret Service");
        // Owns the service's name and never reads its messages.
        QProcess silent;
        silent.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import dbus, time\n"
                                                  "bus = dbus.SessionBus()\n"
                                                  "bus.request_name('org.freedesktop.secrets')\n"
                                                  "print('ready', flush=True)\n"
                                                  "time.sleep(120)\n")});
        QVERIFY(silent.waitForReadyRead(10000));
        QCOMPARE(silent.readLine().trimmed(), QByteArray("ready"));

        QElapsedTimer elapsed;
        elapsed.start();
        SecretServiceKeyStore store(SecretServiceKeyStore::defaultService(),
                                    QStringLiteral("api-key"), 300ms);
        const auto read = store.read();
        const auto took = elapsed.elapsed();
        silent.kill();
        silent.waitForFinished();

        QVERIFY(!read);
        QCOMPARE(read.error(), notAvailable());
        QVERIFY2(took < 5000, qPrintable(QString::number(took)));
    }

    void hungServiceAfterARead_failsAtOneTimeout() {
        if (serviceRunning())
            QSKIP("needs a session without a Secret Service");
        OwnKeyring keyring;
        QVERIFY(keyring.start());
        constexpr auto timeout = 1000ms;
        SecretServiceKeyStore store(SecretServiceKeyStore::defaultService(),
                                    QStringLiteral("api-key"), timeout);
        QVERIFY(store.save(QStringLiteral("k")));
        // The store now keeps its connection and the item it found.
        QCOMPARE(store.read().value(), std::optional<QString>(QStringLiteral("k")));

        keyring.hang();
        SecretServiceCalls calls;
        QVERIFY(calls.start());
        QElapsedTimer elapsed;
        elapsed.start();
        const auto read = store.read();
        const auto took = elapsed.elapsed();

        QVERIFY(!read);
        QCOMPARE(read.error(), notAvailable());
        QCOMPARE(calls.sinceStart(),
                 QStringList{QStringLiteral("org.freedesktop.Secret.Item.GetSecret")});
        QVERIFY2(took < 1500, qPrintable(QString::number(took)));
    }

    void lockedKeyring_isAFailureNotNoKey() {
        if (!serviceRunning())
            QSKIP("needs a Secret Service");
        SecretServiceKeyStore store;
        QVERIFY(store.save(QStringLiteral("k")));
        // Read once, so that the store knows the item when the keyring locks.
        QCOMPARE(store.read().value(), std::optional<QString>(QStringLiteral("k")));

        auto lock = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        lock << QVariant::fromValue(QList<QDBusObjectPath>{
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
        const auto reply = QDBusConnection::sessionBus().call(lock, QDBus::Block, 5000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);

        verifyEveryCallFails(store, locked());
        // A first save into the locked default collection fails too, without asking to unlock.
        SecretServiceKeyStore other(QStringLiteral("merivault.Vernel.test"),
                                    QStringLiteral("api-key"));
        const auto saved = other.save(QStringLiteral("k"));
        QVERIFY(!saved);
        QCOMPARE(saved.error(), locked());
    }
};

QTEST_GUILESS_MAIN(tst_SecretServiceKeyStoreFailures)
#include "tst_SecretServiceKeyStoreFailures.moc"
