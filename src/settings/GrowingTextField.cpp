#include "GrowingTextField.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

GrowingTextField::GrowingTextField(QWidget* parent)
    : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextField::fitHeight);
    fitHeight();
}

QString GrowingTextField::text() const {
    QString text = document()->toRawText();
    for (QChar& character : text) {
        switch (character.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xfdd0: // the start and end of a frame
        case 0xfdd1:
            character = QLatin1Char('\n');
            break;
        default:
            break;
        }
    }
    return text;
}

int GrowingTextField::lineCount() const {
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        lines += layout && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    return std::max(lines, 1);
}

int GrowingTextField::visibleLines() const {
    return std::clamp(lineCount(), 1, maxVisibleLines);
}

void GrowingTextField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    fitHeight();
}

void GrowingTextField::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitHeight();
}

void GrowingTextField::fitHeight() {
    const int lineHeight = fontMetrics().lineSpacing();
    const QMargins margins = viewportMargins();
    const int documentMargin = int(std::ceil(document()->documentMargin()));
    // The plain text edit wants one pixel beyond its lines and margins before it drops the
    // scroll bar.
    const int height = visibleLines() * lineHeight + 2 * documentMargin + margins.top() +
                       margins.bottom() + 2 * frameWidth() + 1;
    if (height != this->height())
        setFixedHeight(height);
    // The scroll bar narrows the text, and the edit rewraps only when the whole widget changes
    // width: wrap again by hand, or the line ends hide under the scroll bar.
    const Qt::ScrollBarPolicy scrolling =
        lineCount() > maxVisibleLines ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != scrolling) {
        setVerticalScrollBarPolicy(scrolling);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }
}
