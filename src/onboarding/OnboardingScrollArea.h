#pragma once

#include <QScrollArea>

// Holds a step's page so that, when large text makes it taller than the window, it scrolls
// instead of squeezing its texts, and shows whichever control takes the focus: no frame, no
// background of its own, nothing to see while it fits.
class OnboardingScrollArea final : public QScrollArea {
    Q_OBJECT

public:
    // Takes `content`.
    explicit OnboardingScrollArea(QWidget* content, QWidget* parent = nullptr);
};
