#pragma once

#include <QString>
#include <QWidget>

class QPainter;

// One of our symbol images (resources/icons, named after the symbol it stands for), drawn in a
// colour of the palette, centred in its box. Decoration: screen readers skip it.
class OnboardingSymbol final : public QWidget {
    Q_OBJECT

public:
    enum class Tint { accent, secondary, white, original };

    // `side` is the glyph's height in pixels; the box is at least that large.
    OnboardingSymbol(const QString& name, int side, Tint tint, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws the symbol `name` into `box`, its aspect kept, in `color` (its own colours when
    // invalid). Nothing when no such symbol exists.
    static void paint(QPainter& painter, const QString& name, const QRectF& box,
                      const QColor& color);
    static QColor color(Tint tint, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    int m_side;
    Tint m_tint;
};
