/*
 * Stands between the AppModel, which stores and applies the shortcut, and the section that
 * displays it. The recorder reaches the AppModel through three callbacks; changes in either one
 * run updateShortcut or updateFooter, which compute the values anew and signal only on a
 * difference. All display state is cached here, so a listener reads finished values when a signal
 * arrives.
 */
#include "ShortcutSectionModel.h"

#include "AppModel.h"
#include "SettingsStore.h"

ShortcutSectionModel::ShortcutSectionModel(AppModel& model, KeyEventMonitoring& monitoring,
                                           const KeyboardLayoutProviding& layout, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_layout(layout)
    , m_recorder(
          monitoring, [&model] { model.beginShortcutRecording(); },
          [&model] { model.endShortcutRecording(); },
          [&model](const KeyCombination& combination) {
              // The result goes back to the recorder as the rejection, if there is one;
              // resetToDefault passes the same result on by hand.
              return model.applyShortcut(combination);
          }) {
    // The display changes with the stored shortcut and with the keyboard layout.
    connect(&model, &AppModel::shortcutDisplayChanged, this, &ShortcutSectionModel::updateShortcut);
    connect(&model, &AppModel::hotKeyErrorChanged, this, &ShortcutSectionModel::updateFooter);
    connect(&m_recorder, &ShortcutRecorder::isRecordingChanged, this,
            &ShortcutSectionModel::updateFooter);
    connect(&m_recorder, &ShortcutRecorder::rejectionChanged, this,
            &ShortcutSectionModel::rejectionChanged);
    // Fills the cached values from the present state, as no change signal may come for a long
    // time.
    updateShortcut();
    updateFooter();
}

ShortcutSectionModel::~ShortcutSectionModel() {
    m_recorder.end();
}

// Uses the recorder's own commit callback, so the default takes the same route as a recorded
// combination. The recording is ended first, and the new result replaces whatever rejection was
// there before.
void ShortcutSectionModel::resetToDefault() {
    m_recorder.end();
    m_recorder.setRejection(m_recorder.onCommit()(KeyCombination::defaultShortcut()));
}

void ShortcutSectionModel::updateShortcut() {
    const KeyCombination& stored = m_model.settings().translateShortcut();
    const QString shortcut = m_model.shortcutDisplay();
    const QString spoken = stored.spokenDescription(m_layout);
    // Both texts are compared because a change of keyboard layout can alter them while the stored
    // combination stays the same.
    if (shortcut != m_shortcut || spoken != m_spokenShortcut) {
        m_shortcut = shortcut;
        m_spokenShortcut = spoken;
        emit shortcutChanged();
    }
    const bool showsReset = stored != KeyCombination::defaultShortcut();
    if (showsReset != m_showsReset) {
        m_showsReset = showsReset;
        emit showsResetChanged();
    }
}

// One state wins, in this order: a recording, a rejection, a hot key error. A rejection or an
// error thus gives way to the hint while recording, and comes back afterwards if it still holds.
void ShortcutSectionModel::updateFooter() {
    QString footer;
    QString message;
    if (m_recorder.isRecording())
        footer = tr("Appuyez sur la combinaison voulue, ou sur Échap pour annuler.");
    else if (const auto& rejection = m_recorder.rejection())
        message = rejection->message();
    else if (m_model.hasHotKeyError())
        message = tr("Ce raccourci n'a pas pu être activé. Choisissez-en un autre.");
    if (footer == m_footer && message == m_message)
        return;
    m_footer = footer;
    m_message = message;
    emit footerChanged();
}

void ShortcutSectionModel::rejectionChanged() {
    updateFooter();
    // Does not depend on footerChanged: a second refusal with the same message leaves the footer
    // as it is, yet is announced when the recorder signals it.
    if (const auto& rejection = m_recorder.rejection())
        emit announcement(rejection->message());
}
