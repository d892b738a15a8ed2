#pragma once

#include "OnboardingStyle.h"

#include <QLabel>

// A line that says how things stand, centred or not, wrapped, plain text: dim for a hint, in the
// error colour for a refusal or a failure that a service reports. Follows palette changes.
class OnboardingStatusText final : public QLabel {
    Q_OBJECT

public:
    enum class Tone { secondary, error };

    explicit OnboardingStatusText(OnboardingStyle::TextStyle style,
                                  Qt::Alignment alignment = Qt::AlignLeft,
                                  QWidget* parent = nullptr);

    Tone tone() const { return m_tone; }
    // Empty text hides the line.
    void setStatus(const QString& text, Tone tone);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTone();

    Tone m_tone = Tone::secondary;
    bool m_applying = false;
};
