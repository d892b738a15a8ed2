#pragma once

#include <QLabel>

// A step's title: large, bold, centred, wrapped; read as a heading.
class OnboardingHeading final : public QLabel {
    Q_OBJECT

public:
    explicit OnboardingHeading(const QString& text, QWidget* parent = nullptr);
};
