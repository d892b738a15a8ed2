/*
 * Frames the page indicator with two buttons whose clicks drive the flow model, and takes the
 * title, enabled state and step back from that model through follow(). Separately, setPresent()
 * fades the whole bar through a single opacity effect. The bar starts hidden and transparent and
 * stays so until setPresent() is called.
 */
#include "OnboardingBottomBar.h"

#include "OnboardingButton.h"
#include "OnboardingFlowModel.h"
#include "OnboardingPageIndicator.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPropertyAnimation>

namespace {

constexpr int fadeDuration = 250;

} // namespace

OnboardingBottomBar::OnboardingBottomBar(OnboardingFlowModel& flow,
                                         std::function<bool()> reduceMotion, QWidget* parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_reduceMotion(std::move(reduceMotion))
    , m_back(new OnboardingButton(tr("Retour"), OnboardingButton::Kind::standard))
    , m_primary(new OnboardingButton(flow.primaryTitle(), OnboardingButton::Kind::prominent))
    , m_indicator(new OnboardingPageIndicator(OnboardingSteps::rawValue(flow.step()), total))
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this)) {
    m_back->setObjectName(QStringLiteral("back"));
    m_primary->setObjectName(QStringLiteral("primary"));
    m_indicator->setObjectName(QStringLiteral("pageIndicator"));
    m_primary->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_primary);
    // The dots sit in the middle of the bar, between the two buttons.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(32, 0, 32, 28);
    layout->addLayout(buttons, 0, 0);
    // Sharing the cell with the button row keeps the dots centred whatever the widths of the two
    // buttons.
    layout->addWidget(m_indicator, 0, 0, Qt::AlignCenter);

    connect(m_back, &QAbstractButton::clicked, &flow, &OnboardingFlowModel::goBack);
    connect(m_primary, &QAbstractButton::clicked, &flow, &OnboardingFlowModel::advance);
    connect(&flow, &OnboardingFlowModel::stepChanged, this, &OnboardingBottomBar::follow);
    connect(&flow, &OnboardingFlowModel::primaryTitleChanged, this, &OnboardingBottomBar::follow);
    connect(&flow, &OnboardingFlowModel::canContinueChanged, this, &OnboardingBottomBar::follow);

    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(fadeDuration);
    // Runs after fades in both directions, so m_present tells whether the bar should now
    // disappear.
    connect(m_fade, &QAbstractAnimation::finished, this, [this] {
        if (!m_present)
            hide();
    });
    // Hidden before follow(), which then sets the first step without animating.
    hide();
    follow();
}

OnboardingBottomBar::~OnboardingBottomBar() = default;

void OnboardingBottomBar::setPresent(bool present, bool animated) {
    m_present = present;
    // A fade still running would go on overwriting the opacity set below.
    m_fade->stop();
    if (!animated) {
        m_opacity->setOpacity(present ? 1 : 0);
        setVisible(present);
        return;
    }
    if (present)
        show();
    // Starts from the current opacity, so a fade reversed at 0.4 continues from there without a
    // jump.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(present ? 1.0 : 0.0);
    m_fade->start();
}

void OnboardingBottomBar::follow() {
    // Leaving for the welcome step, the bar fades out as it stood on the step it leaves; it comes
    // back with the step it comes with.
    if (!m_flow.showsBottomBar())
        return;
    m_primary->setText(m_flow.primaryTitle());
    m_primary->setEnabled(m_flow.canContinue());
    // A new title can change the width the button needs.
    m_primary->updateGeometry();
    // An empty `reduceMotion` counts as motion allowed; a bar that is not visible moves its dots
    // at once.
    const bool animated = !(m_reduceMotion && m_reduceMotion()) && isVisible();
    m_indicator->setCurrent(OnboardingSteps::rawValue(m_flow.step()), animated);
}
