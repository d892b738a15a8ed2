#pragma once

#include "CancellationToken.h"
#include "Clock.h"
#include "MenuBarIconState.h"
#include "TranslationActivity.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

class TranslateSelectionCoordinator;

// The tray icon's state: idle, translating (four frames, 0.2 s each) or a failure shown for three
// seconds after each failure or until the next translation starts. Main thread only.
class MenuBarLabel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int animationStep READ animationStep NOTIFY iconStateChanged)
    Q_PROPERTY(bool showsFailure READ showsFailure NOTIFY iconStateChanged)
    Q_PROPERTY(int failureCount READ failureCount NOTIFY failureCountChanged)

public:
    // `reduceMotion` is asked on every redraw: the desktop's animation setting.
    MenuBarLabel(const TranslateSelectionCoordinator& coordinator, Clock& clock,
                 std::function<bool()> reduceMotion, QObject* parent = nullptr);
    ~MenuBarLabel() override;

    MenuBarIconState iconState() const;
    bool isAnimating() const;

    int animationStep() const { return m_animationStep; }
    bool showsFailure() const { return m_showsFailure; }
    int failureCount() const { return m_failureCount; }

signals:
    void iconStateChanged();
    void failureCountChanged();

private:
    void handleActivity(const TranslationActivity& activity);
    void updateAnimationTask();
    void restartFailureTask();
    QCoro::Task<> runAnimation(CancellationToken token);
    QCoro::Task<> showFailureBriefly(CancellationToken token);
    void setAnimationStep(int step);
    void setShowsFailure(bool shows);

    const TranslateSelectionCoordinator& m_coordinator;
    Clock& m_clock;
    std::function<bool()> m_reduceMotion;
    TranslationActivity m_activity;
    int m_animationStep = 0;
    int m_failureCount = 0;
    bool m_showsFailure = false;
    bool m_animating = false;
    CancellationSource m_animation;
    CancellationSource m_failureDisplay;
};
