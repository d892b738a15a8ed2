#pragma once

#include <QWidget>

#include <functional>

class OnboardingButton;
class QLabel;

// The first page: the application's icon, a greeting, what Vernel does and with which shortcut,
// one large button that starts the assistant (Return presses it), and how long it takes.
class OnboardingWelcomeStep final : public QWidget {
    Q_OBJECT

public:
    // `shortcut` is the stored shortcut's caption ("Alt+T"); `iconSize` at the default text size.
    OnboardingWelcomeStep(const QString& shortcut, std::function<void()> onStart,
                          qreal iconSize = 128, QWidget* parent = nullptr);

    void setShortcut(const QString& shortcut);

    QLabel& title() const { return *m_title; }
    QLabel& message() const { return *m_message; }
    OnboardingButton& startButton() const { return *m_start; }
    QLabel& duration() const { return *m_duration; }

private:
    static QString messageText(const QString& shortcut);

    QLabel* m_title;
    QLabel* m_message;
    OnboardingButton* m_start;
    QLabel* m_duration;
};
