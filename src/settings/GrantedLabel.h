#pragma once

#include <QWidget>

class QLabel;

// A permission's "granted" mark: a green check mark in a circle, then the title. Screen readers
// read it as its title alone.
class GrantedLabel final : public QWidget {
    Q_OBJECT

public:
    explicit GrantedLabel(const QString& title, QWidget* parent = nullptr);

    QString title() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();

    QLabel* m_icon;
    QLabel* m_title;
};
