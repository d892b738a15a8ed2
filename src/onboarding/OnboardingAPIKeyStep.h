#pragma once

#include "OpenURL.h"

#include <QWidget>

#include <functional>

class APIKeySetup;
class AppModel;
class OnboardingLinkButton;
class OnboardingAPIKeyStepModel;
class OnboardingButton;
class OnboardingStatusText;
class QLineEdit;

// The third page: the key field, whose key is verified with DeepL before it is kept, and the
// outcome; without a stored key, three cards that lead to DeepL's pages and the way past the step.
// Once a key is stored it shows only that, and the status of the last verification.
class OnboardingAPIKeyStep final : public QWidget {
    Q_OBJECT

public:
    // `setup` is the assistant's key workflow; `openURL` opens DeepL's pages; `onSkip` leaves
    // the step without a key. `setup` must outlive the page.
    OnboardingAPIKeyStep(APIKeySetup& setup, OpenURL openURL, std::function<void()> onSkip,
                         QWidget* parent = nullptr);
    ~OnboardingAPIKeyStep() override;

    OnboardingAPIKeyStepModel& model() const { return *m_model; }
    QLineEdit& keyField() const { return *m_keyField; }
    OnboardingButton& verifyButton() const { return *m_verify; }
    // The status line of the content shown now.
    OnboardingStatusText& status() const;
    QWidget& storedKeyRow() const { return *m_storedRow; }
    QWidget& helpBlock() const { return *m_help; }
    OnboardingLinkButton& skipLink() const { return *m_skip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* keyCard();
    QWidget* helpBlock(const OpenURL& openURL);
    void refresh();

    OnboardingAPIKeyStepModel* m_model;
    QWidget* m_storedRow = nullptr;
    OnboardingStatusText* m_storedStatus = nullptr;
    QWidget* m_entry = nullptr;
    QLineEdit* m_keyField = nullptr;
    OnboardingButton* m_verify = nullptr;
    QWidget* m_spinner = nullptr;
    OnboardingStatusText* m_entryStatus = nullptr;
    QWidget* m_help = nullptr;
    OnboardingLinkButton* m_skip = nullptr;
};
