#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>

class QLabel;
class QPalette;
class QWidget;

// The assistant's one look: text styles and scaled lengths that follow the application font, and
// colours drawn from the palette, light or dark.
namespace OnboardingStyle {

// Sizes at the default text size, where the body text is 13 pixels high.
enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout };

// The application font's size over the default one: scaled lengths and text styles grow and
// shrink with it.
qreal scale();
// A length that scales with the text: `length` at the default text size.
int scaled(qreal length);
// The headline style is always bold.
QFont font(TextStyle style, QFont::Weight weight = QFont::Normal);

// The accent: selected dots, icon tiles, prominent buttons, highlighted key caps, focus rings.
QColor tint(const QPalette& palette);
// Hairlines: card and key-cap borders.
QColor separator(const QPalette& palette);
// The dots that are not the current step.
QColor quaternary(const QPalette& palette);
// Raised surfaces (cards, key caps), a shade off the window's background.
QColor raisedBackground(const QPalette& palette);
bool isDark(const QPalette& palette);

// A plain-text label (never read as markup) that wraps onto as many lines as it needs; secondary
// text is drawn in the palette's softer text colour.
enum class Tone { primary, secondary };
QLabel* label(const QString& text, TextStyle style, Tone tone = Tone::primary,
              Qt::Alignment alignment = Qt::AlignLeft, QWidget* parent = nullptr);

} // namespace OnboardingStyle
