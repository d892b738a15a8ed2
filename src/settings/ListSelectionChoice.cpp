/*
 * Listens to the selection of a combo box's list and turns a change made while the list is closed
 * into a choice.
 */
#include "ListSelectionChoice.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>

void chooseOnListSelection(QComboBox& box, std::function<void(int)> choose) {
    QAbstractItemView* list = box.view();
    // The connection is to the selection model the list has now, so a view or model must be set on
    // the box before this call.
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, &box,
                     [&box, list, choose = std::move(choose)] {
                         if (list->isVisible())
                             return;
                         const QModelIndexList selected = list->selectionModel()->selectedIndexes();
                         if (selected.size() != 1)
                             return;
                         const QModelIndex item = selected.first();
                         if (item.row() == box.currentIndex() ||
                             !(item.flags() & Qt::ItemIsEnabled))
                             return;
                         // setCurrentIndex() does not emit `activated`, so `choose` has to be
                         // called here as well.
                         box.setCurrentIndex(item.row());
                         choose(item.row());
                     });
}
