#pragma once

#include "ModesSectionModel.h"

#include <QWidget>

class DeleteRowButton;
class QLabel;
class QLineEdit;

// One mode of the modes section: its name field, "Actif" for the active mode, its delete button.
class ModeRow : public QWidget {
    Q_OBJECT

public:
    explicit ModeRow(const QUuid& id, QWidget* parent = nullptr);

    const QUuid& id() const { return m_id; }
    QLineEdit* nameField() const { return m_name; }
    QLabel* activeBadge() const { return m_active; }
    DeleteRowButton* deleteButton() const { return m_delete; }

    // Shows `row` (leaving the field alone when it already holds the name, so typing is not
    // disturbed).
    void setContent(const ModesSectionModel::Row& row);

signals:
    void nameEdited(const QUuid& id, const QString& name);
    void deleteRequested(const QUuid& id);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();

    QUuid m_id;
    QLineEdit* m_name = nullptr;
    QLabel* m_active = nullptr;
    DeleteRowButton* m_delete = nullptr;
};
