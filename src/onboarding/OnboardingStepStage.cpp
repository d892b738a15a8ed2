/*
 * Shows one page at a time and slides from one to the next. present() first settles any slide
 * under way, then makes the current page the leaving one; the animation drives placePages() until
 * finishSlide() retires the leaving page. At most two pages are held, both through QPointer, so
 * one deleted elsewhere simply reads as null.
 */
#include "OnboardingStepStage.h"

#include <QVariantAnimation>

#include <cmath>

OnboardingStepStage::OnboardingStepStage(QWidget* parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this)) {
    // The animation runs over progress and not pixels, so the positions are worked out from the
    // current width at each step.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(slideDuration);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { placePages(value.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, &OnboardingStepStage::finishSlide);
}

OnboardingStepStage::~OnboardingStepStage() = default;

void OnboardingStepStage::present(QWidget* page, Slide slide) {
    // A move made while the last one still runs starts from where that one was going.
    m_animation->stop();
    // Stopping midway does not emit finished, so the slide is settled by hand. This also empties
    // m_leaving before it is reused.
    finishSlide();
    m_leaving = m_page;
    m_page = page;
    page->setParent(this);
    page->setGeometry(rect());
    page->show();
    // A first page has nothing to push out and is shown at once, whatever slide was asked for.
    if (slide == Slide::none || !m_leaving) {
        finishSlide();
        return;
    }
    // The page that leaves takes no more clicks or keys.
    m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* child : m_leaving->findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    // Forward in a left-to-right layout, or backward in a right-to-left one, comes from the right;
    // the other two cases come from the left.
    const bool fromRight = (slide == Slide::forward) == (layoutDirection() == Qt::LeftToRight);
    m_direction = fromRight ? 1 : -1;
    // The new page was shown covering the whole stage; this moves it outside before the first
    // frame is drawn.
    placePages(0);
    m_animation->start();
}

void OnboardingStepStage::clear() {
    m_animation->stop();
    finishSlide();
    retire(m_page);
}

bool OnboardingStepStage::isSliding() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

void OnboardingStepStage::resizeEvent(QResizeEvent*) {
    if (m_page)
        m_page->setGeometry(rect());
    if (m_leaving)
        m_leaving->resize(size());
}

void OnboardingStepStage::finishSlide() {
    retire(m_leaving);
    if (m_page)
        m_page->move(0, 0);
}

// Later, not at once: the page may be the sender of the click that replaced it.
void OnboardingStepStage::retire(QPointer<QWidget>& page) {
    if (!page)
        return;
    page->hide();
    page->deleteLater();
    // Clears the caller's own member, so a second call does nothing.
    page = nullptr;
}

void OnboardingStepStage::placePages(qreal progress) {
    // With a width of 800, direction 1 and progress 0.25, the new page is at 600 and the leaving
    // one at -200. Both use the one rounded offset, so no gap opens between them.
    const int offset = int(std::lround(width() * (1 - progress))) * m_direction;
    if (m_page)
        m_page->move(offset, 0);
    if (m_leaving)
        m_leaving->move(offset - width() * m_direction, 0);
}
