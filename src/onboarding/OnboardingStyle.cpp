/*
 * Derives fonts, lengths and colours from the application font and a given palette. Sizes are
 * written for a 13-pixel body text and used as ratios to it, so they grow with the user's font.
 * Colours are worked out on each call and nothing is cached, so callers must ask again after a
 * palette or font change.
 */
#include "OnboardingStyle.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPalette>

#include <cmath>

namespace {

// A floating-point value, so that dividing whole pixels by it keeps the fraction: 16 / 13 is about
// 1.23.
constexpr qreal defaultBodyPixels = 13;

qreal pixelsAtDefaultSize(OnboardingStyle::TextStyle style) {
    using enum OnboardingStyle::TextStyle;
    switch (style) {
    case largeTitle:
        return 26;
    case title:
        return 22;
    case title2:
        return 17;
    case title3:
        return 15;
    case headline:
    case body:
        return 13;
    case callout:
        return 12;
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets
    // compilers warn when a new style is left out.
    return defaultBodyPixels;
}

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// Moves each channel from `from` towards `to`: 0.2 towards 1.0 by 0.07 gives 0.256. The alpha of
// both is dropped and the result is opaque.
QColor mixed(const QColor& from, const QColor& to, qreal amount) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount));
}

} // namespace

qreal OnboardingStyle::scale() {
    // QFontInfo gives the size in pixels even when the font is set in points, where
    // QFont::pixelSize() would return -1.
    const int pixels = QFontInfo(QApplication::font()).pixelSize();
    return pixels > 0 ? pixels / defaultBodyPixels : 1.0;
}

int OnboardingStyle::scaled(qreal length) {
    // Rounded to the nearest pixel: a length of 10 with a 16-pixel font is 12.3, so 12.
    return int(std::lround(length * scale()));
}

QFont OnboardingStyle::font(TextStyle style, QFont::Weight weight) {
    QFont font = QApplication::font();
    // Only the ratio between styles is applied, since the application font already carries the
    // user's size: with a 10-point font, largeTitle is 26 / 13 times that, 20 points.
    const qreal ratio = pixelsAtDefaultSize(style) / defaultBodyPixels;
    // A font set in pixels has a point size of -1 and is scaled in pixels instead.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * ratio);
    else
        font.setPixelSize(int(std::lround(font.pixelSize() * ratio)));
    font.setWeight(style == TextStyle::headline ? QFont::Bold : weight);
    return font;
}

QColor OnboardingStyle::tint(const QPalette& palette) {
    // The Active group is named so that the accent stays the same when the window is inactive.
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QColor OnboardingStyle::separator(const QPalette& palette) {
    return withAlpha(palette.color(QPalette::WindowText), isDark(palette) ? 0.18 : 0.12);
}

QColor OnboardingStyle::quaternary(const QPalette& palette) {
    return withAlpha(palette.color(QPalette::WindowText), isDark(palette) ? 0.25 : 0.18);
}

QColor OnboardingStyle::raisedBackground(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    // On a dark palette the surface is the window colour moved 7% towards the text colour, so
    // slightly lighter; on a light one it is the Base colour.
    if (isDark(palette))
        return mixed(window, palette.color(QPalette::WindowText), 0.07);
    return palette.color(QPalette::Base);
}

bool OnboardingStyle::isDark(const QPalette& palette) {
    // Judged by the window colour alone, so it works for any palette, whatever the system's theme
    // setting says.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

// Secondary text is given a palette role and not a fixed colour, so it follows later palette
// changes without help.
QLabel* OnboardingStyle::label(const QString& text, TextStyle style, Tone tone,
                               Qt::Alignment alignment, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setFont(font(style));
    // The placeholder colour is the palette's text at half strength, light or dark.
    if (tone == Tone::secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}
