#pragma once

#include <QList>

class QTableView;

namespace TRVTableViewExtensionCat {

// Gives each of the columns (logical indexes) the width of its widest cell as its delegate sizes
// it, within the header's minimum and maximum section size. A column the table does not have is
// skipped.
void adjustWidthForTableColumns(QTableView* tableView, const QList<int>& columns);

} // namespace TRVTableViewExtensionCat
