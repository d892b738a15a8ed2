/*
 * Keeps a combo box in step with the store's modes and sends the user's choice to the view model.
 * Each item carries its mode's id, so a choice doesn't depend on titles, which may repeat.
 */
#include "ModePicker.h"

#include "ListSelectionChoice.h"
#include "SettingsStore.h"
#include "SettingsViewModel.h"

#include <QSignalBlocker>

ModePicker::ModePicker(SettingsViewModel& viewModel, QWidget* parent)
    : FormPicker(parent)
    , m_viewModel(viewModel) {
    connect(&viewModel.settings(), &SettingsStore::modesChanged, this, &ModePicker::fill);
    const auto choose = [this](int index) {
        m_viewModel.setEditedModeID(itemData(index).toUuid());
    };
    connect(this, &QComboBox::activated, this, choose);
    chooseOnListSelection(*this, choose);
    fill();
}

void ModePicker::fill() {
    // clear() and addItem() move the current index; listeners must not take that for a choice.
    const QSignalBlocker quiet(this);
    const QList<SettingsViewModel::ModeChoice> choices = m_viewModel.modeChoices();
    const QUuid edited = m_viewModel.editedMode().id;
    clear();
    for (const SettingsViewModel::ModeChoice& choice : choices) {
        addItem(choice.title, choice.id);
        if (choice.id == edited)
            setCurrentIndex(count() - 1);
    }
}
