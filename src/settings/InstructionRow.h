#pragma once

#include <QUuid>
#include <QWidget>

class DeleteRowButton;
class GrowingTextField;
class QLabel;

// One instruction of a list: its text field (growing to four lines), its length counter from 250
// UTF-16 code units on, and its delete button.
class InstructionRow : public QWidget {
    Q_OBJECT

public:
    explicit InstructionRow(const QUuid& id, QWidget* parent = nullptr);

    const QUuid& id() const { return m_id; }
    GrowingTextField* field() const { return m_field; }
    QLabel* counter() const { return m_counter; }
    DeleteRowButton* deleteButton() const { return m_delete; }

    // Shows `text` (leaving the field alone when it already holds it, so typing is not disturbed)
    // and the labels of the row's position.
    void setContent(const QString& text, const QString& fieldLabel, const QString& deleteLabel);

signals:
    void textEdited(const QUuid& id, const QString& text);
    void deleteRequested(const QUuid& id);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showCounter(const QString& text);
    void applyStyle();

    QUuid m_id;
    GrowingTextField* m_field = nullptr;
    QLabel* m_counter = nullptr;
    DeleteRowButton* m_delete = nullptr;
    bool m_showing = false;
};
