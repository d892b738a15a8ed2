#include "FailureNotifier.h"
#include "FakeClock.h"
#include "FreedesktopNotificationCenter.h"
#include "NotificationResponder.h"
#include "NotificationServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;
using Action = FailureNotification::Action;
using Kind = TranslationError::Kind;
using Status = NotificationCentering::AuthorizationStatus;

namespace {

// Dereferences the result of from() unchecked, so it may be called only with kinds for which
// from() yields a notification.
FailureNotification notificationFor(Kind kind) {
    return *FailureNotification::from(TranslationError(kind));
}

} // namespace

class tst_FreedesktopNotificationCenter : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row; one test object serves them all, so
    // actions recorded earlier would otherwise carry over.
    void init() { m_received.clear(); }

    void noServer_isDenied_andTheNotifierPostsNothing() {
        FreedesktopNotificationCenter center;
        QCOMPARE(QCoro::waitFor(center.authorizationStatus()), Status::denied);
        // The expectation has to be set before the call that logs. QTest also fails the test if
        // the message never comes, so this checks the logging too.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral(
                                 "^Demande d'autorisation des notifications impossible : .+")));
        QCOMPARE(QCoro::waitFor(center.requestAuthorization()), false);

        FakeClock clock;
        FailureNotifier notifier(center, clock);
        QCoro::waitFor(
            notifier.handle(TranslationActivity::failed(TranslationError(Kind::quotaExceeded))));
        // The notifier has asked the centre by now and keeps its answer; an empty delivered set
        // shows that the failure was not counted as shown.
        QCOMPARE(notifier.authorizationStatus(), Status::denied);
        QVERIFY(notifier.deliveredIdentifiers().isEmpty());
        QCoro::waitFor(notifier.handle(TranslationActivity::idle()));

        // Posting directly skips the notifier's check of the authorization, so the centre itself
        // meets the absent server and has to report it.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("^Notification impossible : ")));
        QCoro::waitFor(center.post(notificationFor(Kind::noConnection)));
    }

    void noBusAtAll_isDenied() {
        // Nothing listens at this address, so the connection itself fails, whatever session bus
        // the test runs under.
        FreedesktopNotificationCenter center(QStringLiteral("unix:path=/nonexistent/vernel-bus"));
        QCOMPARE(QCoro::waitFor(center.authorizationStatus()), Status::denied);
        // Nothing is compared afterwards: the test passes if withdrawing without a connection
        // simply returns.
        center.removeDelivered({QStringLiteral("failure.noConnection")});
    }

    // Actions travel as a flat list of key and label pairs. A kind with a button gives two pairs
    // sharing one label, "default" for a click on the notification and a named key for the button;
    // a kind without one gives an empty list.
    void notify_sendsTheContentAndActions_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("quota: account button")
            << int(Kind::quotaExceeded)
            << QStringList{"default", "Gérer le compte DeepL", "openDeepLAccount",
                           "Gérer le compte DeepL"};
        QTest::newRow("invalid key: settings button")
            << int(Kind::invalidAPIKey)
            << QStringList{"default", "Ouvrir les Réglages", "openSettings", "Ouvrir les Réglages"};
        QTest::newRow("no connection: no button") << int(Kind::noConnection) << QStringList{};
    }

    void notify_sendsTheContentAndActions() {
        QFETCH(int, kind);
        QFETCH(QStringList, actions);
        NotificationServer server;
        QVERIFY(server.start());
        FreedesktopNotificationCenter center;
        // Categories are registered before posting because the expected actions depend on them;
        // tests that look only at ids leave this out.
        center.registerCategories();
        QCOMPARE(QCoro::waitFor(center.authorizationStatus()), Status::authorized);

        const FailureNotification notification = notificationFor(Kind(kind));
        QCoro::waitFor(center.post(notification));

        const auto notify = server.calls(QStringLiteral("Notify"));
        QCOMPARE(notify.size(), 1);
        const QJsonArray args = notify.first();
        // The indexes follow the Notify signature: 0 application name, 1 id to replace, 3 summary,
        // 4 body, 5 actions, 6 hints, 7 timeout. A replaced id of 0 asks for a new notification,
        // and a timeout of -1 leaves the expiry to the server.
        QCOMPARE(args[0].toString(), QStringLiteral("Vernel"));
        QCOMPARE(args[1].toInt(), 0);
        QCOMPARE(args[3].toString(), QStringLiteral("Traduction impossible"));
        QCOMPARE(args[4].toString(), TranslationError(Kind(kind)).description());
        QCOMPARE(NotificationServer::strings(args[5]), actions);
        QCOMPARE(args[6].toObject()[QStringLiteral("desktop-entry")].toString(),
                 QStringLiteral("merivault.Vernel"));
        QCOMPARE(args[7].toInt(), -1);
    }

    void oneNotificationPerKind_replacedInPlace() {
        NotificationServer server;
        QVERIFY(server.start());
        FreedesktopNotificationCenter center;
        QCoro::waitFor(center.post(notificationFor(Kind::quotaExceeded)));
        QCoro::waitFor(center.post(notificationFor(Kind::noConnection)));
        QCoro::waitFor(center.post(notificationFor(Kind::quotaExceeded)));
        auto notify = server.calls(QStringLiteral("Notify"));
        QCOMPARE(notify.size(), 3);
        QCOMPARE(notify[0][1].toInt(), 0);
        QCOMPARE(notify[1][1].toInt(), 0);
        // The server numbers from 1, so the first quota post got 1 and the connection post 2. The
        // third post must therefore carry 1 to replace the first, not 0 or 2.
        const int quotaId = 1;
        QCOMPARE(notify[2][1].toInt(), quotaId);

        // Closed by the user: the next one of that kind is a new notification.
        server.close(quotaId, 2);
        // The closure reaches the centre as a signal, so the event loop has to run before the next
        // post; otherwise the centre would still hold id 1 and ask to replace it.
        QTest::qWait(100);
        QCoro::waitFor(center.post(notificationFor(Kind::quotaExceeded)));
        notify = server.calls(QStringLiteral("Notify"));
        QCOMPARE(notify.last()[1].toInt(), 0);
    }

    void serverRestart_forgetsTheOldIds() {
        NotificationServer first;
        QVERIFY(first.start());
        FreedesktopNotificationCenter center;
        QCoro::waitFor(center.post(notificationFor(Kind::quotaExceeded)));
        // The first server has to leave before the second starts, so that the centre sees the
        // service change hands while it still remembers an id.
        first.stop();

        NotificationServer second;
        QVERIFY(second.start());
        QCoro::waitFor(center.post(notificationFor(Kind::quotaExceeded)));
        const auto notify = second.calls(QStringLiteral("Notify"));
        QCOMPARE(notify.size(), 1);
        // Zero shows that the id given by the first server was dropped; the new server never
        // issued it.
        QCOMPARE(notify.first()[1].toInt(), 0);
        center.removeDelivered({QStringLiteral("failure.quotaExceeded")});
        // removeDelivered is not awaited, so the call is polled for. Its arrival shows that the id
        // from the second server was remembered.
        QTRY_COMPARE(second.calls(QStringLiteral("CloseNotification")).size(), 1);
    }

    void success_withdrawsThroughTheNotifier() {
        NotificationServer server;
        QVERIFY(server.start());
        FreedesktopNotificationCenter center;
        center.registerCategories();
        FakeClock clock;
        FailureNotifier notifier(center, clock);
        QCoro::waitFor(
            notifier.handle(TranslationActivity::failed(TranslationError(Kind::quotaExceeded))));
        QCoro::waitFor(
            notifier.handle(TranslationActivity::failed(TranslationError(Kind::timedOut))));
        QCOMPARE(notifier.authorizationStatus(), Status::authorized);
        QCOMPARE(server.calls(QStringLiteral("Notify")).size(), 2);

        QCoro::waitFor(notifier.handle(TranslationActivity::idle()));
        QTRY_COMPARE(server.calls(QStringLiteral("CloseNotification")).size(), 2);
        QStringList closed;
        for (const auto& args : server.calls(QStringLiteral("CloseNotification")))
            closed << QString::number(args[0].toInt());
        // The order of the withdrawals is not part of what is checked, so the ids are sorted
        // before comparing.
        closed.sort();
        QCOMPARE(closed, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

        // A second idle finds nothing left to withdraw. The wait gives a stray close call time to
        // arrive before the count is checked again.
        QCoro::waitFor(notifier.handle(TranslationActivity::idle()));
        QTest::qWait(100);
        QCOMPARE(server.calls(QStringLiteral("CloseNotification")).size(), 2);
    }

    void actions_reachTheResponder_onlyFromTheServer_forOurIds() {
        NotificationServer server;
        QVERIFY(server.start());
        FreedesktopNotificationCenter center;
        center.registerCategories();
        // The centre is handed the responder's address, so the responder has to stay alive while
        // actions are being delivered.
        NotificationResponder responder([this](Action action) { m_received << action; });
        center.setDelegate(&responder);
        QCoro::waitFor(center.post(notificationFor(Kind::quotaExceeded))); // id 1
        QCoro::waitFor(center.post(notificationFor(Kind::invalidAPIKey))); // id 2
        QCoro::waitFor(center.post(notificationFor(Kind::noConnection)));  // id 3

        // The first three must add nothing: a known id and key from an impostor, an id that was
        // never posted, and a default click on a notification without actions. Only the fourth
        // counts, and since the list is compared whole, an earlier leak would make the comparison
        // fail.
        server.impostorAction(1, QStringLiteral("openDeepLAccount"));
        server.invokeAction(99, QStringLiteral("openSettings"));
        server.invokeAction(3, QStringLiteral("default"));
        server.invokeAction(1, QStringLiteral("openDeepLAccount"));
        QTRY_COMPARE(m_received, QList<Action>{Action::openDeepLAccount});

        // A default click carries no action name of its own; it has to resolve to the action of
        // the notification's kind, here openSettings for id 2.
        server.invokeAction(2, QStringLiteral("default"));
        QTRY_COMPARE(m_received, (QList<Action>{Action::openDeepLAccount, Action::openSettings}));
        // The comparison above passes as soon as the list matches, so this wait catches actions
        // that arrive late.
        QTest::qWait(200);
        QCOMPARE(m_received.size(), 2);
    }

private:
    QList<Action> m_received;
};

QTEST_GUILESS_MAIN(tst_FreedesktopNotificationCenter)
#include "tst_FreedesktopNotificationCenter.moc"
