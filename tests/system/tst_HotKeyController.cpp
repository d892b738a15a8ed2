/*
 * Checks that HotKeyController keeps at most one binding and stays in step with the centre that
 * owns the real registrations. The fake centre can refuse a combination, take one away or simulate
 * a press, and each test compares three views: what the controller calls active, what the centre
 * has registered and which handlers run. A binding lost outside the caller's request is reported
 * by bindingLost, with the combination and the reason. The centre is declared first, so it
 * outlives the controller.
 */
#include "FakeHotKeyCenter.h"
#include "HotKeyController.h"

#include <QSignalSpy>
#include <QTest>

using Modifiers = KeyCombination::Modifiers;
using OptionalError = std::optional<HotKeyError>;
using OptionalCombination = std::optional<KeyCombination>;

namespace {

// Two distinct combinations, so the centre can refuse one and accept the other, and a press tells
// which handler is bound.
const KeyCombination previous{17, Modifiers::option};                       // Alt+T
const KeyCombination replacement{40, Modifiers::option | Modifiers::shift}; // Alt+Shift+K

} // namespace

class tst_HotKeyController : public QObject {
    Q_OBJECT

private slots:
    void replacement_rollsBack_data() {
        QTest::addColumn<bool>("previousBound");
        QTest::addColumn<OptionalError>("replacementRefusal");
        QTest::addColumn<OptionalError>("previousRefusal");
        QTest::addColumn<OptionalError>("expectedError");
        QTest::addColumn<OptionalCombination>("expectedActive");
        QTest::addColumn<bool>("expectLost");

        const HotKeyError taken = HotKeyError::alreadyTaken();
        // Differs from taken, so a row that uses both shows which of the two errors is returned
        // and which is signalled.
        const HotKeyError refused = HotKeyError::registrationFailed(11);
        QTest::newRow("first binding")
            << false << OptionalError() << OptionalError() << OptionalError()
            << OptionalCombination(replacement) << false;
        QTest::newRow("replaced") << true << OptionalError() << OptionalError() << OptionalError()
                                  << OptionalCombination(replacement) << false;
        QTest::newRow("taken, previous restored")
            << true << OptionalError(taken) << OptionalError() << OptionalError(taken)
            << OptionalCombination(previous) << false;
        QTest::newRow("refused, previous restored")
            << true << OptionalError(refused) << OptionalError() << OptionalError(refused)
            << OptionalCombination(previous) << false;
        // Both attempts fail, for different reasons. The caller gets the error of the replacement,
        // taken, while the signal carries the one that stopped the restoring, refused.
        QTest::newRow("taken, previous lost")
            << true << OptionalError(taken) << OptionalError(refused) << OptionalError(taken)
            << OptionalCombination() << true;
        // With no earlier binding there is nothing to restore or lose, so the returned error is
        // the whole report and no signal follows.
        QTest::newRow("taken, nothing bound before")
            << false << OptionalError(taken) << OptionalError() << OptionalError(taken)
            << OptionalCombination() << false;
    }

    void replacement_rollsBack() {
        QFETCH(bool, previousBound);
        QFETCH(OptionalError, replacementRefusal);
        QFETCH(OptionalError, previousRefusal);
        QFETCH(OptionalError, expectedError);
        QFETCH(OptionalCombination, expectedActive);
        QFETCH(bool, expectLost);

        FakeHotKeyCenter center;
        HotKeyController controller(center);
        QSignalSpy lost(&controller, &HotKeyController::bindingLost);
        int previousRuns = 0;
        int replacementRuns = 0;
        if (previousBound)
            QVERIFY(controller.registerHotKey(previous, [&] { ++previousRuns; }).hasValue());
        if (replacementRefusal)
            center.refuse(replacement, *replacementRefusal);
        // Set only after previous was bound; earlier it would refuse the first registration
        // instead of the restoring.
        if (previousRefusal)
            center.refuse(previous, *previousRefusal);

        const auto result = controller.registerHotKey(replacement, [&] { ++replacementRuns; });

        QCOMPARE(result.hasValue() ? OptionalError() : OptionalError(result.error()),
                 expectedError);
        QCOMPARE(controller.activeCombination(), expectedActive);
        // The exact list is compared, so an old registration left beside the new one fails the
        // test.
        QCOMPARE(center.registered(),
                 expectedActive ? QList<KeyCombination>{*expectedActive} : QList<KeyCombination>{});
        // Pressing both shows that the right handler is attached, not just the combination: after
        // a rollback the old handler has to run again.
        center.press(previous);
        center.press(replacement);
        // An empty expectedActive equals neither combination, so both counters have to be 0 then.
        QCOMPARE(previousRuns, expectedActive == previous ? 1 : 0);
        QCOMPARE(replacementRuns, expectedActive == replacement ? 1 : 0);
        QCOMPARE(lost.count(), expectLost ? 1 : 0);
        if (expectLost) {
            QCOMPARE(lost.first().at(0).value<KeyCombination>(), previous);
            QCOMPARE(lost.first().at(1).value<HotKeyError>(), *previousRefusal);
        }
    }

    void suspension_silencesUntilResumed() {
        FakeHotKeyCenter center;
        HotKeyController controller(center);
        int runs = 0;
        QVERIFY(controller.registerHotKey(previous, [&] { ++runs; }).hasValue());

        controller.suspend();
        // Suspensions are not counted: after two of them a single resume is enough.
        controller.suspend();
        QVERIFY(controller.isSuspended());
        QVERIFY(!center.press(previous));
        // The binding is still reported while suspended, although the centre no longer reacts to
        // it; resume needs it to register again.
        QCOMPARE(controller.activeCombination(), OptionalCombination(previous));

        controller.resume();
        QVERIFY(!controller.isSuspended());
        QVERIFY(center.press(previous));
        QCOMPARE(runs, 1);

        // The number of calls, not just the final state, shows that a resume without a suspension
        // leaves the centre alone.
        const int calls = center.registerCalls();
        controller.resume();
        QCOMPARE(center.registerCalls(), calls);
        QCOMPARE(center.registered().size(), 1);
    }

    void registrationWhileSuspended_endsTheSuspension() {
        FakeHotKeyCenter center;
        HotKeyController controller(center);
        QVERIFY(controller.registerHotKey(previous, [] {}).hasValue());
        controller.suspend();

        QVERIFY(controller.registerHotKey(replacement, [] {}).hasValue());
        QVERIFY(!controller.isSuspended());
        const int calls = center.registerCalls();
        // The new registration ended the suspension, so this resume must neither register again
        // nor bring previous back.
        controller.resume();

        QCOMPARE(center.registerCalls(), calls);
        QCOMPARE(center.registered(), QList<KeyCombination>{replacement});
    }

    void lostOnResumeOrBySystem_isReported_data() {
        QTest::addColumn<bool>("bySystem");
        QTest::newRow("resume fails") << false;
        QTest::newRow("system takes it away") << true;
    }

    void lostOnResumeOrBySystem_isReported() {
        QFETCH(bool, bySystem);
        FakeHotKeyCenter center;
        HotKeyController controller(center);
        QSignalSpy lost(&controller, &HotKeyController::bindingLost);
        QVERIFY(controller.registerHotKey(previous, [] {}).hasValue());
        const HotKeyError error = HotKeyError::alreadyTaken();

        if (bySystem) {
            center.takeAway(error);
        } else {
            controller.suspend();
            // The refusal has to come between suspend and resume: the first registration needs to
            // succeed, and only the renewed one fails.
            center.refuse(previous, error);
            controller.resume();
        }

        QCOMPARE(controller.activeCombination(), OptionalCombination());
        QCOMPARE(lost.count(), 1);
        QCOMPARE(lost.first().at(0).value<KeyCombination>(), previous);
        QCOMPARE(lost.first().at(1).value<HotKeyError>(), error);
        QVERIFY(center.registered().isEmpty());

        // Registering again repairs it.
        center.accept(previous);
        // A loss leaves nothing behind that blocks a later registration. The refusal is lifted
        // first, because in the resume row it would still apply.
        QVERIFY(controller.registerHotKey(previous, [] {}).hasValue());
        QCOMPARE(center.registered(), QList<KeyCombination>{previous});
    }

    void releasedController_leavesNoHotKey() {
        FakeHotKeyCenter center;
        {
            // The inner scope destroys the controller while the centre lives on, so the centre can
            // be asked what was left behind.
            HotKeyController controller(center);
            QVERIFY(controller.registerHotKey(previous, [] {}).hasValue());
        }
        QVERIFY(center.registered().isEmpty());
        center.takeAway(HotKeyError::alreadyTaken()); // no handler of the gone controller runs
    }
};

QTEST_GUILESS_MAIN(tst_HotKeyController)
#include "tst_HotKeyController.moc"
