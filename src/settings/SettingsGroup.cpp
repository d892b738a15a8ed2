/*
 * Stacks a header, a rounded panel of rows, a message and a footer. The panel is a plain frame
 * whose paint events are caught by an event filter, which draws the card and a hairline between
 * neighbouring visible rows. Adding or removing a row repaints the panel and emits rowsChanged().
 * Fonts and colours are derived from the group's own and derived again when these change.
 */
#include "SettingsGroup.h"

#include "FormNavigation.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int panelRadius = 8;
constexpr int rowInset = 12;
constexpr int rowGap = 12;

// Plain text keeps markup characters in a caption or a user's text visible as typed.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// Starts hidden, as it has no text; setFooter() and setMessage() show it.
QLabel* noteLabel(QWidget* parent) {
    QLabel* label = plainLabel(QString(), parent);
    label->setWordWrap(true);
    label->setContentsMargins(4, 0, 4, 0);
    label->hide();
    return label;
}

// Lightness runs from 0 to 255, so 128 splits the range in half.
bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

// Linear per channel: 0 gives `a`, 1 gives `b`. A grey of 40 mixed with 240 at 0.06 gives 40 + 200
// * 0.06 = 52. Alpha is not carried over.
QColor mixed(const QColor& a, const QColor& b, qreal amountOfB) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * amountOfB,
                            a.greenF() + (b.greenF() - a.greenF()) * amountOfB,
                            a.blueF() + (b.blueF() - a.blueF()) * amountOfB);
}

// Light palettes put white cards on a grey window; dark ones lift the cards a little above the
// window, as the desktops' own settings do.
QColor panelColor(const QPalette& palette) {
    if (isDark(palette))
        return mixed(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.06);
    return palette.color(QPalette::Base);
}

QColor hairlineColor(const QPalette& palette) {
    return mixed(panelColor(palette), palette.color(QPalette::WindowText),
                 isDark(palette) ? 0.16 : 0.13);
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

void paintPanel(QFrame* panel, QVBoxLayout* rows) {
    QPainter painter(panel);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = panel->palette();
    // Half a pixel in, the one-pixel outline covers whole pixels and stays inside the panel.
    const QRectF bounds = QRectF(panel->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(bounds, panelRadius, panelRadius);
    painter.fillPath(outline, panelColor(palette));
    painter.setPen(QPen(hairlineColor(palette), 1));
    painter.drawPath(outline);

    QWidget* previous = nullptr;
    for (int i = 0; i < rows->count(); ++i) {
        QWidget* row = rows->itemAt(i)->widget();
        // Skipping hidden rows without touching `previous` leaves a single line between the
        // visible rows on either side.
        if (!row || row->isHidden())
            continue;
        if (previous) {
            // Middle of the gap, on a pixel centre so that the line stays sharp. With a row ending
            // at 37 and the next starting at 50: 43.5, floored to 43, plus 0.5 gives 43.5.
            const qreal y =
                std::floor((previous->geometry().bottom() + row->geometry().top()) / 2.0) + 0.5;
            painter.drawLine(QPointF(rowInset, y), QPointF(panel->width() - rowInset, y));
        }
        previous = row;
    }
}

} // namespace

SettingsGroup::SettingsGroup(const QString& header, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_header = plainLabel(header, this);
    m_header->setContentsMargins(4, 0, 4, 0);
    m_header->setVisible(!header.isEmpty());
    layout->addWidget(m_header);

    m_panel = new QFrame(this);
    m_panel->setFrameShape(QFrame::NoFrame);
    m_panel->installEventFilter(this);
    m_rows = new QVBoxLayout(m_panel);
    m_rows->setContentsMargins(rowInset, rowGap / 2, rowInset, rowGap / 2);
    m_rows->setSpacing(rowGap);
    layout->addWidget(m_panel);

    // A service's message first: it is what changed.
    m_message = noteLabel(this);
    layout->addWidget(m_message);
    m_footer = noteLabel(this);
    layout->addWidget(m_footer);

    applyStyle();
}

void SettingsGroup::addRow(QWidget* row) {
    insertRow(rowCount(), row);
}

void SettingsGroup::addRow(const QString& label, QWidget* field) {
    addRow(labelledRow(label, field));
}

// The returned row has no parent until it is inserted; `field` becomes its child through the
// layout. An accessible name already set on the field is kept.
QWidget* SettingsGroup::labelledRow(const QString& label, QWidget* field) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* title = plainLabel(label, row);
    title->setBuddy(field);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(field);
    // A label field shows a value (the key's state, the version): a screen reader reads its text
    // and gets the row's title as its label.
    if (field->accessibleName().isEmpty() && !qobject_cast<QLabel*>(field))
        field->setAccessibleName(label);
    return row;
}

void SettingsGroup::insertRow(int index, QWidget* row) {
    FormNavigation::insertInReadingOrder(m_rows, index, row);
    m_panel->update();
    emit rowsChanged();
}

// Gives the widget back without deleting it: the caller owns it from here. A widget that is not a
// row is ignored, and no signal is sent.
void SettingsGroup::removeRow(QWidget* row) {
    if (m_rows->indexOf(row) < 0)
        return;
    m_rows->removeWidget(row);
    row->hide();
    row->setParent(nullptr);
    m_panel->update();
    emit rowsChanged();
}

// Counts hidden rows too, so it is also the index at which addRow() appends.
int SettingsGroup::rowCount() const {
    return m_rows->count();
}

QWidget* SettingsGroup::rowAt(int index) const {
    QLayoutItem* item = m_rows->itemAt(index);
    // itemAt() returns null for an index out of range, and so does this.
    return item ? item->widget() : nullptr;
}

void SettingsGroup::setFooter(const QString& text) {
    m_footer->setText(text);
    // A hidden label takes no room in the layout, so an empty note leaves no gap.
    m_footer->setVisible(!text.isEmpty());
}

void SettingsGroup::setMessage(const QString& text) {
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

QColor SettingsGroup::errorColor(const QPalette& palette) {
    return isDark(palette) ? QColor(0xff, 0x7b, 0x63) : QColor(0xc0, 0x1c, 0x28);
}

QColor SettingsGroup::secondaryTextColor(const QPalette& palette) {
    return mixed(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.62);
}

QFont SettingsGroup::footnoteFont(const QFont& font) {
    QFont smaller = font;
    // pointSizeF() is -1 for a font sized in pixels, which is then reduced in pixels. 10 points
    // become 9, and 6.5 stop at 6; 13 pixels become 12, with 8 as the floor.
    if (font.pointSizeF() > 0)
        smaller.setPointSizeF(std::max(font.pointSizeF() - 1.0, 6.0));
    else
        smaller.setPixelSize(std::max(font.pixelSize() - 1, 8));
    return smaller;
}

bool SettingsGroup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel && event->type() == QEvent::Paint) {
        paintPanel(m_panel, m_rows);
        // Returning true ends the paint event here, so the frame doesn't paint itself over the
        // card.
        return true;
    }
    // A row shown, hidden or resized moves the hairlines.
    if (watched == m_panel && event->type() == QEvent::LayoutRequest)
        m_panel->update();
    return QWidget::eventFilter(watched, event);
}

void SettingsGroup::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // applyStyle() changes only the labels, so it doesn't set off this event for the group again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        applyStyle();
}

void SettingsGroup::applyStyle() {
    QFont bold = font();
    bold.setBold(true);
    m_header->setFont(bold);
    const QFont footnote = footnoteFont(font());
    m_footer->setFont(footnote);
    m_message->setFont(footnote);
    // Both colours come from the group's palette, since the labels' own palettes hold the results
    // of the last call.
    setTextColor(m_footer, secondaryTextColor(palette()));
    setTextColor(m_message, errorColor(palette()));
}
