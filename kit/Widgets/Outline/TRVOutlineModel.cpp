#include "Outline/TRVOutlineModel.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <QTreeView>

TRVOutlineModel::TRVOutlineModel(TRVOutlineDataSource* dataSource, QObject* parent)
    : QAbstractItemModel(parent)
    , m_dataSource(dataSource)
{
    Q_ASSERT(dataSource);
}

const TRVOutlineModel::Rows& TRVOutlineModel::rowsOfItem(TRVOutlineDataSource::Item item) const
{
    auto found = m_rows.constFind(item);
    if (found != m_rows.cend())
        return *found;
    // Items that never expand are most rows of a long outline: they are not remembered.
    static const Rows none;
    if (item && !isItemExpandable(item))
        return none;
    Rows rows;
    const qsizetype count = m_dataSource->outlineViewNumberOfChildrenOfItem(item);
    rows.items.reserve(count);
    rows.expandable.reserve(count);
    for (qsizetype row = 0; row < count; ++row)
        rows.items.append(m_dataSource->outlineViewChildOfItem(row, item));
    // Items are mostly objects that are read when asked whether they expand; in a long outline they
    // lie far apart in memory, so the next ones are fetched while this one is asked.
    constexpr qsizetype ahead = 8;
    for (qsizetype row = 0; row < count; ++row) {
        if (row + ahead < count)
            __builtin_prefetch(rows.items.at(row + ahead));
        TRVOutlineDataSource::Item child = rows.items.at(row);
        // Asked once here: the view asks each row again and again while it lays out and paints.
        const bool isExpandable = m_dataSource->outlineViewIsItemExpandable(child);
        rows.expandable.append(isExpandable);
        m_placeOf.insert(child, {item, int(row), isExpandable});
    }
    return *m_rows.insert(item, rows);
}

const QList<TRVOutlineDataSource::Item>& TRVOutlineModel::childrenOfItem(TRVOutlineDataSource::Item item) const
{
    return rowsOfItem(item).items;
}

bool TRVOutlineModel::isItemExpandable(TRVOutlineDataSource::Item item) const
{
    const auto place = m_placeOf.constFind(item);
    return place != m_placeOf.cend() ? place->isExpandable : m_dataSource->outlineViewIsItemExpandable(item);
}

QModelIndex TRVOutlineModel::indexForItem(TRVOutlineDataSource::Item item) const
{
    if (!item)
        return {};
    auto place = m_placeOf.constFind(item);
    if (place == m_placeOf.cend()) {
        TRVOutlineDataSource::Item parentItem = m_dataSource->outlineViewParentOfItem(item);
        if (parentItem && !indexForItem(parentItem).isValid())
            return {};
        childrenOfItem(parentItem);
        place = m_placeOf.constFind(item);
        if (place == m_placeOf.cend())
            return {};
    }
    return createIndex(place->row, 0, item);
}

void TRVOutlineModel::reloadData(QTreeView* view)
{
    if (!view) {
        beginResetModel();
        clearCache();
        endResetModel();
        return;
    }
    // Items without a row keep what they had: a group hidden by a filtered list opens again as
    // it was when it comes back.
    // The lists are walked as they stand (copies: the recursion lists more rows), without a
    // lookup of the parent's rows or of the row's place for every row.
    const auto collectExpanded = [&](const auto& self, TRVOutlineDataSource::Item parentItem) -> void {
        const Rows rows = rowsOfItem(parentItem);
        for (int row = 0; row < rows.items.size(); ++row) {
            if (!rows.expandable.at(row))
                continue;
            const TRVOutlineDataSource::Item item = rows.items.at(row);
            if (view->isExpanded(createIndex(row, 0, item))) {
                m_expandedItems.insert(item);
                self(self, item);
            } else {
                m_expandedItems.remove(item);
            }
        }
    };
    collectExpanded(collectExpanded, nullptr);
    QItemSelectionModel* selection = view->selectionModel();
    // The rows are read off the ranges: with one column each selected index is a whole row, and
    // asking the selection for its rows tests every row against every range.
    QList<TRVOutlineDataSource::Item> selected;
    QSet<TRVOutlineDataSource::Item> listed;
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const TRVOutlineDataSource::Item item = itemForIndex(index(row, 0, range.parent()));
            if (item && !listed.contains(item)) {
                listed.insert(item);
                selected.append(item);
            }
        }
    }
    const TRVOutlineDataSource::Item current = itemForIndex(selection->currentIndex());

    const bool wasBlocked = selection->blockSignals(true);
    beginResetModel();
    clearCache();
    endResetModel();
    // Items are only compared here, never asked about: a remembered item may be gone.
    const auto restoreExpanded = [&](const auto& self, TRVOutlineDataSource::Item parentItem) -> void {
        const QList<TRVOutlineDataSource::Item> children = childrenOfItem(parentItem);
        for (int row = 0; row < children.size(); ++row) {
            const TRVOutlineDataSource::Item item = children.at(row);
            if (m_expandedItems.contains(item)) {
                view->setExpanded(createIndex(row, 0, item), true);
                self(self, item);
            }
        }
    };
    restoreExpanded(restoreExpanded, nullptr);
    QModelIndexList keptRows;
    QList<TRVOutlineDataSource::Item> kept;
    for (TRVOutlineDataSource::Item item : std::as_const(selected)) {
        const QModelIndex index = indexForItem(item);
        if (!index.isValid() || (index.parent().isValid() && !view->isExpanded(index.parent())))
            continue;
        kept.append(item);
        keptRows.append(index);
    }
    selection->select(selectionOfRows(keptRows), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QModelIndex currentIndex = indexForItem(current);
    if (currentIndex.isValid())
        selection->setCurrentIndex(currentIndex, QItemSelectionModel::NoUpdate);
    selection->blockSignals(wasBlocked);
    if (kept != selected)
        Q_EMIT selection->selectionChanged(selection->selection(), {});
}

QItemSelection TRVOutlineModel::selectionOfRows(const QModelIndexList& rows)
{
    QItemSelection selection;
    QModelIndex rangeTop;
    QModelIndex rangeBottom;
    for (const QModelIndex& row : rows) {
        if (rangeBottom.isValid() && row.parent() == rangeBottom.parent() && row.row() == rangeBottom.row() + 1) {
            rangeBottom = row;
            continue;
        }
        if (rangeTop.isValid())
            selection.select(rangeTop, rangeBottom);
        rangeTop = rangeBottom = row;
    }
    if (rangeTop.isValid())
        selection.select(rangeTop, rangeBottom);
    return selection;
}

void TRVOutlineModel::reloadItem(TRVOutlineDataSource::Item item)
{
    const QModelIndex index = indexForItem(item);
    if (index.isValid())
        Q_EMIT dataChanged(index, index);
}

void TRVOutlineModel::clearCache()
{
    // The table is made as large as the longest outline so far at once: grown row by row, a
    // long outline's reload is spent mostly moving the table as it doubles.
    m_mostPlaces = std::max(m_mostPlaces, m_placeOf.size());
    m_rows.clear();
    m_placeOf.clear();
    m_placeOf.reserve(m_mostPlaces);
}

QModelIndex TRVOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    const QList<TRVOutlineDataSource::Item>& children = childrenOfItem(itemForIndex(parent));
    if (column != 0 || row < 0 || row >= children.size())
        return {};
    return createIndex(row, 0, children.at(row));
}

QModelIndex TRVOutlineModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const TRVOutlineDataSource::Item parentItem = m_placeOf.value(itemForIndex(child)).parent;
    if (!parentItem)
        return {};
    return createIndex(m_placeOf.value(parentItem).row, 0, parentItem);
}

int TRVOutlineModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(childrenOfItem(itemForIndex(parent)).size());
}

int TRVOutlineModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return 1;
}

QVariant TRVOutlineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return m_dataSource->outlineViewObjectValueForItem(itemForIndex(index));
    case labelRole: return m_dataSource->outlineViewLabelOfItem(itemForIndex(index));
    default: return {};
    }
}

bool TRVOutlineModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Q_UNUSED(index)
    Q_UNUSED(value)
    Q_UNUSED(role)
    return false;
}

Qt::ItemFlags TRVOutlineModel::flags(const QModelIndex& index) const
{
    // Every row and the top level are proposed as drop targets; the data source decides.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    const Qt::ItemFlags flags =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // A row that never has children is neither remembered as expanded (expandAll would open every
    // row) nor asked about its children by the view.
    return isItemExpandable(itemForIndex(index)) ? flags : flags | Qt::ItemNeverHasChildren;
}

bool TRVOutlineModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                      const QModelIndex& parent) const
{
    Q_UNUSED(action)
    Q_UNUSED(column)
    if (!data)
        return false;
    return m_dataSource->outlineViewValidateDrop(data, itemForIndex(parent), row < 0 ? -1 : row) != Qt::IgnoreAction;
}

bool TRVOutlineModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                   const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    return m_dataSource->outlineViewAcceptDrop(data, itemForIndex(parent), row < 0 ? -1 : row);
}
