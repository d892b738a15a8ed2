#pragma once

#include "KeyCombination.h"

#include <QWidget>

class QPushButton;
class ShortcutRecorder;

// The recorder control: a button showing the shortcut that starts and stops a recording, and,
// while recording, an "Annuler" button before it. A recording runs only while the window is
// active: it ends when the window stops being active and when the control is hidden.
class ShortcutRecorderView final : public QWidget {
    Q_OBJECT

public:
    // `recorder` must outlive this view.
    explicit ShortcutRecorderView(ShortcutRecorder& recorder, QWidget* parent = nullptr);

    // The stored shortcut as shown, and as a screen reader says it.
    void setShortcut(const QString& shortcut, const QString& spokenShortcut);

    // The control's caption: the shortcut; while recording, the held modifiers followed by "…",
    // or "Tapez un raccourci…" when none is held.
    static QString labelText(bool isRecording, KeyCombination::Modifiers pressedModifiers,
                             const QString& shortcut);

    QPushButton* control() const { return m_control; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void toggle();
    void refresh();

    ShortcutRecorder& m_recorder;
    QPushButton* m_cancel;
    QPushButton* m_control;
    QString m_shortcut;
    QString m_spokenShortcut;
};
