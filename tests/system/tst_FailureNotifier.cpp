/*
 * Checks how a failed translation becomes a desktop notification, from the wording through the
 * posting rules to the click that answers it. The content tests turn an error straight into a
 * notification and compare its fields. The other notifier tests feed activities to a notifier
 * built on a fake clock and a fake centre, then read what the centre recorded. Because time moves
 * only when a test advances the clock, the one-minute limit per kind can be checked to the second.
 * The responder tests go the other way, from the identifiers of a click back to an action.
 */
#include "FailureNotifier.h"
#include "FakeClock.h"
#include "FakeNotificationCenter.h"
#include "NotificationResponder.h"

#include <QTest>

using namespace std::chrono_literals;
using Action = FailureNotification::Action;
using Kind = TranslationError::Kind;
using Status = NotificationCentering::AuthorizationStatus;
using OptionalAction = std::optional<Action>;

// QTest columns and QFETCH carry their values through Qt's metatype system, so the optional has to
// be registered before a data table can hold it.
Q_DECLARE_METATYPE(OptionalAction)

namespace {

// The parameter is a TranslationError, but callers may also pass a bare Kind, which converts
// implicitly. Only failures of the translation itself are built here; selection failures are built
// by hand where needed.
TranslationActivity failed(TranslationError error) {
    return TranslationActivity::failed(TranslationFailure::translation(error));
}

// The fake centre answers at once, so every handled activity is done when `handle` returns.
void run(FailureNotifier& notifier, const TranslationActivity& activity) {
    // The task is kept in a local so that its state can be read after the call. If QVERIFY fails
    // here it returns from this helper only: the test is marked as failed, but the calling
    // function carries on with its next line.
    auto task = notifier.handle(activity);
    QVERIFY(task.isReady());
}

// Keeps order and duplicates, so comparing the result checks how many posts were made and in what
// sequence, not just which kinds appeared.
QStringList identifiers(const QList<FailureNotification>& notifications) {
    QStringList result;
    for (const auto& n : notifications)
        result << n.identifier;
    return result;
}

} // namespace

// QtTest runs a slot once for each row of the slot named alike with `_data` at its end. The
// notifier tests each build their own clock, centre and notifier, so neither the one-minute
// windows nor the list of delivered notifications carries over from one test or row to the next.
class tst_FailureNotifier : public QObject {
    Q_OBJECT

private slots:
    void content_data() {
        QTest::addColumn<TranslationError>("error");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<OptionalAction>("action");
        // An empty optional of the column's exact type. QTest checks the type of each value
        // streamed into a row, so a plain std::nullopt would not match the column.
        const OptionalAction none;
        // The status code goes into the error but not into the identifier, which names the kind
        // alone. The rate limit test further down relies on this for 502 and 503.
        QTest::newRow("serverUnavailable")
            << TranslationError::serverUnavailable(502) << "failure.serverUnavailable" << none;
        QTest::newRow("missingAPIKey")
            << TranslationError(Kind::missingAPIKey) << "failure.missingAPIKey"
            << OptionalAction(Action::openSettings);
        QTest::newRow("invalidAPIKey")
            << TranslationError(Kind::invalidAPIKey) << "failure.invalidAPIKey"
            << OptionalAction(Action::openSettings);
        QTest::newRow("quotaExceeded")
            << TranslationError(Kind::quotaExceeded) << "failure.quotaExceeded"
            << OptionalAction(Action::openDeepLAccount);
        QTest::newRow("rateLimited")
            << TranslationError(Kind::rateLimited) << "failure.rateLimited" << none;
        QTest::newRow("textTooLong")
            << TranslationError(Kind::textTooLong) << "failure.textTooLong" << none;
        QTest::newRow("badRequest")
            << TranslationError(Kind::badRequest) << "failure.badRequest" << none;
        QTest::newRow("instructionsRejected")
            << TranslationError(Kind::instructionsRejected) << "failure.instructionsRejected"
            << OptionalAction(Action::openSettings);
        QTest::newRow("noConnection")
            << TranslationError(Kind::noConnection) << "failure.noConnection" << none;
        QTest::newRow("timedOut") << TranslationError(Kind::timedOut) << "failure.timedOut" << none;
        QTest::newRow("unexpectedResponse")
            << TranslationError(Kind::unexpectedResponse) << "failure.unexpectedResponse" << none;
    }

    void content() {
        QFETCH(TranslationError, error);
        QFETCH(QString, identifier);
        QFETCH(OptionalAction, action);
        const auto notification = FailureNotification::from(TranslationFailure::translation(error));
        QVERIFY(notification);
        QCOMPARE(notification->identifier, identifier);
        QCOMPARE(notification->title, QStringLiteral("Traduction impossible"));
        // The body is compared with the error's own description, so the notification has no second
        // wording to keep in step. The literal text is pinned for one kind only, in the quota test
        // below.
        QCOMPARE(notification->body, error.description());
        QCOMPARE(notification->action, action);
    }

    // A key that could not be had is told as itself, with the way to the Settings as for a
    // missing key.
    void content_keyStore_data() {
        QTest::addColumn<KeychainError>("error");
        QTest::addColumn<QString>("identifier");
        // As with server errors, the numeric status stays out of the identifier, so two different
        // statuses would give the same one.
        QTest::newRow("unexpectedStatus")
            << KeychainError::unexpectedStatus(-25308) << "failure.unexpectedStatus";
        QTest::newRow("invalidData") << KeychainError::invalidData() << "failure.invalidData";
    }
    void content_keyStore() {
        QFETCH(KeychainError, error);
        QFETCH(QString, identifier);
        const auto notification = FailureNotification::from(TranslationFailure::keyStore(error));
        QVERIFY(notification);
        QCOMPARE(notification->identifier, identifier);
        QCOMPARE(notification->title, QStringLiteral("Traduction impossible"));
        QCOMPARE(notification->body, error.description());
        // Both key store rows expect the same action, which is why the table has no column for it.
        QCOMPARE(notification->action, OptionalAction(Action::openSettings));
    }

    void content_quotaExceeded_readsAsTheUserSeesIt() {
        // The error is passed without wrapping it in a TranslationFailure, so this also relies on
        // the implicit conversion between the two.
        const auto n = FailureNotification::from(TranslationError(Kind::quotaExceeded));
        QCOMPARE(n->body, QStringLiteral("Quota DeepL épuisé pour ce mois"));
        // The category identifier is "failure." followed by the action's name. The responder tests
        // use the same strings, so a change here has to reach both sides or a click would no
        // longer lead to its action.
        QCOMPARE(FailureNotification::categoryIdentifier(*n->action),
                 QStringLiteral("failure.openDeepLAccount"));
        QCOMPARE(FailureNotification::buttonTitle(*n->action),
                 QStringLiteral("Gérer le compte DeepL"));
        QCOMPARE(FailureNotification::buttonTitle(Action::openSettings),
                 QStringLiteral("Ouvrir les Réglages"));
    }

    void selectionFailure_isNeverNotified() {
        QVERIFY(!FailureNotification::from(SelectionError(SelectionError::Kind::noSelection)));
        FakeClock clock;
        FakeNotificationCenter center;
        // With the status still undetermined, handling the failure like any other would read the
        // status and ask for permission. Both counters staying at zero therefore shows that the
        // notifier stopped before reaching the centre.
        center.status = Status::notDetermined;
        FailureNotifier notifier(center, clock);
        run(notifier,
            TranslationActivity::failed(SelectionError(SelectionError::Kind::noSelection)));
        // Nothing asked of the centre, so nothing recorded for the rule either.
        QCOMPARE(center.statusReads, 0);
        QCOMPARE(center.requests, 0);
        // A translation failure right afterwards, with no time passed, is still posted. It goes
        // through the permission request first, as the status is undetermined until then.
        run(notifier, failed(Kind::quotaExceeded));
        QCOMPARE(center.posted.size(), 1);
    }

    void responderAction_data() {
        QTest::addColumn<QString>("actionIdentifier");
        QTest::addColumn<QString>("category");
        QTest::addColumn<OptionalAction>("expected");
        const OptionalAction none;
        QTest::newRow("settings button")
            << "openSettings"
            << "failure.openSettings" << OptionalAction(Action::openSettings);
        QTest::newRow("account button")
            << "openDeepLAccount"
            << "failure.openDeepLAccount" << OptionalAction(Action::openDeepLAccount);
        // The two identifiers disagree on purpose: the button pressed decides, and the category
        // counts only for a click on the body.
        QTest::newRow("button wins over category")
            << "openDeepLAccount"
            << "failure.openSettings" << OptionalAction(Action::openDeepLAccount);
        QTest::newRow("body click, settings category")
            << "default"
            << "failure.openSettings" << OptionalAction(Action::openSettings);
        QTest::newRow("body click, account category")
            << "default"
            << "failure.openDeepLAccount" << OptionalAction(Action::openDeepLAccount);
        QTest::newRow("body click, no category") << "default"
                                                 << "" << none;
        QTest::newRow("body click, other category") << "default"
                                                    << "failure.noConnection" << none;
        // The category here does carry an action, so this row shows that a dismissal does not fall
        // back on it as a body click does.
        QTest::newRow("dismissal") << "dismiss"
                                   << "failure.openSettings" << none;
        // Differs from the real key only in its capital O, so the match is case-sensitive. The
        // empty category leaves nothing else to act on.
        QTest::newRow("unknown key") << "OpenSettings"
                                     << "" << none;
    }

    void responderAction() {
        QFETCH(QString, actionIdentifier);
        QFETCH(QString, category);
        QFETCH(OptionalAction, expected);
        // A list instead of a single value, so that a callback run twice for one click would show
        // up as a second element.
        QList<Action> received;
        NotificationResponder responder([&](Action a) { received << a; });
        responder.didReceive(actionIdentifier, category);
        QCOMPARE(received, expected ? QList<Action>{*expected} : QList<Action>{});
    }

    void rateLimit_data() {
        QTest::addColumn<TranslationError>("first");
        QTest::addColumn<TranslationError>("second");
        QTest::addColumn<int>("secondsBetween");
        QTest::addColumn<QStringList>("posted");
        const QString quota = QStringLiteral("failure.quotaExceeded");
        QTest::newRow("same kind 30 s later")
            << TranslationError(Kind::quotaExceeded) << TranslationError(Kind::quotaExceeded) << 30
            << QStringList{quota};
        QTest::newRow("same kind 59 s later")
            << TranslationError(Kind::quotaExceeded) << TranslationError(Kind::quotaExceeded) << 59
            << QStringList{quota};
        // The limit itself already lets the second post through: 59 s is too early, 60 s is
        // enough.
        QTest::newRow("same kind 60 s later")
            << TranslationError(Kind::quotaExceeded) << TranslationError(Kind::quotaExceeded) << 60
            << QStringList{quota, quota};
        QTest::newRow("same kind 61 s later")
            << TranslationError(Kind::quotaExceeded) << TranslationError(Kind::quotaExceeded) << 61
            << QStringList{quota, quota};
        // 502 and then 503 ten seconds later share one identifier, so the second falls into the
        // window opened by the first.
        QTest::newRow("status codes are one kind")
            << TranslationError::serverUnavailable(502) << TranslationError::serverUnavailable(503)
            << 10 << QStringList{QStringLiteral("failure.serverUnavailable")};
        // Each kind has its own window. Even with 0 s between them, both are posted, in the order
        // they occurred.
        QTest::newRow("different kinds at once")
            << TranslationError(Kind::invalidAPIKey) << TranslationError(Kind::noConnection) << 0
            << QStringList{QStringLiteral("failure.invalidAPIKey"),
                           QStringLiteral("failure.noConnection")};
    }

    void rateLimit() {
        QFETCH(TranslationError, first);
        QFETCH(TranslationError, second);
        QFETCH(int, secondsBetween);
        QFETCH(QStringList, posted);
        FakeClock clock;
        FakeNotificationCenter center;
        FailureNotifier notifier(center, clock);
        run(notifier, failed(first));
        clock.advance(std::chrono::seconds(secondsBetween));
        run(notifier, failed(second));
        QCOMPARE(identifiers(center.posted), posted);
    }

    // If the skipped failure at 50 s restarted the window, the one at 65 s would be only 15 s into
    // it and would be dropped. Counted from the post at 0 s, 65 s have passed and it goes out.
    void rateLimit_countsFromTheLastPostThatPassed() {
        FakeClock clock;
        FakeNotificationCenter center;
        FailureNotifier notifier(center, clock);
        run(notifier, failed(Kind::timedOut)); // t = 0, posted
        clock.advance(50s);
        run(notifier, failed(Kind::timedOut)); // t = 50, skipped and not recorded
        clock.advance(15s);
        run(notifier, failed(Kind::timedOut)); // t = 65, posted
        QCOMPARE(center.posted.size(), 2);
    }

    void authorization_data() {
        QTest::addColumn<Status>("initial");
        QTest::addColumn<Status>("afterRequest");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("posted");
        QTest::newRow("authorized") << Status::authorized << Status::authorized << 0 << true;
        QTest::newRow("provisional") << Status::provisional << Status::provisional << 0 << true;
        // The centre would grant permission if asked, so a needless request would change the
        // outcome into a post. That makes the row fail on all its checks instead of on the request
        // count alone. The ephemeral row works the same way.
        QTest::newRow("denied: never asked") << Status::denied << Status::authorized << 0 << false;
        QTest::newRow("ephemeral") << Status::ephemeral << Status::authorized << 0 << false;
        QTest::newRow("undetermined, granted")
            << Status::notDetermined << Status::authorized << 1 << true;
        QTest::newRow("undetermined, provisional")
            << Status::notDetermined << Status::provisional << 1 << true;
        QTest::newRow("undetermined, declined")
            << Status::notDetermined << Status::denied << 1 << false;
        QTest::newRow("undetermined, still undetermined")
            << Status::notDetermined << Status::notDetermined << 1 << false;
    }

    void authorization() {
        QFETCH(Status, initial);
        QFETCH(Status, afterRequest);
        QFETCH(int, requests);
        QFETCH(bool, posted);
        FakeClock clock;
        FakeNotificationCenter center;
        center.status = initial;
        center.statusAfterRequest = afterRequest;
        FailureNotifier notifier(center, clock);
        run(notifier, failed(Kind::invalidAPIKey));
        QCOMPARE(center.requests, requests);
        QCOMPARE(center.posted.size(), posted ? 1 : 0);
        // The notifier must expose the latest answer: the one to the request where a request was
        // made, otherwise the status first read.
        QCOMPARE(notifier.authorizationStatus(), requests ? afterRequest : initial);
        QCOMPARE(notifier.deliveredIdentifiers().size(), posted ? 1 : 0);
    }

    // The refusals at 0 s and 60 s are both recorded. Permission is there at 90 s, but only 30 s
    // have passed since the last record, so nothing goes out. At 120 s the full minute is over and
    // the post is made. Without the recording, the failure at 90 s would already have been posted.
    void denied_twoFailuresAMinuteApart_postNothing_andTheRuleStillCounts() {
        FakeClock clock;
        FakeNotificationCenter center;
        center.status = Status::denied;
        FailureNotifier notifier(center, clock);
        run(notifier, failed(Kind::quotaExceeded));
        clock.advance(60s);
        run(notifier, failed(Kind::quotaExceeded));
        QVERIFY(center.posted.isEmpty());
        QCOMPARE(notifier.authorizationStatus(), Status::denied);

        // A refusal counted as a post: granted now, the same kind still waits its minute.
        center.status = Status::authorized;
        clock.advance(30s);
        run(notifier, failed(Kind::quotaExceeded));
        QVERIFY(center.posted.isEmpty());
        clock.advance(30s);
        run(notifier, failed(Kind::quotaExceeded));
        QCOMPARE(center.posted.size(), 1);
    }

    void success_withdrawsWhatWasPosted_once() {
        FakeClock clock;
        FakeNotificationCenter center;
        FailureNotifier notifier(center, clock);
        // Nothing has been posted yet, so going idle must not call the centre at all, not even
        // with an empty list.
        run(notifier, TranslationActivity::idle());
        QVERIFY(center.removals.isEmpty());

        run(notifier, failed(Kind::quotaExceeded));
        // Starting a new translation withdraws nothing. Earlier notifications stay up until one
        // succeeds, so the second failure adds to the first.
        run(notifier, TranslationActivity::translating());
        run(notifier, failed(Kind::noConnection));
        QVERIFY(center.removals.isEmpty());
        run(notifier, TranslationActivity::idle());
        QCOMPARE(center.removals.size(), 1);
        QStringList removed = center.removals.first();
        // The order of the identifiers within the one removal call is left open, so they are
        // sorted before being compared.
        removed.sort();
        QCOMPARE(removed, (QStringList{QStringLiteral("failure.noConnection"),
                                       QStringLiteral("failure.quotaExceeded")}));
        QVERIFY(notifier.deliveredIdentifiers().isEmpty());

        // The list of delivered notifications was emptied by the first success, which is why a
        // second one makes no further call.
        run(notifier, TranslationActivity::idle());
        QCOMPARE(center.removals.size(), 1);
    }

    // Unlike the handling of a failure, an explicit request reaches the centre even when the
    // status is denied.
    void interfaceRequests_askWhateverTheStatus() {
        FakeClock clock;
        FakeNotificationCenter center;
        center.status = Status::denied;
        center.statusAfterRequest = Status::denied;
        FailureNotifier notifier(center, clock);
        int changes = 0;
        connect(&notifier, &FailureNotifier::authorizationStatusChanged, [&] { ++changes; });
        auto request = notifier.requestAuthorization();
        QCOMPARE(center.requests, 1);
        QCOMPARE(notifier.authorizationStatus(), Status::denied);
        auto refresh = notifier.refreshAuthorization();
        // Both calls end in the same denied status, yet only one change is signalled: reading an
        // unchanged value must stay silent. The later switch to authorized brings the count to
        // two.
        QCOMPARE(changes, 1);
        center.status = Status::authorized;
        auto again = notifier.refreshAuthorization();
        QCOMPARE(notifier.authorizationStatus(), Status::authorized);
        QCOMPARE(changes, 2);
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_FailureNotifier)
#include "tst_FailureNotifier.moc"
