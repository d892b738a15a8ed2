#pragma once

#include "OnboardingStep.h"

#include <QObject>
#include <QString>

#include <memory>

class APIKeySetup;
class AppModel;

// The assistant's navigation: the step on screen and the direction of the last move, where it
// starts from the current state, the primary button's title and whether it may be pressed, and the
// assistant's own key workflow. Main thread only; every property notifies only on a change.
class OnboardingFlowModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(OnboardingStep step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool isMovingForward READ isMovingForward NOTIFY isMovingForwardChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY primaryTitleChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY canContinueChanged)

public:
    // Builds the key workflow over the model's key store and verifier (it reads the store once);
    // a key it saves refreshes the model's language list in the background.
    explicit OnboardingFlowModel(AppModel& model, QObject* parent = nullptr);
    ~OnboardingFlowModel() override;

    OnboardingStep step() const { return m_step; }
    bool isMovingForward() const { return m_isMovingForward; }
    // Every step but the welcome step shows the bottom bar, whose indicator counts from it.
    bool showsBottomBar() const { return m_step != OnboardingStep::welcome; }
    QString primaryTitle() const { return m_primaryTitle; }
    bool canContinue() const { return m_canContinue; }
    // Shared by the key step, the ready step and the primary button.
    APIKeySetup& keySetup() const { return *m_keySetup; }

    // Each time the assistant comes on screen: reads the key store again, then opens at the step
    // that supplies the one thing missing (accessibility or key), else at the welcome step. The
    // direction is left as it is.
    void startStep();
    // To the next step; from the ready step, finished().
    void advance();
    // To the previous step; nothing on the welcome step.
    void goBack();
    // From the key step straight to the shortcut step, as a forward move.
    void skipAPIKey();

signals:
    void stepChanged();
    void isMovingForwardChanged();
    void primaryTitleChanged();
    void canContinueChanged();
    // The ready step was passed: the assistant closes.
    void finished();

private:
    void moveTo(OnboardingStep target);
    void setStep(OnboardingStep step);
    void setMovingForward(bool forward);
    void updatePrimaryButton();
    bool computeCanContinue() const;
    QString computePrimaryTitle() const;

    AppModel& m_model;
    std::unique_ptr<APIKeySetup> m_keySetup;
    OnboardingStep m_step = OnboardingStep::welcome;
    bool m_isMovingForward = true;
    QString m_primaryTitle;
    bool m_canContinue = true;
};
