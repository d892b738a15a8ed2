/*
 * Shows one instruction as a growing field, a counter and a delete button. The row changes no
 * model itself: its signals carry the row's id and the request outwards, and setContent() brings
 * text and labels back in. `m_showing` separates the two directions, so text set by the program is
 * not reported as an edit.
 */
#include "InstructionRow.h"

#include "DeleteRowButton.h"
#include "GrowingTextField.h"
#include "InstructionsSectionModel.h"
#include "SettingsGroup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextCursor>
#include <QVBoxLayout>

InstructionRow::InstructionRow(const QUuid& id, QWidget* parent)
    : QWidget(parent)
    , m_id(id) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);

    m_field = new GrowingTextField(this);
    m_field->setPlaceholderText(tr("Par exemple : Write numbers as digits"));
    column->addWidget(m_field);
    m_counter = new QLabel(this);
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setAlignment(Qt::AlignRight);
    m_counter->hide();
    column->addWidget(m_counter, 0, Qt::AlignRight);
    layout->addLayout(column, 1);

    m_delete = new DeleteRowButton(tr("Supprimer l'instruction"), QString(), this);
    layout->addWidget(m_delete, 0, Qt::AlignTop);

    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            emit textEdited(m_id, m_field->text());
    });
    connect(m_delete, &QToolButton::clicked, this, [this] { emit deleteRequested(m_id); });
    applyStyle();
}

void InstructionRow::setContent(const QString& text, const QString& fieldLabel,
                                const QString& deleteLabel) {
    // Text that the field already holds is not set again, which would reset the cursor and undo
    // history in the middle of typing.
    if (m_field->text() != text) {
        m_showing = true;
        const bool hadFocus = m_field->hasFocus();
        m_field->setPlainText(text);
        // setPlainText() leaves the cursor at the start; a user still in the field continues at
        // the end.
        if (hadFocus)
            m_field->moveCursor(QTextCursor::End);
        m_showing = false;
    }
    m_field->setAccessibleName(fieldLabel);
    m_delete->setAccessibleName(deleteLabel);
    // Outside the condition, since text the user typed already matches the field but still needs
    // its counter updated.
    showCounter(text);
}

void InstructionRow::showCounter(const QString& text) {
    const QString counter = InstructionsSectionModel::counterText(text);
    m_counter->setText(counter);
    m_counter->setAccessibleName(InstructionsSectionModel::counterAccessibleName(text));
    m_counter->setVisible(!counter.isEmpty());
}

void InstructionRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        applyStyle();
}

void InstructionRow::applyStyle() {
    // The counter has its own font and colour, so both are derived again from the row's when those
    // change.
    m_counter->setFont(SettingsGroup::footnoteFont(font()));
    QPalette colors = m_counter->palette();
    colors.setColor(QPalette::WindowText, SettingsGroup::secondaryTextColor(palette()));
    m_counter->setPalette(colors);
}
