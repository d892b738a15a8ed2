/*
 * Mirrors the workflow's state and the typed draft into properties whose signals fire only on a
 * real change. A new draft and a workflow change both lead to updateCanSave(), and save() hands a
 * trimmed copy of the draft to a coroutine that empties the field on success.
 */
#include "APIKeyEntryModel.h"

#include "APIKeySetup.h"

APIKeyEntryModel::APIKeyEntryModel(APIKeySetup& setup, QObject* parent)
    : QObject(parent)
    , m_setup(setup) {
    connect(&setup, &APIKeySetup::stateChanged, this, &APIKeyEntryModel::stateChanged);
    stateChanged();
}

void APIKeyEntryModel::setDraftKey(const QString& draftKey) {
    if (draftKey == m_draftKey)
        return;
    m_draftKey = draftKey;
    emit draftKeyChanged();
    updateCanSave();
}

void APIKeyEntryModel::save() {
    const QString key = m_draftKey.trimmed();
    if (key.isEmpty() || m_isVerifying)
        return;
    runSave(this, m_setup, key);
}

// The workflow outlives the field: a verification sent finishes whatever becomes of this object.
QCoro::Task<> APIKeyEntryModel::runSave(QPointer<APIKeyEntryModel> self, APIKeySetup& setup,
                                        QString key) {
    const bool saved = co_await setup.verifyAndSave(key);
    // self is null once the model was destroyed during the wait. After a failure the draft is
    // kept, so it can be corrected.
    if (!self || !saved)
        co_return;
    self->setDraftKey({});
    emit self->saved();
}

void APIKeyEntryModel::stateChanged() {
    const APIKeySetup::State state = m_setup.state();
    const bool verifying = state.kind() == APIKeySetup::State::Kind::verifying;
    // m_isVerifying must be current before updateCanSave() reads it.
    if (verifying != m_isVerifying) {
        m_isVerifying = verifying;
        emit isVerifyingChanged();
    }
    const QString message =
        state.kind() == APIKeySetup::State::Kind::failed ? state.message() : QString();
    if (message != m_message) {
        m_message = message;
        emit messageChanged();
    }
    updateCanSave();
}

void APIKeyEntryModel::updateCanSave() {
    const bool canSave = !m_draftKey.trimmed().isEmpty() && !m_isVerifying;
    if (canSave == m_canSave)
        return;
    m_canSave = canSave;
    emit canSaveChanged();
}
