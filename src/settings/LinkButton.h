#pragma once

#include <QPushButton>

// A link to a web page: a flat button drawn in the palette's link colour, reached with Tab and
// activated like any button. Its text is plain.
class LinkButton final : public QPushButton {
    Q_OBJECT

public:
    explicit LinkButton(const QString& text, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();
};
