#pragma once

#include "SettingsGroup.h"

#include <QHash>
#include <QUuid>

#include <memory>

class InstructionRow;
class InstructionsSectionModel;
class QPushButton;

// A list of custom instructions: an optional leading row, one row per instruction, and "Ajouter
// une instruction" at the trailing edge; the footer, and the limit message under it while adding
// is refused. Drawn from its view-model, which it owns.
class InstructionsSection : public SettingsGroup {
    Q_OBJECT

public:
    // `leading` (may be null) is shown first; the section takes ownership of it.
    explicit InstructionsSection(std::unique_ptr<InstructionsSectionModel> model,
                                 QWidget* leading = nullptr, QWidget* parent = nullptr);
    ~InstructionsSection() override;

    InstructionsSectionModel& model() const { return *m_model; }
    // The rows in list order.
    QList<InstructionRow*> rows() const;
    QPushButton* addButton() const { return m_addButton; }

private:
    void sync();
    void syncRows();
    void focusInstruction(const QUuid& id);

    std::unique_ptr<InstructionsSectionModel> m_model;
    bool m_hasLeading = false;
    QHash<QUuid, InstructionRow*> m_rows;
    QPushButton* m_addButton = nullptr;
};
