/*
 * Turns the coordinator's activity signal into the state behind the tray icon. Each change is
 * copied, then drives two coroutines that sleep on the clock: one advances the animation step, the
 * other ends the display of a failure. Each has its own cancellation source, cancelled and
 * replaced before a new run. Listeners get iconStateChanged and read iconState() again.
 */
#include "MenuBarLabel.h"

#include "TranslateSelectionCoordinator.h"

using namespace std::chrono_literals;

namespace {

constexpr auto frameDuration = 200ms;
constexpr auto failureDuration = 3s;

} // namespace

MenuBarLabel::MenuBarLabel(const TranslateSelectionCoordinator& coordinator, Clock& clock,
                           std::function<bool()> reduceMotion, QObject* parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_clock(clock)
    , m_reduceMotion(std::move(reduceMotion))
    , m_activity(coordinator.activity()) {
    connect(&coordinator, &TranslateSelectionCoordinator::activityChanged, this,
            &MenuBarLabel::handleActivity);
    // A translation may already be running when the label is built; no signal will announce it, so
    // the animation is started here.
    updateAnimationTask();
}

MenuBarLabel::~MenuBarLabel() {
    m_animation.cancel();
    m_failureDisplay.cancel();
}

MenuBarIconState MenuBarLabel::iconState() const {
    return MenuBarIconState::derive(m_activity, m_showsFailure, m_animationStep, m_reduceMotion());
}

bool MenuBarLabel::isAnimating() const {
    return m_activity.isTranslating() && !m_reduceMotion();
}

void MenuBarLabel::handleActivity(const TranslationActivity& activity) {
    m_activity = activity;
    if (activity.isFailed()) {
        // Counted before the display starts, because showFailureBriefly() returns at once while
        // the count is below 1.
        ++m_failureCount;
        emit failureCountChanged();
        restartFailureTask();
    } else {
        setShowsFailure(false);
    }
    updateAnimationTask();
    emit iconStateChanged();
}

void MenuBarLabel::updateAnimationTask() {
    const bool animating = isAnimating();
    // A loop already running is left alone, or each activity change would throw the animation back
    // to frame 0.
    if (animating == m_animating && animating)
        return;
    m_animating = animating;
    m_animation.cancel();
    m_animation = CancellationSource();
    setAnimationStep(0);
    if (animating)
        runAnimation(m_animation.token());
}

void MenuBarLabel::restartFailureTask() {
    m_failureDisplay.cancel();
    m_failureDisplay = CancellationSource();
    showFailureBriefly(m_failureDisplay.token());
}

// After a cancelled sleep the label may be gone: touch nothing of it then.
QCoro::Task<> MenuBarLabel::runAnimation(CancellationToken token) {
    for (;;) {
        const bool slept = co_await m_clock.sleep(frameDuration, token);
        // The token lives in the coroutine's own frame, so it can be read even when the label is
        // gone.
        if (!slept || token.isCancelled())
            co_return;
        setAnimationStep(m_animationStep + 1);
    }
}

QCoro::Task<> MenuBarLabel::showFailureBriefly(CancellationToken token) {
    if (m_failureCount < 1)
        co_return;
    setShowsFailure(true);
    // A second failure 2 s after the first cancels this sleep and starts a new one, so the failure
    // stays on display for 5 s in all.
    const bool slept = co_await m_clock.sleep(failureDuration, token);
    if (slept && !token.isCancelled())
        setShowsFailure(false);
}

void MenuBarLabel::setAnimationStep(int step) {
    if (step == m_animationStep)
        return;
    m_animationStep = step;
    emit iconStateChanged();
}

void MenuBarLabel::setShowsFailure(bool shows) {
    if (shows == m_showsFailure)
        return;
    m_showsFailure = shows;
    emit iconStateChanged();
}
