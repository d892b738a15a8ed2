#pragma once

#include <QToolButton>

// The borderless delete control of a row: the "minus.circle" symbol drawn in the palette's text
// colour (dimmed while disabled), with a tooltip and an accessible name for screen readers.
class DeleteRowButton : public QToolButton {
    Q_OBJECT

public:
    DeleteRowButton(const QString& toolTip, const QString& accessibleName,
                    QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateIcon();
};
