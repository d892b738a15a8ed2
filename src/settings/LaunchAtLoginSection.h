#pragma once

#include <QWidget>

class LaunchAtLogin;
class LaunchAtLoginSectionModel;
class FormSwitch;
class QPushButton;
class SettingsGroup;

// The "Ouverture de session" section: the switch that opens Vernel at login, the way to the
// desktop's settings while the login item waits for approval, and the footer, an error first.
// The login item's status is read again when the section comes on screen and when the
// application becomes active.
class LaunchAtLoginSection final : public QWidget {
    Q_OBJECT

public:
    // `launchAtLogin` must outlive the section.
    explicit LaunchAtLoginSection(LaunchAtLogin& launchAtLogin, QWidget* parent = nullptr);
    ~LaunchAtLoginSection() override;

    LaunchAtLoginSectionModel& model() const { return *m_model; }
    SettingsGroup* group() const { return m_group; }
    FormSwitch* toggle() const { return m_toggle; }
    QPushButton* approvalButton() const { return m_approval; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    LaunchAtLoginSectionModel* m_model;
    SettingsGroup* m_group;
    FormSwitch* m_toggle;
    QWidget* m_approvalRow;
    QPushButton* m_approval;
};
