/*
 * Checks the onboarding assistant's navigation without any window: where it opens, how it moves,
 * and what its primary button says and allows. A fixture starts an AppModel over fake services,
 * with accessibility and the stored key chosen by the test, and puts an OnboardingFlowModel on
 * top. Tests then call the flow's moves, or change the permission or the key behind it, and
 * compare its state and signals. A gate holds a key verification in progress, so that the state
 * during the wait can be examined before the gate opens.
 */
#include "APIKeySetup.h"
#include "AccessibilityPermission.h"
#include "AppModel.h"
#include "FakeAppServices.h"
#include "FakeGate.h"
#include "FakeKeyEventMonitor.h"
#include "HotKeyController.h"
#include "OnboardingFlowModel.h"
#include "OnboardingStepContext.h"
#include "SettingsStore.h"
#include "ShortcutRecorder.h"
#include "TranslationError.h"

#include <QSignalSpy>
#include <QTest>

// Lets a step be stored in a QVariant, which the test data columns and QFETCH rely on.
Q_DECLARE_METATYPE(OnboardingStep)

namespace {

QString name(OnboardingStep step) {
    // There is no default label, so a compiler can warn when a step is added; `ready` breaks out
    // to the last return, which gives every path a value.
    switch (step) {
    case OnboardingStep::welcome:
        return QStringLiteral("welcome");
    case OnboardingStep::permissions:
        return QStringLiteral("permissions");
    case OnboardingStep::apiKey:
        return QStringLiteral("apiKey");
    case OnboardingStep::shortcut:
        return QStringLiteral("shortcut");
    case OnboardingStep::ready:
        break;
    }
    return QStringLiteral("ready");
}

// The assistant's navigation over a started model whose accessibility and key the test chooses.
struct Fixture {
    // Members are destroyed in reverse order: the tasks go first, then the gate, the flow, the
    // model and finally the fakes.
    FakeAppServices fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<OnboardingFlowModel> flow;
    FakeGate gate;
    std::vector<QCoro::Task<bool>> verifications;

    // The fakes get their answers before start(), so the model begins in the state the test chose.
    // The fake store holds a key unless it is reset here.
    Fixture(bool granted, bool hasKey) {
        fakes.accessibilityTrust->trusted = granted;
        if (!hasKey)
            fakes.keyStore->key.reset();
        fakes.languageLister->setOutcome(Result<QList<DeepLLanguage>, TranslationError>(
            QList<DeepLLanguage>{{QStringLiteral("fr"), QStringLiteral("French"), true, true}}));
        model = std::make_unique<AppModel>(fakes.take());
        model->start();
        // The flow is built on the model, which therefore has to outlive it.
        flow = std::make_unique<OnboardingFlowModel>(*model);
    }
    // Runs before any member is destroyed, so a verification still waiting can finish while the
    // flow and the model exist.
    ~Fixture() { gate.open(); }

    // From the start step, forward or back to `step`.
    void walkTo(OnboardingStep step) {
        // The start step may lie on either side of the target. With access granted and no key it
        // is apiKey, so walking to permissions goes back once. Going forward relies on advance()
        // moving even where canContinue() is false; otherwise the loop would not end.
        flow->startStep();
        while (flow->step() < step)
            flow->advance();
        while (flow->step() > step)
            flow->goBack();
    }
    // A verification that waits for the gate.
    void verifyHeldKey() {
        fakes.keyVerifier->gate = &gate;
        // The gate must be closed before the verification starts, or there would be nothing to
        // hold it. The task is kept in the fixture until the test ends.
        gate.close();
        verifications.push_back(flow->keySetup().verifyAndSave(QStringLiteral("key:fx")));
    }
};

} // namespace

class tst_OnboardingFlowModel : public QObject {
    Q_OBJECT

private slots:
    void startStep_data() {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<OnboardingStep>("step");

        // Only a single missing item makes the assistant jump to its step. With both missing, or
        // neither, it opens on the welcome step.
        QTest::newRow("first run") << false << false << OnboardingStep::welcome;
        QTest::newRow("only the key missing") << true << false << OnboardingStep::apiKey;
        QTest::newRow("only accessibility missing") << false << true << OnboardingStep::permissions;
        QTest::newRow("nothing missing") << true << true << OnboardingStep::welcome;
    }
    void startStep() {
        QFETCH(bool, granted);
        QFETCH(bool, hasKey);
        QFETCH(OnboardingStep, step);
        Fixture f(granted, hasKey);
        // Before startStep() the flow stands on the welcome step, whatever the model's state.
        QCOMPARE(f.flow->step(), OnboardingStep::welcome);
        f.flow->startStep();
        QCOMPARE(f.flow->step(), step);
        // Opening directly on a later step still counts as facing forward.
        QCOMPARE(f.flow->isMovingForward(), true);
        QCOMPARE(f.flow->showsBottomBar(), step != OnboardingStep::welcome);
    }

    // Each opening reads the state afresh and forgets how far the last visit went.
    void startStep_startsOverFromTheCurrentState() {
        // Opens on apiKey; skipping leads to shortcut and going back returns to apiKey, which
        // leaves the direction backward for the checks below.
        Fixture f(true, false);
        f.flow->startStep();
        QCOMPARE(f.flow->step(), OnboardingStep::apiKey);
        f.flow->skipAPIKey();
        f.flow->goBack();
        QCOMPARE(f.flow->isMovingForward(), false);

        // A key stored meanwhile (in Settings, say).
        f.fakes.keyStore->key = QStringLiteral("key");
        f.flow->startStep();
        // Access and key are now both present, so the rule for "nothing missing" applies and the
        // earlier visit to apiKey has no influence.
        QCOMPARE(f.flow->step(), OnboardingStep::welcome);
        QVERIFY(f.flow->keySetup().hasStoredKey());
        // Opening is no move: the direction stays.
        QCOMPARE(f.flow->isMovingForward(), false);
    }

    void moves_data() {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<QStringList>("moves");
        // The step and direction after each move, or "finished".
        QTest::addColumn<QStringList>("trace");

        // Four advances reach the last step and the fifth finishes. Neither access nor a key is
        // present, so this also shows that advance() itself does not check canContinue().
        QTest::newRow("first run, all the way")
            << false << false << QStringList{"advance", "advance", "advance", "advance", "advance"}
            << QStringList{"permissions >", "apiKey >", "shortcut >", "ready >", "finished"};
        // The third goBack has nowhere to go: the trace repeats the welcome step, and no third
        // step change may be signalled.
        QTest::newRow("back from the key step to the welcome step")
            << true << false << QStringList{"goBack", "goBack", "goBack"}
            << QStringList{"permissions <", "welcome <", "welcome <"};
        QTest::newRow("skipping the key is a forward move")
            << true << false << QStringList{"skip", "goBack", "advance", "advance"}
            << QStringList{"shortcut >", "apiKey <", "shortcut >", "ready >"};
    }
    void moves() {
        QFETCH(bool, granted);
        QFETCH(bool, hasKey);
        QFETCH(QStringList, moves);
        QFETCH(QStringList, trace);
        Fixture f(granted, hasKey);
        f.flow->startStep();
        // The spies are attached after startStep(), so the jump to the first step is not counted
        // as a move.
        QSignalSpy stepChanges(f.flow.get(), &OnboardingFlowModel::stepChanged);
        QSignalSpy finishes(f.flow.get(), &OnboardingFlowModel::finished);

        QStringList seen;
        int changes = 0;
        for (const QString& move : moves) {
            const OnboardingStep before = f.flow->step();
            // Comparing the count before and after tells whether this very move finished the
            // assistant.
            const qsizetype finishedBefore = finishes.size();
            if (move == QLatin1String("advance"))
                f.flow->advance();
            else if (move == QLatin1String("goBack"))
                f.flow->goBack();
            else
                f.flow->skipAPIKey();
            if (finishes.size() > finishedBefore) {
                seen << QStringLiteral("finished");
                // Finishing leaves the step as it was, so the move adds nothing to `changes`.
                QCOMPARE(f.flow->step(), before);
                continue;
            }
            // Counts real changes only. Going back three times from apiKey gives permissions,
            // welcome, welcome: two changes for three moves.
            changes += f.flow->step() != before ? 1 : 0;
            seen << name(f.flow->step()) + (f.flow->isMovingForward() ? " >" : " <");
        }
        QCOMPARE(seen, trace);
        QCOMPARE(stepChanges.size(), changes);
    }

    void primaryButton_data() {
        QTest::addColumn<OnboardingStep>("step");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<bool>("verifying");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");

        const QString next = QStringLiteral("Continuer");
        QTest::newRow("welcome") << OnboardingStep::welcome << false << false << false << next
                                 << true;
        QTest::newRow("permissions, not granted")
            << OnboardingStep::permissions << false << false << false << next << false;
        QTest::newRow("permissions, granted")
            << OnboardingStep::permissions << true << false << false << next << true;
        QTest::newRow("key, none stored")
            << OnboardingStep::apiKey << true << false << false << next << false;
        QTest::newRow("key, stored")
            << OnboardingStep::apiKey << true << true << false << next << true;
        // A stored key alone would enable the button; a verification in progress disables it all
        // the same.
        QTest::newRow("key, stored, another being verified")
            << OnboardingStep::apiKey << true << true << true << next << false;
        QTest::newRow("shortcut") << OnboardingStep::shortcut << false << false << false << next
                                  << true;
        // The two "ready" rows differ in access as well, in the opposite sense to the key: the
        // title follows the key, not the permission.
        QTest::newRow("ready with a key") << OnboardingStep::ready << false << true << false
                                          << QStringLiteral("Commencer à traduire") << true;
        QTest::newRow("ready without a key")
            << OnboardingStep::ready << true << false << false << QStringLiteral("Terminé") << true;
    }
    void primaryButton() {
        QFETCH(OnboardingStep, step);
        QFETCH(bool, granted);
        QFETCH(bool, hasKey);
        QFETCH(bool, verifying);
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        Fixture f(granted, hasKey);
        // Walking comes first because verifyHeldKey() leaves the key step busy, and the button is
        // to be read in just that state.
        f.walkTo(step);
        if (verifying)
            f.verifyHeldKey();
        QCOMPARE(f.flow->step(), step);
        QCOMPARE(f.flow->primaryTitle(), title);
        QCOMPARE(f.flow->canContinue(), enabled);
    }

    void primaryButton_followsAccessibility() {
        Fixture f(false, true);
        f.walkTo(OnboardingStep::permissions);
        QSignalSpy changes(f.flow.get(), &OnboardingFlowModel::canContinueChanged);
        f.model->permission().setGranted(true);
        QVERIFY(f.flow->canContinue());
        // Granting again changes nothing, so the signal must not be sent a second time.
        f.model->permission().setGranted(true);
        QCOMPARE(changes.size(), 1);
    }

    // The key step's button waits for the verification, and the save brings the languages.
    void primaryButton_followsTheKeyWorkflow() {
        Fixture f(true, false);
        f.walkTo(OnboardingStep::apiKey);
        QSignalSpy changes(f.flow.get(), &OnboardingFlowModel::canContinueChanged);
        f.verifyHeldKey();
        QVERIFY(!f.flow->canContinue());
        // Without a stored key, starting the model has not asked for the languages either.
        QCOMPARE(f.fakes.languageLister->calls(), 0);
        // Opening the gate lets the verification run to its end at once; the checks that follow do
        // not wait for the event loop.
        f.gate.open();
        QCOMPARE(f.flow->keySetup().state().kind(), APIKeySetup::State::Kind::saved);
        QVERIFY(f.flow->canContinue());
        // The button was already disabled for want of a key, so starting the verification signals
        // nothing; only the change to enabled does.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(f.fakes.languageLister->calls(), 1);

        // From apiKey through shortcut to ready, where the title depends on the key.
        f.flow->advance();
        f.flow->advance();
        QCOMPARE(f.flow->primaryTitle(), QStringLiteral("Commencer à traduire"));
        QSignalSpy titles(f.flow.get(), &OnboardingFlowModel::primaryTitleChanged);
        // Deleting the key while the last step is current must change the title on the spot, with
        // one signal.
        f.flow->keySetup().deleteKey();
        QCOMPARE(f.flow->primaryTitle(), QStringLiteral("Terminé"));
        QCOMPARE(titles.size(), 1);
    }
};

QTEST_MAIN(tst_OnboardingFlowModel)
#include "tst_OnboardingFlowModel.moc"
