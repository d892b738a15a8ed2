#pragma once

#include "DeepLUsage.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// This month's usage of the key: a percentage, a gauge tinted by how full it is and a sentence,
// or, for a key without a practical limit, the count alone. Numbers follow the widget's locale.
class UsageGaugeView final : public QWidget {
    Q_OBJECT

public:
    explicit UsageGaugeView(QWidget* parent = nullptr);

    void setUsage(DeepLUsage usage);
    DeepLUsage usage() const { return m_usage; }

    QLabel* valueLabel() const { return m_value; }
    QProgressBar* gauge() const { return m_gauge; }
    QLabel* sentenceLabel() const { return m_sentence; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    DeepLUsage m_usage;
    QLabel* m_value;
    QProgressBar* m_gauge;
    QLabel* m_sentence;
};
