#pragma once

#include "CustomInstruction.h"
#include "TranslationMode.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <memory>

class AppModel;
class InstructionsSectionModel;
class ModesSectionModel;
class SettingsStore;
class TranslationSectionModel;

// The Settings window's own state: which mode's instructions are edited (none, or a mode that is
// gone, means the active mode), reset whenever the application asks for the window; and the
// view-models of the window's first four sections, bound to the model's services. Main thread
// only.
class SettingsViewModel : public QObject {
    Q_OBJECT

public:
    struct ModeChoice {
        QUuid id;
        QString title;
    };

    explicit SettingsViewModel(AppModel& model, QObject* parent = nullptr);
    ~SettingsViewModel() override;

    AppModel& model() const { return m_model; }
    SettingsStore& settings() const;

    // Null for none.
    const QUuid& editedModeID() const { return m_editedModeID; }
    void setEditedModeID(const QUuid& id);
    // The first mode with editedModeID, else the active mode.
    const TranslationMode& editedMode() const;

    // The instructions of the first mode with `modeID` (none when no mode has it); a write
    // replaces them in the store, and does nothing when no mode has `modeID`.
    QList<CustomInstruction> instructions(const QUuid& modeID) const;
    void setInstructions(const QUuid& modeID, const QList<CustomInstruction>& instructions);

    // Names the first mode at the instruction limit; its name part is empty when none is.
    QString commonLimitMessage() const;

    // The mode picker of the mode-instructions section: every mode in list order.
    QList<ModeChoice> modeChoices() const;

    // The sections' view-models, bound to the store and the catalog; the mode section's is for
    // the edited mode at the time of the call.
    std::unique_ptr<TranslationSectionModel> makeTranslationSection() const;
    std::unique_ptr<ModesSectionModel> makeModesSection();
    std::unique_ptr<InstructionsSectionModel> makeCommonInstructionsSection() const;
    std::unique_ptr<InstructionsSectionModel> makeModeInstructionsSection() const;

signals:
    void editedModeIDChanged();
    // The mode that editedMode() resolves to is another one.
    void editedModeChanged();

private:
    void checkEditedMode();

    AppModel& m_model;
    QUuid m_editedModeID;
    QUuid m_resolvedModeID;
};
