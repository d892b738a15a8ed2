#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// Where the pages are shown, one at a time, each filling the stage. A new page replaces the
// current one at once, or pushes it out: both slide together, the new page coming in from the
// trailing edge on a forward move and from the leading edge on a backward one. Nothing is drawn
// outside the stage.
class OnboardingStepStage final : public QWidget {
    Q_OBJECT

public:
    enum class Slide { none, forward, backward };

    explicit OnboardingStepStage(QWidget* parent = nullptr);
    ~OnboardingStepStage() override;

    // Takes `page`; the page it replaces is hidden and deleted once it has left.
    void present(QWidget* page, Slide slide);
    // Hides and deletes every page.
    void clear();

    QWidget* page() const { return m_page; }
    bool isSliding() const;

    static constexpr int slideDuration = 350;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void finishSlide();
    static void retire(QPointer<QWidget>& page);
    void placePages(qreal progress);

    QPointer<QWidget> m_page;
    QPointer<QWidget> m_leaving;
    int m_direction = 1;
    QVariantAnimation* m_animation;
};
