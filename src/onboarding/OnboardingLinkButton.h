#pragma once

#include "OnboardingStyle.h"

#include <QPushButton>

// A link in the assistant: its text alone, in the accent colour, underlined under the pointer,
// with nothing around it but the focus ring, so that it lines up with the text beside it;
// activated like any button. Its text is plain.
class OnboardingLinkButton final : public QPushButton {
    Q_OBJECT

public:
    explicit OnboardingLinkButton(
        const QString& text, OnboardingStyle::TextStyle style = OnboardingStyle::TextStyle::body,
        QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};
