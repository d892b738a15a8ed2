#pragma once

#include "WindowPresenter.h"

#include <QWidget>

class AppModel;
class InstructionsSection;
class KeyEventMonitoring;
class ModesSection;
class QScrollArea;
class QVBoxLayout;
class SettingsViewModel;
class TranslationSection;

// The Settings window: one scrollable form, 500 wide, that stacks the settings sections in a fixed
// order and owns which mode's instructions are edited. Closing it hides it; it keeps its state
// until it is destroyed.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    // The object name by which the window is found and brought to the front.
    static inline const QString windowID = WindowID::settings;
    static constexpr int formWidth = 500;
    static constexpr int defaultFormHeight = 640;
    static constexpr int minimumFormHeight = 320;

    // `monitoring` gives the shortcut recorder its key events; both must outlive the window.
    SettingsWindow(AppModel& model, KeyEventMonitoring& monitoring, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    SettingsViewModel& viewModel() const { return *m_viewModel; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The sections in their order.
    QList<QWidget*> sections() const;
    TranslationSection* translationSection() const { return m_translation; }
    ModesSection* modesSection() const { return m_modes; }
    InstructionsSection* commonInstructionsSection() const { return m_commonInstructions; }
    InstructionsSection* modeInstructionsSection() const { return m_modeInstructions; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addSection(QWidget* section);
    InstructionsSection* makeModeInstructionsSection();
    void replaceModeInstructionsSection();
    void scheduleTabOrder();

    AppModel& m_model;
    SettingsViewModel* m_viewModel = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_form = nullptr;
    QVBoxLayout* m_sections = nullptr;
    TranslationSection* m_translation = nullptr;
    ModesSection* m_modes = nullptr;
    InstructionsSection* m_commonInstructions = nullptr;
    InstructionsSection* m_modeInstructions = nullptr;
    bool m_tabOrderPending = false;
};
