#include "APIKeySetup.h"
#include "AppModel.h"
#include "ApplicationScenes.h"
#include "FakeAppServices.h"
#include "FakeGate.h"
#include "OnboardingAPIKeyStep.h"
#include "OnboardingAPIKeyStepModel.h"
#include "OnboardingFlowModel.h"
#include "OnboardingStatusText.h"
#include "OnboardingWindow.h"
#include "TranslationError.h"
#include "WindowPresenter.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

using Status = OnboardingAPIKeyStepModel::Status;
using Outcome = Result<DeepLUsage, TranslationError>;

Q_DECLARE_METATYPE(Outcome)

namespace {

// The scenes over a started model with access granted and no key stored yet, as a first run
// leaves them once the switch is on.
struct Fixture {
    FakeAppServices fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ApplicationScenes> scenes;

    Fixture() {
        fakes.accessibilityTrust->trusted = true;
        fakes.keyStore->key.reset();
        fakes.languageLister->hold();
        model = std::make_unique<AppModel>(fakes.take());
        model->start();
        scenes = std::make_unique<ApplicationScenes>(*model, fakes.keyEvents, [] { return true; });
    }

    // The assistant as the tray's menu opens it.
    OnboardingWindow* openAssistant() {
        scenes->openOnboarding();
        auto* window = qobject_cast<OnboardingWindow*>(findPresentableWindow(WindowID::onboarding));
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    // Its key step, where the user goes from wherever the assistant opened.
    static OnboardingAPIKeyStep* keyStep(OnboardingWindow& window) {
        while (window.flow().step() < OnboardingStep::apiKey)
            window.flow().advance();
        return qobject_cast<OnboardingAPIKeyStep*>(window.page());
    }
};

} // namespace

// Vernel's windows as the tray opens them: built when first asked for, then shown again.
class tst_ApplicationScenes : public QObject {
    Q_OBJECT

private slots:
    // Each opening of the assistant starts as a newly built one would, whatever the last visit
    // left in its key step: a new key workflow, which reads the store afresh and says nothing of
    // the last verification, and new pages. Nothing of the last visit stays behind.
    void assistantReopened_startsWithANewKeyWorkflow_data() {
        QTest::addColumn<Outcome>("answer");
        // The status the first visit ends with.
        QTest::addColumn<Status>("statusAtClose");
        // The key deleted elsewhere (in Settings) while the assistant is closed.
        QTest::addColumn<bool>("deletedMeanwhile");
        QTest::addColumn<bool>("storedAtReopen");

        QTest::newRow("verified, then reopened")
            << Outcome(DeepLUsage{12, 500000}) << Status::verified << false << true;
        QTest::newRow("refused, then reopened")
            << Outcome(fail(TranslationError(TranslationError::Kind::invalidAPIKey)))
            << Status::failed << false << false;
        QTest::newRow("verified, deleted, then reopened")
            << Outcome(DeepLUsage{12, 500000}) << Status::verified << true << false;
        QTest::newRow("closed while verifying, then reopened")
            << Outcome(DeepLUsage{12, 500000}) << Status::verifying << false << false;
    }

    void assistantReopened_startsWithANewKeyWorkflow() {
        QFETCH(Outcome, answer);
        QFETCH(Status, statusAtClose);
        QFETCH(bool, deletedMeanwhile);
        QFETCH(bool, storedAtReopen);
        Fixture f;
        f.fakes.keyVerifier->result = answer;
        FakeGate deepL;
        if (statusAtClose == Status::verifying)
            deepL.close();
        f.fakes.keyVerifier->gate = &deepL;

        OnboardingWindow* window = f.openAssistant();
        QVERIFY(window);
        OnboardingAPIKeyStep* step = Fixture::keyStep(*window);
        QVERIFY(step);
        step->keyField().setFocus();
        QTest::keyClicks(&step->keyField(), QStringLiteral("abc:fx"));
        QTest::keyClick(&step->keyField(), Qt::Key_Return);
        QCOMPARE(step->model().status(), statusAtClose);
        const QPointer<QObject> firstFlow = &window->flow();
        const QPointer<QObject> firstKeySetup = &window->flow().keySetup();
        const QPointer<QWidget> firstPage = step;

        window->close();
        QVERIFY(!window->isVisible());
        if (deletedMeanwhile)
            f.fakes.keyStore->key.reset();

        window = f.openAssistant();
        QVERIFY(window);
        // With a key the assistant opens on the welcome step, without one on the key step.
        QCOMPARE(window->flow().step(),
                 storedAtReopen ? OnboardingStep::welcome : OnboardingStep::apiKey);
        step = Fixture::keyStep(*window);
        QVERIFY(step && step != firstPage);
        QCOMPARE(step->status().text(), QString());
        QVERIFY(step->status().isHidden());
        QCOMPARE(step->model().status(), Status::none);
        QCOMPARE(window->flow().keySetup().state(), APIKeySetup::State::idle());
        QCOMPARE(window->flow().keySetup().hasStoredKey(), storedAtReopen);
        QCOMPARE(step->storedKeyRow().isVisible(), storedAtReopen);
        QCOMPARE(step->keyField().isVisible(), !storedAtReopen);
        QVERIFY(step->keyField().text().isEmpty());
        QTRY_VERIFY(!firstFlow && !firstKeySetup && !firstPage);

        // A verification that the closing cut short comes back to nothing.
        deepL.open();
        QCOMPARE(step->model().status(), Status::none);
        QCOMPARE(f.fakes.keyStore->key.has_value(), storedAtReopen);
    }
};

QTEST_MAIN(tst_ApplicationScenes)
#include "tst_ApplicationScenes.moc"
