/*
 * Turns the state of a ShortcutSectionModel and its recorder into the few values the page shows.
 * Every signal listened to for state leads to update(), which works out all the values afresh and
 * emits changed only if one differs. Actions run the other way: they go to the recorder or the
 * section, and their effect comes back through those signals.
 */
#include "OnboardingShortcutStepModel.h"

#include "AppModel.h"
#include "SettingsStore.h"
#include "ShortcutRecorder.h"

OnboardingShortcutStepModel::OnboardingShortcutStepModel(AppModel& model,
                                                         KeyEventMonitoring& keyEvents,
                                                         const KeyboardLayoutProviding& layout,
                                                         QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_layout(layout)
    , m_section(model, keyEvents, layout) {
    // The three signals can share a loop because they have the same signature; a signal with other
    // parameters needs its own connect, as below.
    for (auto signal :
         {&ShortcutSectionModel::shortcutChanged, &ShortcutSectionModel::showsResetChanged,
          &ShortcutSectionModel::footerChanged})
        connect(&m_section, signal, this, &OnboardingShortcutStepModel::update);
    ShortcutRecorder& recorder = m_section.recorder();
    connect(&recorder, &ShortcutRecorder::isRecordingChanged, this,
            &OnboardingShortcutStepModel::update);
    connect(&recorder, &ShortcutRecorder::pressedModifiersChanged, this,
            &OnboardingShortcutStepModel::update);
    connect(&m_section, &ShortcutSectionModel::announcement, this,
            &OnboardingShortcutStepModel::announcement);
    // Fills the values before the constructor returns, so the page can read them at once. No one
    // is connected to changed yet.
    update();
}

// Leaves m_isRecording alone: the recorder's isRecordingChanged brings the new value through
// update().
void OnboardingShortcutStepModel::toggleRecording() {
    ShortcutRecorder& recorder = m_section.recorder();
    if (recorder.isRecording())
        recorder.end();
    else
        recorder.begin();
}

void OnboardingShortcutStepModel::endRecording() {
    m_section.recorder().end();
}

void OnboardingShortcutStepModel::update() {
    const ShortcutRecorder& recorder = m_section.recorder();
    const bool recording = recorder.isRecording();
    // With Alt held during a recording the caps are "Alt" and "…"; with nothing held, "…" alone.
    // Otherwise a stored Alt+T gives "Alt" and "T".
    QStringList caps;
    if (recording)
        caps = recorder.pressedModifiers().keyNames() << QStringLiteral("…");
    else
        caps = m_model.settings().translateShortcut().keyCaps(m_layout);
    const QString accessibleValue =
        recording ? tr("En attente d'un raccourci") : m_section.spokenShortcut();

    // The footer comes first, then the section's message, then the standing hint. Only the message
    // counts as an error, so a footer hides a refusal and its colour together.
    QString status = m_section.footer();
    bool statusIsError = false;
    if (status.isEmpty() && !m_section.message().isEmpty()) {
        status = m_section.message();
        statusIsError = true;
    }
    if (status.isEmpty())
        status = tr("Cliquez sur les touches pour choisir une autre combinaison.");

    // Recording wins over the reset, so the two buttons are never asked for at once.
    const Button button = recording                ? Button::cancel
                          : m_section.showsReset() ? Button::reset
                                                   : Button::none;
    // Several signals can follow one action without altering what is shown. A value added to this
    // class belongs in this comparison as well as in the assignments, or its changes can go
    // unannounced.
    if (caps == m_caps && recording == m_isRecording && accessibleValue == m_accessibleValue &&
        status == m_status && statusIsError == m_statusIsError && button == m_button)
        return;
    m_caps = caps;
    m_isRecording = recording;
    m_accessibleValue = accessibleValue;
    m_status = status;
    m_statusIsError = statusIsError;
    m_button = button;
    // Emitted last, so that listeners calling the getters find all the values already new.
    emit changed();
}
