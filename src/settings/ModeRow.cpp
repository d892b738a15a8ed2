/*
 * Lays out one mode's name field, badge and delete button, and reports edits and delete clicks as
 * signals carrying the mode's id. The row changes no mode itself: setContent() brings in what it
 * shows.
 */
#include "ModeRow.h"

#include "DeleteRowButton.h"
#include "SettingsGroup.h"
#include "SingleLineValidator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

ModeRow::ModeRow(const QUuid& id, QWidget* parent)
    : QWidget(parent)
    , m_id(id) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(this);
    // The picker and the menu show the name on one line.
    m_name->setValidator(new SingleLineValidator(m_name));
    layout->addWidget(m_name, 1);
    m_active = new QLabel(tr("Actif"), this);
    m_active->setTextFormat(Qt::PlainText);
    // Every name field keeps the same width, whichever mode is active.
    QSizePolicy keepsPlace = m_active->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    m_active->setSizePolicy(keepsPlace);
    layout->addWidget(m_active);
    m_delete = new DeleteRowButton(QString(), QString(), this);
    layout->addWidget(m_delete);

    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& name) { emit nameEdited(m_id, name); });
    connect(m_delete, &QToolButton::clicked, this, [this] { emit deleteRequested(m_id); });
    applyStyle();
}

void ModeRow::setContent(const ModesSectionModel::Row& row) {
    // Differs, for example, when 41 typed units come back cut to 40; the field then takes the
    // shorter name.
    if (m_name->text() != row.name) {
        const bool typing = m_name->hasFocus();
        // setText() doesn't emit textEdited, so this write can't come back as a user's edit.
        m_name->setText(row.name);
        if (typing)
            m_name->end(false);
    }
    m_name->setPlaceholderText(row.prompt);
    m_name->setAccessibleName(row.fieldLabel);
    m_active->setVisible(row.isActive);
    m_delete->setEnabled(row.canDelete);
    m_delete->setToolTip(row.deleteToolTip);
    m_delete->setAccessibleName(row.deleteLabel);
}

void ModeRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
}

void ModeRow::applyStyle() {
    QPalette colors = m_active->palette();
    // The colour is mixed from the row's palette, not the label's: that one already holds the
    // dimmed colour, and each call would fade it further.
    colors.setColor(QPalette::WindowText, SettingsGroup::secondaryTextColor(palette()));
    m_active->setPalette(colors);
}
