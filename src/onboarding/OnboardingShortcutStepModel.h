#pragma once

#include "ShortcutSectionModel.h"

#include <QObject>
#include <QString>
#include <QStringList>

class AppModel;
class KeyEventMonitoring;
class KeyboardLayoutProviding;
class ShortcutRecorder;

// What the assistant's shortcut step shows and does: the stored shortcut as key caps, or while
// recording the modifiers held followed by "…"; one status line, what to do next or why a
// shortcut was refused; and the one button under it, "Annuler" while recording or the way back to
// Alt+T. The recording, the rules and the registration are the Settings section's. Main thread
// only.
class OnboardingShortcutStepModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList caps READ caps NOTIFY changed)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY changed)
    Q_PROPERTY(Button button READ button NOTIFY changed)

public:
    enum class Button {
        none,
        // "Annuler": ends the recording.
        cancel,
        // "Rétablir Alt+T".
        reset,
    };
    Q_ENUM(Button)

    // Everything given must outlive this object.
    OnboardingShortcutStepModel(AppModel& model, KeyEventMonitoring& keyEvents,
                                const KeyboardLayoutProviding& layout, QObject* parent = nullptr);

    ShortcutRecorder& recorder() { return m_section.recorder(); }

    QStringList caps() const { return m_caps; }
    bool isRecording() const { return m_isRecording; }
    // What a screen reader says of the key caps after their name.
    QString accessibleValue() const { return m_accessibleValue; }
    QString status() const { return m_status; }
    // The status is a refusal, shown in the error colour.
    bool statusIsError() const { return m_statusIsError; }
    Button button() const { return m_button; }

    // The key caps were activated: starts a recording, or ends the one under way.
    void toggleRecording();
    // Ends the recording without committing anything.
    void endRecording();
    // Ends any recording, then applies Alt+T as a recorded shortcut would be.
    void resetToDefault() { m_section.resetToDefault(); }

signals:
    void changed();
    // A new refusal, to be read out by screen readers.
    void announcement(const QString& text);

private:
    void update();

    AppModel& m_model;
    const KeyboardLayoutProviding& m_layout;
    ShortcutSectionModel m_section;
    QStringList m_caps;
    bool m_isRecording = false;
    QString m_accessibleValue;
    QString m_status;
    bool m_statusIsError = false;
    Button m_button = Button::none;
};
