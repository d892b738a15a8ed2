/*
 * Keeps the rows in step with the model's list: each `changed` signal runs sync(), which drops the
 * rows of vanished instructions, makes and places the missing ones, and refreshes labels, button
 * and footer. Rows are matched by id, so a field being typed in survives a rewrite of the list.
 * Edits go the other way, from the signals of a row straight to the model.
 */
#include "InstructionsSection.h"

#include "FormNavigation.h"
#include "GrowingTextField.h"
#include "InstructionRow.h"
#include "InstructionsSectionModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>

// The base class is initialised before m_model, so the header is read while `model` still owns the
// object; the move comes after.
InstructionsSection::InstructionsSection(std::unique_ptr<InstructionsSectionModel> model,
                                         QWidget* leading, QWidget* parent)
    : SettingsGroup(model->header(), parent)
    , m_model(std::move(model)) {
    if (leading) {
        addRow(leading);
        m_hasLeading = true;
    }
    // Added before any instruction row, the button's row stays last because syncRows() inserts in
    // front of it.
    auto* addRowWidget = new QWidget;
    auto* layout = new QHBoxLayout(addRowWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    m_addButton = new QPushButton(tr("Ajouter une instruction"), addRowWidget);
    layout->addWidget(m_addButton);
    addRow(addRowWidget);

    connect(m_addButton, &QPushButton::clicked, m_model.get(),
            &InstructionsSectionModel::addInstruction);
    connect(m_model.get(), &InstructionsSectionModel::changed, this, &InstructionsSection::sync);
    connect(m_model.get(), &InstructionsSectionModel::focusRequested, this,
            &InstructionsSection::focusInstruction);
    // The signals report later changes only; the list as it stands now is drawn by this call.
    sync();
}

InstructionsSection::~InstructionsSection() = default;

QList<InstructionRow*> InstructionsSection::rows() const {
    return rowsOf<InstructionRow>();
}

void InstructionsSection::sync() {
    syncRows();
    const bool canAdd = m_model->canAdd();
    m_addButton->setEnabled(canAdd);
    const QString limit = m_model->limitMessage();
    setFooter(limit.isEmpty() ? m_model->footer() : m_model->footer() + QLatin1Char('\n') + limit);
}

void InstructionsSection::syncRows() {
    const QList<CustomInstruction> instructions = m_model->instructions();
    QSet<QUuid> present;
    for (const CustomInstruction& instruction : instructions)
        present.insert(instruction.id);
    // Stale rows go before positions are compared. With a, b, c and b deleted, c then already
    // stands where the loop expects it and need not be moved.
    removeRowsNotIn(m_rows, present);

    // With a leading row, instruction 0 belongs at row 1.
    const int first = m_hasLeading ? 1 : 0;
    for (qsizetype i = 0; i < instructions.size(); ++i) {
        const CustomInstruction& instruction = instructions.at(i);
        // For an unknown id, operator[] adds a null entry, and the assignment through this
        // reference fills it. The reference holds only until the next insertion into the hash.
        InstructionRow*& row = m_rows[instruction.id];
        if (!row) {
            row = new InstructionRow(instruction.id);
            connect(row, &InstructionRow::textEdited, m_model.get(),
                    &InstructionsSectionModel::editText);
            connect(row, &InstructionRow::deleteRequested, m_model.get(),
                    &InstructionsSectionModel::deleteInstruction);
        }
        if (rowAt(first + int(i)) != row)
            insertRow(first + int(i), row);
        // Every row is given its content again, since one deletion shifts the positions in the
        // labels of all rows after it.
        const int position = int(i) + 1;
        row->setContent(instruction.text, m_model->fieldLabel(position),
                        m_model->deleteLabel(position));
    }
}

// The row must exist by now, so the list has to be synced before the focus is asked for; an
// unknown id does nothing.
void InstructionsSection::focusInstruction(const QUuid& id) {
    if (InstructionRow* row = m_rows.value(id))
        FormNavigation::focusAndReveal(row->field());
}
