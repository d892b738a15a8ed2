/*
 * Checks how the menu bar label follows translations: which icon kind it shows, how its picture
 * moves and when its timers stop. A test calls startTranslation() to hold a translation at the
 * closed gate, then finish() to end it as a success or a failure. Time passes only through the
 * fake clock, so the tests step to exact instants without waiting. The label is then read through
 * iconState() and its counters.
 */
#include "FakeAPIKeyStore.h"
#include "FakeAccessibilityTrust.h"
#include "FakeClock.h"
#include "FakeGate.h"
#include "FakeSelectionReader.h"
#include "FakeTextReplacer.h"
#include "FakeTranslationService.h"
#include "MenuBarLabel.h"
#include "TranslateSelectionCoordinator.h"

#include <QTest>

using namespace std::chrono_literals;
using Kind = MenuBarIconState::Kind;

namespace {

// A coordinator whose translations wait at a gate, so that the test holds the cycle in
// "translating" and decides how it ends.
struct Fixture {
    std::unique_ptr<FakeTranslationService> translator = std::make_unique<FakeTranslationService>();
    std::unique_ptr<FakeAPIKeyStore> keyStore = std::make_unique<FakeAPIKeyStore>();
    FakeAccessibilityTrust trust;
    FakeSelectionReader reader;
    FakeTextReplacer replacer;
    FakeGate gate;
    FakeClock clock;
    bool reduceMotion = false;
    TranslateSelectionCoordinator coordinator{
        *translator,
        *keyStore,
        reader,
        replacer,
        trust,
        [] {},
        [] {
            return TranslationOptions{SourceLanguage::automatic(), QStringLiteral("FR"), {}};
        }};
    // The lambda reads reduceMotion when it is called, so a test can set the flag after the
    // fixture is built. The label is declared after the coordinator and clock it is given, and so
    // is destroyed before them.
    MenuBarLabel label{coordinator, clock, [this] { return reduceMotion; }};
    std::vector<QCoro::Task<>> presses;

    Fixture() {
        keyStore->key = QStringLiteral("key");
        translator->gate = &gate;
    }

    // The gate must be closed before the call, or the translation could run on to its end at once.
    // The task is kept, not waited for, because it cannot end until finish() opens the gate.
    void startTranslation() {
        gate.close();
        presses.push_back(coordinator.translateSelection());
    }
    // The outcome is set before the gate opens, because the tests look at the label as soon as
    // this returns.
    void finish(bool succeed) {
        if (!succeed)
            translator->result = fail(TranslationError(TranslationError::Kind::timedOut));
        else
            translator->result = Translation{QStringLiteral("t"), QStringLiteral("EN")};
        gate.open();
    }
    Kind kind() const { return label.iconState().kind; }
};

} // namespace

class tst_MenuBarLabel : public QObject {
    Q_OBJECT

private slots:
    void failedTranslation_animatesThenShowsFailureForThreeSeconds() {
        Fixture f;
        QCOMPARE(f.kind(), Kind::normal);
        f.startTranslation();
        QCOMPARE(f.kind(), Kind::translating);
        QList<double> values;
        // Each frame is read before the clock moves, so the readings fall at 0, 200, 400, 600 and
        // 800 ms; the fifth has wrapped round to 0.
        for (int frame = 0; frame < 5; ++frame) {
            values << f.label.iconState().variableValue;
            f.clock.advance(200ms);
        }
        QCOMPARE(values, (QList<double>{0, 1.0 / 3, 2.0 / 3, 1, 0}));

        f.finish(false);
        QCOMPARE(f.kind(), Kind::failure);
        QCOMPARE(f.label.iconState().symbol, QStringLiteral("exclamationmark.bubble"));
        f.clock.advance(2999ms);
        QCOMPARE(f.kind(), Kind::failure);
        f.clock.advance(1ms);
        QCOMPARE(f.kind(), Kind::normal);
        QCOMPARE(f.label.animationStep(), 0);
    }

    void secondFailure_restartsTheThreeSeconds() {
        Fixture f;
        f.startTranslation();
        f.finish(false);
        f.clock.advance(1s);
        f.translator->result = fail(TranslationError(TranslationError::Kind::rateLimited));
        f.startTranslation();
        f.finish(false);
        QCOMPARE(f.label.failureCount(), 2);
        // The clock goes from 1 s to 3.5 s, past the first failure's end at 3 s; the second one's
        // end is at 4 s.
        f.clock.advance(2500ms);
        QCOMPARE(f.kind(), Kind::failure);
        f.clock.advance(500ms);
        QCOMPARE(f.kind(), Kind::normal);
    }

    void translationDuringFailureDisplay_showsTranslatingAtOnce() {
        Fixture f;
        f.startTranslation();
        f.finish(false);
        f.startTranslation();
        QCOMPARE(f.kind(), Kind::translating);
        QVERIFY(!f.label.showsFailure());
    }

    void equalRefusal_isNoNewFailure() {
        Fixture f;
        // Two refusals in a row for the same reason: no key.
        f.keyStore->key.reset();
        QCoro::waitFor(f.coordinator.translateSelection());
        QCoro::waitFor(f.coordinator.translateSelection());
        QCOMPARE(f.label.failureCount(), 1);
    }

    void reducedMotion_holdsTheLastFrame() {
        Fixture f;
        f.reduceMotion = true;
        f.startTranslation();
        QVERIFY(!f.label.isAnimating());
        f.clock.advance(1s);
        // The value is that of the full picture although the step stays 0, and no sleeper is left
        // on the clock to move it.
        QCOMPARE(f.label.iconState().variableValue, 1.0);
        QCOMPARE(f.label.animationStep(), 0);
        QCOMPARE(f.clock.pendingSleepers(), 0);
    }

    void success_returnsToNormalAndStopsTimers() {
        Fixture f;
        f.startTranslation();
        f.finish(true);
        QCOMPARE(f.kind(), Kind::normal);
        QCOMPARE(f.label.iconState().spokenDescription, QStringLiteral("Vernel"));
        QCOMPARE(f.clock.pendingSleepers(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_MenuBarLabel)
#include "tst_MenuBarLabel.moc"
