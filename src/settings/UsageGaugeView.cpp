/*
 * Lays out a caption with a value, a bar and a sentence, and fills them from the stored usage. A
 * new usage or a change of locale, palette or font leads to refresh(), which derives every text,
 * colour and font again through a temporary UsageGauge.
 */
#include "UsageGaugeView.h"

#include "SettingsGroup.h"
#include "UsageGauge.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// QProgressBar takes whole numbers, so a step stands for a tenth of a percent.
constexpr int gaugeSteps = 1000;

QLabel* plainLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The accent tint leaves the switch and takes the palette's own highlight colour. Orange has a
// lighter shade for windows with a lightness below 128.
QColor tintColor(UsageGauge::Tint tint, const QPalette& palette) {
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    switch (tint) {
    case UsageGauge::Tint::accent:
        break;
    case UsageGauge::Tint::orange:
        return dark ? QColor(0xff, 0xa3, 0x48) : QColor(0xc6, 0x46, 0x00);
    case UsageGauge::Tint::red:
        return SettingsGroup::errorColor(palette);
    }
    return palette.color(QPalette::Highlight);
}

} // namespace

// The parts get their parent from the layout, in the order they show, which is the order screen
// readers read them in.
UsageGaugeView::UsageGaugeView(QWidget* parent)
    : QWidget(parent)
    , m_value(plainLabel({}))
    , m_gauge(new QProgressBar)
    , m_sentence(plainLabel({})) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->addWidget(plainLabel(tr("Utilisation ce mois-ci")));
    row->addStretch(1);
    row->addWidget(m_value);
    layout->addLayout(row);
    layout->addWidget(m_gauge);
    layout->addWidget(m_sentence);

    m_value->setObjectName(QStringLiteral("usageValue"));
    m_gauge->setObjectName(QStringLiteral("usageGauge"));
    m_gauge->setRange(0, gaugeSteps);
    m_gauge->setTextVisible(false);
    m_gauge->setMaximumHeight(8);
    m_gauge->setAccessibleName(tr("Utilisation du quota DeepL"));
    m_sentence->setObjectName(QStringLiteral("usageSentence"));
    m_sentence->setWordWrap(true);
    refresh();
}

void UsageGaugeView::setUsage(DeepLUsage usage) {
    // The constructor has already shown the default usage, so an equal first value needs no
    // refresh either.
    if (usage == m_usage)
        return;
    m_usage = usage;
    refresh();
}

void UsageGaugeView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // refresh() sets palettes and a font on the child widgets only, so it does not bring this
    // handler back in a loop.
    switch (event->type()) {
    case QEvent::LocaleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
        refresh();
        break;
    default:
        break;
    }
}

void UsageGaugeView::refresh() {
    const UsageGauge gauge(m_usage);
    const QLocale shown = locale();
    const bool limited = !gauge.isUnlimited();
    m_gauge->setVisible(limited);
    m_sentence->setVisible(limited);
    if (!limited) {
        m_value->setText(gauge.countText(shown));
        return;
    }
    m_value->setText(gauge.percentText(shown));
    // A fraction of 0.9 gives step 900.
    m_gauge->setValue(int(std::lround(gauge.fraction() * gaugeSteps)));
    m_gauge->setAccessibleDescription(gauge.accessibleValue(shown));
    // Starts from the view's palette, not the bar's, so that no earlier tint is carried over.
    QPalette gaugePalette = palette();
    gaugePalette.setColor(QPalette::Highlight, tintColor(gauge.tint(), palette()));
    m_gauge->setPalette(gaugePalette);

    m_sentence->setText(gauge.sentence(shown));
    // Derived from the view's font, so that repeated refreshes do not build on an already changed
    // label font.
    m_sentence->setFont(SettingsGroup::footnoteFont(font()));
    QPalette dim = m_sentence->palette();
    dim.setColor(QPalette::WindowText, SettingsGroup::secondaryTextColor(palette()));
    m_sentence->setPalette(dim);
}
