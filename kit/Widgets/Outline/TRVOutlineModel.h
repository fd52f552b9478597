#pragma once

#include "Outline/TRVOutlineDataSource.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QItemSelection>
#include <QSet>

class QTreeView;

// Turns an outline data source into a one-column item model whose indexes carry the data
// source's items. A reload asks the data source anew and gives the rows of the items that are
// still there their expansion and selection back (expansion also after a reload in which they had
// no row); a selection the reload changes is reported as any other selection change.
class TRVOutlineModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int labelRole = Qt::UserRole + 1;

    explicit TRVOutlineModel(TRVOutlineDataSource* dataSource, QObject* parent = nullptr);

    TRVOutlineDataSource* dataSource() const { return m_dataSource; }

    static TRVOutlineDataSource::Item itemForIndex(const QModelIndex& index) { return index.internalPointer(); }
    // The item's index, found through its parents; invalid for an item without a row.
    QModelIndex indexForItem(TRVOutlineDataSource::Item item) const;

    void reloadData(QTreeView* view);
    // The rows (of column 0) as a selection in which neighbouring rows of one parent, in the order
    // listed, share a range: a selection of many single-row ranges makes every later question to
    // the selection cost its size.
    static QItemSelection selectionOfRows(const QModelIndexList& rows);
    // Redisplays the item's row.
    void reloadItem(TRVOutlineDataSource::Item item);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // An in-place edit is not stored.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Drops go to the data source (drags start in the outline view): a drop at a row of a parent is a drop between rows
    // (child index = row), one at row -1 a drop onto the parent itself (child index -1).
    // Whatever the modifiers ask for, the data source decides what a drop does.
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Asks the data source to validate once more before it accepts.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    // The rows as the data source last answered them, asked for as the view needs them, and
    // whether each can have children.
    struct Rows
    {
        QList<TRVOutlineDataSource::Item> items;
        QList<bool> expandable;
    };
    const Rows& rowsOfItem(TRVOutlineDataSource::Item item) const;
    const QList<TRVOutlineDataSource::Item>& childrenOfItem(TRVOutlineDataSource::Item item) const;
    bool isItemExpandable(TRVOutlineDataSource::Item item) const;
    void clearCache();

    // Where a listed item sits, and whether it can have children: what the data source answered
    // when its parent's rows were listed.
    struct Place
    {
        TRVOutlineDataSource::Item parent = nullptr;
        int row = 0;
        bool isExpandable = false;
    };

    TRVOutlineDataSource* m_dataSource;
    mutable QHash<TRVOutlineDataSource::Item, Rows> m_rows;
    mutable QHash<TRVOutlineDataSource::Item, Place> m_placeOf;
    qsizetype m_mostPlaces = 0;
    // The items last seen expanded, kept while they have no row.
    QSet<TRVOutlineDataSource::Item> m_expandedItems;
};
