/*
 * Builds the whole page once, in the constructor; later only the message changes, when the
 * shortcut does. The constructor and setShortcut both get the sentence from messageText, so the
 * two cannot drift apart. Leaving the page is not decided here: a click on the button runs the
 * callback that was handed in.
 */
#include "OnboardingWelcomeStep.h"

#include "LocalizedFormat.h"
#include "OnboardingButton.h"
#include "OnboardingHeading.h"
#include "OnboardingStyle.h"
#include "OnboardingSymbol.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QVBoxLayout>

// The child widgets are created without a parent; the layouts below give them to this page, which
// then deletes them. onStart must hold a function, since it is called without a check.
OnboardingWelcomeStep::OnboardingWelcomeStep(const QString& shortcut, std::function<void()> onStart,
                                             qreal iconSize, QWidget* parent)
    : QWidget(parent)
    , m_title(new OnboardingHeading(tr("Bienvenue dans Vernel")))
    , m_message(OnboardingStyle::label(messageText(shortcut), OnboardingStyle::TextStyle::title3,
                                       OnboardingStyle::Tone::secondary, Qt::AlignCenter))
    , m_start(new OnboardingButton(tr("Commencer"), OnboardingButton::Kind::prominent))
    , m_duration(OnboardingStyle::label(tr("Moins d'une minute"),
                                        OnboardingStyle::TextStyle::callout,
                                        OnboardingStyle::Tone::secondary, Qt::AlignCenter)) {
    // The object names let findChild and style sheets reach these widgets without going through
    // the accessors.
    m_title->setObjectName(QStringLiteral("title"));
    m_message->setObjectName(QStringLiteral("message"));
    m_start->setObjectName(QStringLiteral("start"));
    m_duration->setObjectName(QStringLiteral("duration"));

    auto* icon =
        new OnboardingSymbol(QStringLiteral("merivault.Vernel"), OnboardingStyle::scaled(iconSize),
                             OnboardingSymbol::Tint::original);
    icon->setObjectName(QStringLiteral("appIcon"));
    auto* shadow = new QGraphicsDropShadowEffect(icon);
    // An opacity of 12 %: 0.12 * 255 is 30.6, cut to 30.
    shadow->setColor(QColor(0, 0, 0, int(0.12 * 255)));
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 8);
    // The icon takes ownership of the effect.
    icon->setGraphicsEffect(shadow);

    m_start->setMinimumCapsuleWidth(220);
    // Return presses it wherever the focus is in the window.
    m_start->setDefault(true);
    connect(m_start, &QAbstractButton::clicked, this,
            [onStart = std::move(onStart)] { onStart(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // One third of the free height above the group, two thirds below it.
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(28);
    layout->addWidget(m_title);
    layout->addSpacing(10);
    // A layout of its own gives the message side margins that the title does not get: in a page
    // 680 wide, the text has 520.
    auto* message = new QVBoxLayout;
    message->setContentsMargins(80, 0, 80, 0);
    message->addWidget(m_message);
    layout->addLayout(message);
    layout->addSpacing(36);
    layout->addWidget(m_start, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    layout->addWidget(m_duration);
    // This stretch and the next weigh 2 against the 1 at the top: 90 spare pixels become 30 above
    // and 60 below.
    layout->addStretch(1);
    layout->addStretch(1);
}

// The sentence is built again in full, because the place of the shortcut in it depends on the
// translation.
void OnboardingWelcomeStep::setShortcut(const QString& shortcut) {
    m_message->setText(messageText(shortcut));
}

// The shortcut is put in after tr() has run: the text looked up must be the constant one, and a
// translation can move the %@.
QString OnboardingWelcomeStep::messageText(const QString& shortcut) {
    return LocalizedFormat::withString(
        tr("Traduisez le texte sélectionné dans n'importe quelle app avec %@, sans la quitter."),
        shortcut);
}
