/*
 * Keeps one row widget per mode in step with the model and runs the dialog that confirms a
 * deletion. Edits and clicks go to the model, and its `changed` signal brings sync(), which reuses
 * the rows by mode id. A deletion that needs consent comes back as a request to open the dialog,
 * whose result is then given to the model.
 */
#include "ModesSection.h"

#include "FormNavigation.h"
#include "ModeRow.h"
#include "ModesSectionModel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

ModesSection::ModesSection(std::unique_ptr<ModesSectionModel> model, QWidget* parent)
    : SettingsGroup(tr("Modes"), parent)
    , m_model(std::move(model)) {
    auto* addRowWidget = new QWidget;
    auto* layout = new QHBoxLayout(addRowWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    m_addButton = new QPushButton(tr("Ajouter un mode"), addRowWidget);
    layout->addWidget(m_addButton);
    // Added first, this row stays last: sync() inserts the mode rows at the indexes from 0 up,
    // ahead of it.
    addRow(addRowWidget);

    connect(m_addButton, &QPushButton::clicked, m_model.get(), &ModesSectionModel::addMode);
    connect(m_model.get(), &ModesSectionModel::changed, this, &ModesSection::sync);
    connect(m_model.get(), &ModesSectionModel::footerChanged, this,
            [this] { setFooter(m_model->footer()); });
    connect(m_model.get(), &ModesSectionModel::focusRequested, this, &ModesSection::focusMode);
    connect(m_model.get(), &ModesSectionModel::confirmationRequested, this,
            &ModesSection::confirmDeletion);
    setFooter(m_model->footer());
    sync();
}

// Defined here because destroying the unique_ptr needs the complete ModesSectionModel.
ModesSection::~ModesSection() = default;

QList<ModeRow*> ModesSection::rows() const {
    return rowsOf<ModeRow>();
}

void ModesSection::sync() {
    const QList<ModesSectionModel::Row> modes = m_model->rows();
    QSet<QUuid> present;
    for (const ModesSectionModel::Row& mode : modes)
        present.insert(mode.id);
    // Rows of modes that are gone leave first, so the indexes below match the list. With A, B, C
    // and B deleted, C is already at 1 and is not moved.
    removeRowsNotIn(m_rows, present);
    for (qsizetype i = 0; i < modes.size(); ++i) {
        const ModesSectionModel::Row& mode = modes.at(i);
        // operator[] adds a null entry for a new id, and the reference lets the new row be stored
        // straight into the hash.
        ModeRow*& row = m_rows[mode.id];
        if (!row) {
            row = new ModeRow(mode.id);
            connect(row, &ModeRow::nameEdited, m_model.get(), &ModesSectionModel::editName);
            connect(row, &ModeRow::deleteRequested, m_model.get(),
                    &ModesSectionModel::requestDelete);
        }
        // A row already in its place is not inserted again, so the field being typed in is left
        // undisturbed.
        if (rowAt(int(i)) != row)
            insertRow(int(i), row);
        row->setContent(mode);
    }
}

void ModesSection::focusMode(const QUuid& id) {
    // value() gives null for an unknown id without adding an entry, and the request is then
    // dropped.
    if (ModeRow* row = m_rows.value(id))
        FormNavigation::focusAndReveal(row->nameField());
}

void ModesSection::confirmDeletion() {
    if (m_confirmation)
        m_confirmation->close();
    auto* box = new QMessageBox(this);
    // The box deletes itself once closed, and the QPointer `m_confirmation` then becomes null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setWindowTitle(QStringLiteral("Vernel"));
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(m_model->confirmationTitle());
    box->setInformativeText(m_model->confirmationMessage());
    QPushButton* remove = box->addButton(tr("Supprimer"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(tr("Annuler"), QMessageBox::RejectRole);
    // Both Return and Escape lead to "Annuler", so deleting takes a deliberate press of the other
    // button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Whichever way the dialog closes, nothing stays pending.
    connect(box, &QDialog::finished, this, [this, box, remove] {
        if (box->clickedButton() == remove)
            m_model->confirmDeletion();
        else
            m_model->cancelDeletion();
    });
    m_confirmation = box;
    // open() returns at once; the answer arrives later through `finished`.
    box->open();
}
