#pragma once

#include <QWidget>

// A square of the accent colour with rounded corners and a white symbol in the middle.
// Decoration: the text beside it says what it means.
class OnboardingIconTile final : public QWidget {
    Q_OBJECT

public:
    // `side` at the default text size; it grows and shrinks with the text.
    explicit OnboardingIconTile(const QString& symbol, qreal side = 44, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    // The tile's colour in place of the accent colour; an invalid colour brings the accent back.
    void setFill(const QColor& fill);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_side;
    QColor m_fill;
};
