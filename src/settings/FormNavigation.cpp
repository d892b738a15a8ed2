/*
 * Derives keyboard and reading order from layouts instead of from the order of creation. The tab
 * chain comes from a depth-first walk of nested widgets and layouts, so it has to be rebuilt after
 * rows are added or moved.
 */
#include "FormNavigation.h"

#include <QBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

namespace {

void collect(QLayout* layout, QList<QWidget*>& widgets);

void collect(QWidget* widget, QList<QWidget*>& widgets) {
    if (widget->isWindow())
        return;
    // A widget with a focus proxy is left out because the proxy receives the focus in its place.
    // Visibility is not checked, so hidden rows keep their place in the chain.
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
        widgets.append(widget);
    if (QLayout* layout = widget->layout())
        collect(layout, widgets);
}

void collect(QLayout* layout, QList<QWidget*>& widgets) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            collect(widget, widgets);
        else if (QLayout* inner = item->layout())
            collect(inner, widgets);
    }
}

QScrollArea* enclosingScrollArea(QWidget* widget) {
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(parent))
            return area;
    return nullptr;
}

} // namespace

void FormNavigation::orderTabChain(QWidget* root) {
    QList<QWidget*> widgets;
    if (QLayout* layout = root->layout())
        collect(layout, widgets);
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets.at(i - 1), widgets.at(i));
}

void FormNavigation::insertInReadingOrder(QBoxLayout* layout, int index, QWidget* widget) {
    if (layout->indexOf(widget) >= 0)
        layout->removeWidget(widget);
    // The index counts positions after the removal above: moving A to 2 in A, B, C leaves B, C and
    // gives B, C, A.
    if (index < 0 || index > layout->count())
        index = layout->count();
    layout->insertWidget(index, widget);
    // Spacers and nested layouts have no place among the children, so the search goes on to the
    // next real widget.
    for (int i = index + 1; i < layout->count(); ++i) {
        if (QWidget* next = layout->itemAt(i)->widget()) {
            widget->stackUnder(next);
            return;
        }
    }
    widget->raise();
}

void FormNavigation::focusAndReveal(QWidget* widget) {
    widget->setFocus(Qt::OtherFocusReason);
    QPointer<QWidget> target(widget);
    // A row just added has no place yet: its layout runs on the next turn of the event loop.
    QTimer::singleShot(0, widget, [target] {
        if (!target)
            return;
        if (QScrollArea* area = enclosingScrollArea(target))
            area->ensureWidgetVisible(target);
    });
}
