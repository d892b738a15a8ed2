#pragma once

#include "SettingsGroup.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>

#include <memory>

class ModeRow;
class ModesSectionModel;

class QPushButton;

// The modes: one row per mode, "Ajouter un mode" at the trailing edge, the footer naming the
// shortcut, and the confirmation before deleting a mode that still holds instructions. Drawn from
// its view-model, which it owns.
class ModesSection : public SettingsGroup {
    Q_OBJECT

public:
    explicit ModesSection(std::unique_ptr<ModesSectionModel> model, QWidget* parent = nullptr);
    ~ModesSection() override;

    ModesSectionModel& model() const { return *m_model; }
    QList<ModeRow*> rows() const;
    QPushButton* addButton() const { return m_addButton; }
    // The open confirmation, or null.
    QMessageBox* confirmation() const { return m_confirmation; }

private:
    void sync();
    void focusMode(const QUuid& id);
    void confirmDeletion();

    std::unique_ptr<ModesSectionModel> m_model;
    QHash<QUuid, ModeRow*> m_rows;
    QPushButton* m_addButton = nullptr;
    QPointer<QMessageBox> m_confirmation;
};
