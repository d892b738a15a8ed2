#include "FailureNotifier.h"
#include "FakeAccessibilityTrust.h"
#include "FakeClock.h"
#include "FakeSelectionReader.h"
#include "FakeTextReplacer.h"
#include "FakeTranslationService.h"
#include "FreedesktopNotificationCenter.h"
#include "NotificationServer.h"
#include "SecretServiceKeyStore.h"
#include "TranslateSelectionCoordinator.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QJsonArray>
#include <QTest>

using namespace std::chrono_literals;

namespace {

bool secretServiceRunning() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.secrets"));
}

// The press and the notifier as the application wires them, over the real key store and the real
// notification centre; the selection road is never reached.
struct Pipeline {
    SecretServiceKeyStore keyStore;
    FakeTranslationService translator;
    FakeSelectionReader reader;
    FakeTextReplacer replacer;
    FakeAccessibilityTrust trust;
    TranslateSelectionCoordinator coordinator{
        translator,
        keyStore,
        reader,
        replacer,
        trust,
        [] {},
        [] {
            return TranslationOptions{SourceLanguage::automatic(), QStringLiteral("FR"), {}};
        }};
    FreedesktopNotificationCenter center;
    FakeClock clock;
    FailureNotifier notifier{center, clock};

    Pipeline() { center.registerCategories(); }

    void press() {
        QCoro::waitFor(coordinator.translateSelection());
        QCoro::waitFor(notifier.handle(coordinator.activity()));
    }
};

} // namespace

// A key that cannot be had (a locked keyring, no Secret Service) is a failure of the translation
// service to the user: a press posts a notification with the key store's own message and the way
// to the Settings, once a minute at most. Each case needs a session of its own (see
// CMakeLists.txt); run elsewhere, a case skips.
class tst_KeyStoreFailureNotification : public QObject {
    Q_OBJECT

private:
    static void verifyNotified(qint32 status) {
        NotificationServer server;
        QVERIFY(server.start());
        Pipeline pipeline;

        pipeline.press();
        const KeychainError error = KeychainError::unexpectedStatus(status);
        QCOMPARE(pipeline.coordinator.activity(), TranslationActivity::failed(error));
        QCOMPARE(pipeline.reader.readCount, 0);
        auto notify = server.calls(QStringLiteral("Notify"));
        QCOMPARE(notify.size(), 1);
        QCOMPARE(notify[0][3].toString(), QStringLiteral("Traduction impossible"));
        QCOMPARE(
            notify[0][4].toString(),
            QStringLiteral("Impossible d'accéder au trousseau de clés (code %1).").arg(status));
        QCOMPARE(
            NotificationServer::strings(notify[0][5]),
            (QStringList{"default", "Ouvrir les Réglages", "openSettings", "Ouvrir les Réglages"}));
        QCOMPARE(pipeline.notifier.deliveredIdentifiers(),
                 QSet<QString>{QStringLiteral("failure.unexpectedStatus")});

        // Once a minute: the next press within it posts nothing, the one after it posts again.
        pipeline.clock.advance(59s);
        pipeline.press();
        QCOMPARE(server.calls(QStringLiteral("Notify")).size(), 1);
        pipeline.clock.advance(1s);
        pipeline.press();
        notify = server.calls(QStringLiteral("Notify"));
        QCOMPARE(notify.size(), 2);
        QCOMPARE(notify[1][4], notify[0][4]);
    }

private slots:
    void noSecretService_isNotifiedWithTheKeyStoresMessage() {
        if (secretServiceRunning())
            QSKIP("needs a session without a Secret Service");
        verifyNotified(SecretServiceKeyStore::statusNotAvailable);
    }

    void lockedKeyring_isNotifiedWithTheKeyStoresMessage() {
        if (!secretServiceRunning())
            QSKIP("needs a Secret Service");
        QVERIFY(SecretServiceKeyStore().save(QStringLiteral("k")));
        auto lock = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        lock << QVariant::fromValue(QList<QDBusObjectPath>{
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
        QCOMPARE(QDBusConnection::sessionBus().call(lock, QDBus::Block, 5000).type(),
                 QDBusMessage::ReplyMessage);
        verifyNotified(SecretServiceKeyStore::statusLocked);
    }
};

QTEST_GUILESS_MAIN(tst_KeyStoreFailureNotification)
#include "tst_KeyStoreFailureNotification.moc"
