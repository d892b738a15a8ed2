#pragma once

#include "OnboardingStyle.h"

#include <QStringList>
#include <QWidget>

// A shortcut drawn as a row of keyboard keys, one cap per label: a one-character cap is a
// square, a longer label widens its cap. Highlighted caps have an accent border. Decoration:
// whoever shows it says the shortcut in words.
class OnboardingKeycaps final : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingKeycaps(QStringList keys, OnboardingStyle::TextStyle style,
                               bool highlighted = false, QWidget* parent = nullptr);

    const QStringList& keys() const { return m_keys; }
    void setKeys(const QStringList& keys);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The caps' rectangles in the widget, left to right. The widget leaves room above and below
    // them for their shadows.
    QList<QRectF> capRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    QSizeF capSize(const QString& label) const;
    QSizeF rowSize() const;

    QStringList m_keys;
    OnboardingStyle::TextStyle m_style;
    bool m_highlighted;
};
