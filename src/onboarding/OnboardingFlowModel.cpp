/*
 * Holds the current step and derives the primary button's title and enabled state from it, the
 * accessibility permission and the stored key. Moves go through moveTo, which records the
 * direction and then calls setStep; startStep calls setStep directly. Changes of permission or key
 * state arrive as signals and lead to the same recomputation as a change of step. The derived
 * values are cached so that a signal goes out only when one differs.
 */
#include "OnboardingFlowModel.h"

#include "APIKeySetup.h"
#include "AccessibilityPermission.h"
#include "AppModel.h"
#include "LanguageCatalog.h"

OnboardingFlowModel::OnboardingFlowModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    LanguageCatalog& catalog = model.languageCatalog();
    // Not kept: the refresh outlives the assistant and the catalog outlives both.
    m_keySetup = std::make_unique<APIKeySetup>(model.apiKeyStore(), model.keyVerifier(),
                                               [&catalog] { catalog.refresh(); });

    connect(&model.permission(), &AccessibilityPermission::isGrantedChanged, this,
            &OnboardingFlowModel::updatePrimaryButton);
    connect(m_keySetup.get(), &APIKeySetup::hasStoredKeyChanged, this,
            &OnboardingFlowModel::updatePrimaryButton);
    connect(m_keySetup.get(), &APIKeySetup::stateChanged, this,
            &OnboardingFlowModel::updatePrimaryButton);
    // Set directly, without signals, and after the key workflow is built, since both computations
    // may read it.
    m_primaryTitle = computePrimaryTitle();
    m_canContinue = computeCanContinue();
}

OnboardingFlowModel::~OnboardingFlowModel() = default;

void OnboardingFlowModel::startStep() {
    m_keySetup->refresh();
    const bool granted = m_model.permission().isGranted();
    const bool hasKey = m_keySetup->hasStoredKey();
    // With both things missing or both present there is no single step to jump to, so the welcome
    // step is chosen.
    if (granted && !hasKey)
        setStep(OnboardingStep::apiKey);
    else if (!granted && hasKey)
        setStep(OnboardingStep::permissions);
    else
        setStep(OnboardingStep::welcome);
}

void OnboardingFlowModel::advance() {
    // An empty result marks the end; the step itself then stays where it is.
    if (const auto next = OnboardingSteps::next(m_step))
        moveTo(*next);
    else
        emit finished();
}

void OnboardingFlowModel::goBack() {
    if (const auto previous = OnboardingSteps::previous(m_step))
        moveTo(*previous);
}

void OnboardingFlowModel::skipAPIKey() {
    moveTo(OnboardingStep::shortcut);
}

// The direction is known before the step changes, so that both pages slide the same way.
void OnboardingFlowModel::moveTo(OnboardingStep target) {
    // The comparison relies on the steps being ordered as the assistant shows them.
    setMovingForward(m_step < target);
    setStep(target);
}

void OnboardingFlowModel::setStep(OnboardingStep step) {
    if (step == m_step)
        return;
    m_step = step;
    // Done before stepChanged, so that its receivers already read the title and state of the new
    // step.
    updatePrimaryButton();
    emit stepChanged();
}

void OnboardingFlowModel::setMovingForward(bool forward) {
    if (forward == m_isMovingForward)
        return;
    m_isMovingForward = forward;
    emit isMovingForwardChanged();
}

void OnboardingFlowModel::updatePrimaryButton() {
    const QString title = computePrimaryTitle();
    if (title != m_primaryTitle) {
        m_primaryTitle = title;
        emit primaryTitleChanged();
    }
    const bool canContinue = computeCanContinue();
    if (canContinue != m_canContinue) {
        m_canContinue = canContinue;
        emit canContinueChanged();
    }
}

bool OnboardingFlowModel::computeCanContinue() const {
    switch (m_step) {
    case OnboardingStep::permissions:
        return m_model.permission().isGranted();
    case OnboardingStep::apiKey:
        // While a key is being verified the button stays off, even if another is already stored.
        return m_keySetup->hasStoredKey() &&
               m_keySetup->state().kind() != APIKeySetup::State::Kind::verifying;
    case OnboardingStep::welcome:
    case OnboardingStep::shortcut:
    case OnboardingStep::ready:
        break;
    }
    return true;
}

QString OnboardingFlowModel::computePrimaryTitle() const {
    if (m_step != OnboardingStep::ready)
        return tr("Continuer");
    // This step can be reached without a key, since skipAPIKey passes over the key step.
    return m_keySetup->hasStoredKey() ? tr("Commencer à traduire") : tr("Terminé");
}
