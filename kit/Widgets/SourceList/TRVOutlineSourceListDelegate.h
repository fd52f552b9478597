#pragma once

#include "SourceList/TRVOutlineSourceListDataSource.h"

#include "TRVNSIndexSet_Extension.h"

#include "NotificationCenter/Notification.h"

#include <QFlags>

#include <memory>

class Cell;
class QContextMenuEvent;
class QMenu;
class TRVOutlineSourceList;

// What a source list asks of its client delegate, and the list's notifications it hears. Every
// operation is optional: the list sends one, or subscribes the delegate to its notification, only
// when implementedDelegateOperations() names it, and otherwise takes the answer given beside it.
// Items are the data source's own; one object may be both data source and delegate.
class TRVOutlineSourceListDelegate
{
public:
    enum Operation {
        IsGroupAlwaysExpanded = 0x1,                  // absent: no
        MenuForEventItem = 0x2,                       // absent: the list's own menu
        ShouldExpandItem = 0x4,                       // absent: yes
        ShouldCollapseItem = 0x8,                     // absent: yes
        ShouldSelectItem = 0x10,                      // absent: yes
        SelectionIndexesForProposedSelection = 0x20,  // absent: the proposal
        ShouldEditItem = 0x40,                        // absent: yes
        HeightOfRowByItem = 0x80,                     // absent: the list's rowHeight
        SelectionIsChanging = 0x100,
        SelectionDidChange = 0x200,
        ItemWillExpand = 0x400,
        ItemDidExpand = 0x800,
        ItemWillCollapse = 0x1000,
        ItemDidCollapse = 0x2000,
        DeleteKeyPressedOnRows = 0x4000,
        DataCellForItem = 0x8000,                     // absent: the list draws the text itself
        WillDisplayCellForItem = 0x10000,
        ShouldTrackCellForItem = 0x20000,             // absent: no
    };
    Q_DECLARE_FLAGS(Operations, Operation)

    virtual ~TRVOutlineSourceListDelegate() = default;

    virtual Operations implementedDelegateOperations() const { return {}; }

    // Only asked for group items.
    virtual bool sourceListIsGroupAlwaysExpanded(TRVOutlineSourceList* sourceList, TRVOutlineSourceListDataSource::Item item);
    // The context menu for the item under the pointer (null over empty space); the delegate keeps
    // the menu. A null menu leaves the event to the list.
    virtual QMenu* sourceListMenuForEventItem(TRVOutlineSourceList* sourceList, QContextMenuEvent* event, TRVOutlineSourceListDataSource::Item item);
    virtual bool sourceListShouldExpandItem(TRVOutlineSourceList* sourceList, TRVOutlineSourceListDataSource::Item item);
    // Not asked for groups that are always expanded: those never collapse.
    virtual bool sourceListShouldCollapseItem(TRVOutlineSourceList* sourceList, TRVOutlineSourceListDataSource::Item item);
    // Not asked for groups: those are never selected.
    virtual bool sourceListShouldSelectItem(TRVOutlineSourceList* sourceList, TRVOutlineSourceListDataSource::Item item);
    // The final say on rows the user proposes to select.
    virtual TRVIndexSet sourceListSelectionIndexesForProposedSelection(TRVOutlineSourceList* sourceList,
                                                                       const TRVIndexSet& proposedRows);
    virtual bool sourceListShouldEditItem(TRVOutlineSourceList* sourceList, TRVOutlineSourceListDataSource::Item item);
    virtual double sourceListHeightOfRowByItem(TRVOutlineSourceList* sourceList, TRVOutlineSourceListDataSource::Item item);
    // A cell to draw the item's row with (its title set to the item's value), for every column
    // and for group rows too; null leaves the drawing to the list.
    virtual std::shared_ptr<Cell> sourceListDataCellForItem(TRVOutlineSourceList* sourceList, TRVOutlineSourceListDataSource::Item item);
    // Last touches to the row's cell before it draws; sent only for rows drawn with a cell.
    virtual void sourceListWillDisplayCellForItem(TRVOutlineSourceList* sourceList, Cell* cell, TRVOutlineSourceListDataSource::Item item);
    // Whether a press on the row goes to its cell (highlighted while pressed) instead of selecting.
    virtual bool sourceListShouldTrackCellForItem(TRVOutlineSourceList* sourceList, Cell* cell, TRVOutlineSourceListDataSource::Item item);

    // Observers of the list's notifications.
    virtual void sourceListSelectionIsChanging(const Notification& notification);
    virtual void sourceListSelectionDidChange(const Notification& notification);
    virtual void sourceListItemWillExpand(const Notification& notification);
    virtual void sourceListItemDidExpand(const Notification& notification);
    virtual void sourceListItemWillCollapse(const Notification& notification);
    virtual void sourceListItemDidCollapse(const Notification& notification);
    virtual void sourceListDeleteKeyPressedOnRows(const Notification& notification);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TRVOutlineSourceListDelegate::Operations)
