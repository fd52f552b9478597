/*
 * Supplies the answers of a delegate that objects to nothing: expanding, collapsing, selecting and
 * editing are allowed, while menus, cells and mouse tracking are left to the list. The
 * notification handlers do nothing. A client overrides what it needs and names the same operations
 * in implementedDelegateOperations(), since an override that is not named is never sent.
 */
#include "SourceList/TRVOutlineSourceListDelegate.h"

#include "Controls/Cell.h"

using Item = TRVOutlineSourceListDataSource::Item;

bool TRVOutlineSourceListDelegate::sourceListIsGroupAlwaysExpanded(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return false;
}

// Null hands the event back to the list, so naming MenuForEventItem without an override still
// gives the list's own menu.
QMenu* TRVOutlineSourceListDelegate::sourceListMenuForEventItem(TRVOutlineSourceList* sourceList,
                                                               QContextMenuEvent* event, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(event)
    Q_UNUSED(item)
    return nullptr;
}

bool TRVOutlineSourceListDelegate::sourceListShouldExpandItem(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return true;
}

bool TRVOutlineSourceListDelegate::sourceListShouldCollapseItem(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return true;
}

bool TRVOutlineSourceListDelegate::sourceListShouldSelectItem(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return true;
}

// Returns the proposal unchanged, empty or not: rows {2, 3} come back as {2, 3}. An override may
// answer with a different set.
TRVIndexSet TRVOutlineSourceListDelegate::sourceListSelectionIndexesForProposedSelection(
    TRVOutlineSourceList* sourceList, const TRVIndexSet& proposedRows)
{
    Q_UNUSED(sourceList)
    return proposedRows;
}

bool TRVOutlineSourceListDelegate::sourceListShouldEditItem(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return true;
}

// Zero is not the list's rowHeight, which applies only while HeightOfRowByItem is not named. A
// delegate that names the operation must override this to give a real height.
double TRVOutlineSourceListDelegate::sourceListHeightOfRowByItem(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return 0;
}

// With no cell the list draws the text itself, and sourceListWillDisplayCellForItem is not sent
// for the row.
std::shared_ptr<Cell> TRVOutlineSourceListDelegate::sourceListDataCellForItem(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return nullptr;
}

void TRVOutlineSourceListDelegate::sourceListWillDisplayCellForItem(TRVOutlineSourceList* sourceList, Cell* cell,
                                                                    Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(cell)
    Q_UNUSED(item)
}

// False lets a press select the row as usual instead of going to its cell.
bool TRVOutlineSourceListDelegate::sourceListShouldTrackCellForItem(TRVOutlineSourceList* sourceList, Cell* cell,
                                                                    Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(cell)
    Q_UNUSED(item)
    return false;
}

// This and the handlers below have empty bodies rather than being pure, so a delegate can
// subscribe to some notifications and ignore the rest. The list registers them as pointers to
// members of this class; a call through such a pointer is still virtual and reaches the client's
// override.
void TRVOutlineSourceListDelegate::sourceListSelectionIsChanging(const Notification& notification)
{
    Q_UNUSED(notification)
}

void TRVOutlineSourceListDelegate::sourceListSelectionDidChange(const Notification& notification)
{
    Q_UNUSED(notification)
}

void TRVOutlineSourceListDelegate::sourceListItemWillExpand(const Notification& notification)
{
    Q_UNUSED(notification)
}

void TRVOutlineSourceListDelegate::sourceListItemDidExpand(const Notification& notification)
{
    Q_UNUSED(notification)
}

void TRVOutlineSourceListDelegate::sourceListItemWillCollapse(const Notification& notification)
{
    Q_UNUSED(notification)
}

void TRVOutlineSourceListDelegate::sourceListItemDidCollapse(const Notification& notification)
{
    Q_UNUSED(notification)
}

void TRVOutlineSourceListDelegate::sourceListDeleteKeyPressedOnRows(const Notification& notification)
{
    Q_UNUSED(notification)
}
