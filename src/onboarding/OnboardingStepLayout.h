#pragma once

#include <QWidget>

class QLabel;

// The frame of a step: its title and message centred at the top, the step's content below them,
// the whole at the top of the space given.
class OnboardingStepLayout final : public QWidget {
    Q_OBJECT

public:
    // Takes `content`; none leaves the header alone.
    OnboardingStepLayout(const QString& title, const QString& message, QWidget* content,
                         QWidget* parent = nullptr);

    QLabel& title() const { return *m_title; }
    QLabel& message() const { return *m_message; }

private:
    QLabel* m_title;
    QLabel* m_message;
};
