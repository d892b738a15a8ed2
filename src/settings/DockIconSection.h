#pragma once

#include <QWidget>

class AppModel;
class FormSwitch;
class SettingsGroup;

// The taskbar section: whether Vernel's windows show in the taskbar. The switch shows the stored
// choice and changes it through the model, which also brings the Settings window back.
class DockIconSection final : public QWidget {
    Q_OBJECT

public:
    // `model` must outlive the section.
    explicit DockIconSection(AppModel& model, QWidget* parent = nullptr);

    SettingsGroup* group() const { return m_group; }
    FormSwitch* toggle() const { return m_toggle; }

private:
    AppModel& m_model;
    SettingsGroup* m_group;
    FormSwitch* m_toggle;
};
