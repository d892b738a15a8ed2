#pragma once

#include <QWidget>

class AppModel;
class KeyEventMonitoring;
class KeyboardLayoutProviding;
class OnboardingButton;
class OnboardingKeycaps;
class OnboardingRowButton;
class OnboardingShortcutStepModel;
class OnboardingStatusText;
class ScreenReaderAnnouncer;

// The fourth page: the translate shortcut as large key caps, which record another one when
// activated; one status line; "Annuler" while recording, or the way back to Alt+T. A recording
// never outlives the page, nor the window's being active.
class OnboardingShortcutStep final : public QWidget {
    Q_OBJECT

public:
    // Everything given must outlive the page.
    OnboardingShortcutStep(AppModel& model, KeyEventMonitoring& keyEvents,
                           const KeyboardLayoutProviding& layout, QWidget* parent = nullptr);
    ~OnboardingShortcutStep() override;

    OnboardingShortcutStepModel& model() const { return *m_model; }
    OnboardingRowButton& capsButton() const { return *m_capsButton; }
    OnboardingKeycaps& keycaps() const { return *m_keycaps; }
    OnboardingStatusText& status() const { return *m_status; }
    OnboardingButton& cancelButton() const { return *m_cancel; }
    OnboardingButton& resetButton() const { return *m_reset; }
    ScreenReaderAnnouncer& announcer() const { return *m_announcer; }

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void toggle();
    void refresh();

    OnboardingShortcutStepModel* m_model;
    OnboardingKeycaps* m_keycaps;
    OnboardingRowButton* m_capsButton;
    OnboardingStatusText* m_status;
    OnboardingButton* m_cancel;
    OnboardingButton* m_reset;
    ScreenReaderAnnouncer* m_announcer;
};
