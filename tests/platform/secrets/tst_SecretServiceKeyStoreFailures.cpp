#include "SecretServiceKeyStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using namespace std::chrono_literals;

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
