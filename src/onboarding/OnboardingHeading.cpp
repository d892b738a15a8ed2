/*
 * Sets up a centred, wrapping title label whose plain text format shows any markup characters
 * literally.
 */
#include "OnboardingHeading.h"

#include "OnboardingAccessibility.h"
#include "OnboardingStyle.h"

OnboardingHeading::OnboardingHeading(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    OnboardingAccessibility::install();
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setFont(OnboardingStyle::font(OnboardingStyle::TextStyle::largeTitle, QFont::Bold));
}
