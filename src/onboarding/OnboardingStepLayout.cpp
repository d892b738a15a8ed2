/*
 * Stacks a title, a message and an optional content widget, and leaves the spare height below
 * them.
 */
#include "OnboardingStepLayout.h"

#include "OnboardingHeading.h"
#include "OnboardingStyle.h"

#include <QLabel>
#include <QVBoxLayout>

OnboardingStepLayout::OnboardingStepLayout(const QString& title, const QString& message,
                                           QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_title(new OnboardingHeading(title))
    , m_message(OnboardingStyle::label(message, OnboardingStyle::TextStyle::title3,
                                       OnboardingStyle::Tone::secondary, Qt::AlignCenter)) {
    m_title->setObjectName(QStringLiteral("title"));
    m_message->setObjectName(QStringLiteral("message"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 44, 40, 0);
    layout->setSpacing(28);

    auto* header = new QVBoxLayout;
    // Added to the outer margins: the title and message sit 64 pixels from each side, the content
    // only 40.
    header->setContentsMargins(24, 0, 24, 0);
    header->setSpacing(10);
    header->addWidget(m_title);
    header->addWidget(m_message);
    layout->addLayout(header);
    // Without content the header stands alone, and no spacing for a missing widget is added.
    if (content)
        layout->addWidget(content);
    // The only item with a stretch factor, so it takes the spare height and keeps the rest at the
    // top.
    layout->addStretch(1);
}
