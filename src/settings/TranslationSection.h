#pragma once

#include "SettingsGroup.h"

#include <memory>

class QComboBox;
class TranslationSectionModel;

// "Traduction": the source picker (automatic detection, a divider, the source languages) and the
// target picker, each always holding the stored choice; the footer while the list could not be
// refreshed. Each showing asks the catalog to refresh a stale list. Drawn from its view-model,
// which it owns; only the user's own choice writes the settings.
class TranslationSection : public SettingsGroup {
    Q_OBJECT

public:
    explicit TranslationSection(std::unique_ptr<TranslationSectionModel> model,
                                QWidget* parent = nullptr);
    ~TranslationSection() override;

    TranslationSectionModel& model() const { return *m_model; }
    QComboBox* sourcePicker() const { return m_source; }
    QComboBox* targetPicker() const { return m_target; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fillPickers();

    std::unique_ptr<TranslationSectionModel> m_model;
    QComboBox* m_source = nullptr;
    QComboBox* m_target = nullptr;
};
