/*
 * Fits table columns to their contents by asking the cell delegates for size hints. It measures
 * every row, hidden ones too, but not the header's title, so the cost grows with rows times
 * columns.
 */
#include "Extensions/TRVTableViewExtensionCat.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>

namespace TRVTableViewExtensionCat {

void adjustWidthForTableColumns(QTableView* tableView, const QList<int>& columns)
{
    const QAbstractItemModel* model = tableView->model();
    if (!model)
        return;
    const QHeaderView* header = tableView->horizontalHeader();
    const int columnCount = model->columnCount(tableView->rootIndex());
    const int rowCount = model->rowCount(tableView->rootIndex());
    for (const int column : columns) {
        if (column < 0 || column >= columnCount)
            continue;
        int width = 0;
        for (int row = 0; row < rowCount; ++row) {
            // Counts and indexes are taken under the view's root index, so a table showing a
            // subtree measures that subtree.
            const QModelIndex index = model->index(row, column, tableView->rootIndex());
            QStyleOptionViewItem option;
            option.initFrom(tableView);
            option.font = tableView->font();
            width = std::max(width, tableView->itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        // Without rows the width stays 0 and the column gets the minimum section size.
        tableView->setColumnWidth(column, std::clamp(width, header->minimumSectionSize(), header->maximumSectionSize()));
    }
}

} // namespace TRVTableViewExtensionCat
