#pragma once

#include <QWidget>

class AppModel;
class GrantedLabel;
class OnboardingLinkButton;
class OnboardingButton;
class OnboardingPermissionsStepModel;
class OnboardingStatusText;
class OnboardingSwitch;
class QLabel;

// The second page: the assistive-technology switch, which Vernel cannot work without, with its
// "Autoriser…"; below it, notifications and opening at login, both optional; then one footer.
// Kept current while shown, and read again whenever Vernel becomes active.
class OnboardingPermissionsStep final : public QWidget {
    Q_OBJECT

public:
    // `model` must outlive the page; `shortcut` is the stored shortcut's caption ("Alt+T").
    OnboardingPermissionsStep(AppModel& model, const QString& shortcut, QWidget* parent = nullptr);
    ~OnboardingPermissionsStep() override;

    OnboardingPermissionsStepModel& model() const { return *m_model; }
    void setShortcut(const QString& shortcut);

    QLabel& accessibilityDescription() const { return *m_accessibilityDescription; }
    // The control each card shows now: when notifications are refused, the way to the desktop's
    // settings, under a "Désactivées" beside the symbol.
    QWidget* accessibilityControl() const;
    QWidget* notificationControl() const;
    OnboardingSwitch& loginSwitch() const { return *m_loginSwitch; }
    OnboardingStatusText& footer() const { return *m_footer; }
    OnboardingLinkButton& footerButton() const { return *m_footerButton; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* accessibilityCard();
    QWidget* notificationCard();
    QWidget* loginCard();
    QWidget* footerBlock();
    void refresh();

    OnboardingPermissionsStepModel* m_model;
    QLabel* m_accessibilityDescription = nullptr;
    GrantedLabel* m_accessibilityGranted = nullptr;
    OnboardingButton* m_allowAccessibility = nullptr;
    GrantedLabel* m_notificationsGranted = nullptr;
    QLabel* m_notificationsDenied = nullptr;
    OnboardingLinkButton* m_openNotificationSettings = nullptr;
    OnboardingButton* m_allowNotifications = nullptr;
    OnboardingSwitch* m_loginSwitch = nullptr;
    OnboardingStatusText* m_footer = nullptr;
    OnboardingLinkButton* m_footerButton = nullptr;
};
