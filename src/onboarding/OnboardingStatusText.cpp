/*
 * A label that hides itself when it has no text and takes its colour from a tone. The colour is
 * written into the label's own palette, so it is worked out again when the tone or the surrounding
 * palette changes.
 */
#include "OnboardingStatusText.h"

#include "SettingsGroup.h"

#include <QEvent>

OnboardingStatusText::OnboardingStatusText(OnboardingStyle::TextStyle style,
                                           Qt::Alignment alignment, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(alignment);
    setFont(OnboardingStyle::font(style));
    // Needed here because setStatus() skips the colour when the tone is still the initial one.
    applyTone();
    setVisible(false);
}

void OnboardingStatusText::setStatus(const QString& text, Tone tone) {
    if (tone != m_tone) {
        m_tone = tone;
        applyTone();
    }
    setText(text);
    setVisible(!text.isEmpty());
}

void OnboardingStatusText::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyTone();
}

// The same colours as the Settings window's hints and messages.
void OnboardingStatusText::applyTone() {
    // setPalette() itself sends a PaletteChange; without this flag changeEvent() would call back
    // in here endlessly.
    m_applying = true;
    // Drops the colour set last time, so that palette() below gives the inherited colours.
    setPalette({});
    QPalette colours = palette();
    const QColor colour = m_tone == Tone::error ? SettingsGroup::errorColor(colours)
                                                : colours.color(QPalette::PlaceholderText);
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
    m_applying = false;
}
