#pragma once

#include "FormPicker.h"

class SettingsViewModel;

// "Mode": which mode's instructions the window shows. Lists every mode by its display name, in
// list order; choosing one changes only the edited mode, never the active one.
class ModePicker : public FormPicker {
    Q_OBJECT

public:
    explicit ModePicker(SettingsViewModel& viewModel, QWidget* parent = nullptr);

private:
    void fill();

    SettingsViewModel& m_viewModel;
};
