#pragma once

#include "OpenURL.h"

#include <QPointer>
#include <QWidget>

class APIKeySectionModel;
class AppModel;
class LinkButton;
class QLabel;
class QLineEdit;
class QMessageBox;
class QProgressBar;
class QPushButton;
class SettingsGroup;
class UsageGaugeView;

// The "DeepL" section: the key field and its verification while no key is stored; the stored
// state, this month's usage and the deletion once one is; the failure of the last operation, where
// the key is kept, and the link to the key page of the service.
class APIKeySection final : public QWidget {
    Q_OBJECT

public:
    // `model` must outlive the section; `openURL` opens the service's key page.
    APIKeySection(AppModel& model, OpenURL openURL, QWidget* parent = nullptr);
    ~APIKeySection() override;

    APIKeySectionModel& model() const { return *m_model; }
    SettingsGroup* group() const { return m_group; }
    QLineEdit* keyField() const { return m_keyField; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deleteButton() const { return m_delete; }
    UsageGaugeView* gauge() const { return m_gauge; }
    LinkButton* keysLink() const { return m_keysLink; }
    // The open deletion confirmation, or null.
    QMessageBox* deleteConfirmation() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();
    void confirmDeletion();
    void refresh();

    APIKeySectionModel* m_model;
    OpenURL m_openURL;
    SettingsGroup* m_group;
    QWidget* m_stateRow;
    UsageGaugeView* m_gauge;
    QWidget* m_deleteRow;
    QPushButton* m_delete;
    QWidget* m_keyRow;
    QLineEdit* m_keyField;
    QWidget* m_saveRow;
    QProgressBar* m_busy;
    QLabel* m_verifying;
    QPushButton* m_save;
    LinkButton* m_keysLink;
    QPointer<QMessageBox> m_confirmation;
};
