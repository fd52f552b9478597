/*
 * Supplies neutral answers for the optional data source operations, so a client overrides only
 * those it supports. Overriding is not enough on its own: the list sends an operation only when
 * implementedDataSourceOperations() names it. These bodies therefore run when a client names an
 * operation without overriding it, or calls the base version. Their answers agree with the ones
 * the list takes for an absent operation, so keep the two in step.
 */
#include "SourceList/TRVOutlineSourceListDataSource.h"

#include <limits>

void TRVOutlineSourceListDataSource::sourceListSetObjectValueForItem(TRVOutlineSourceList* sourceList,
                                                                     const QVariant& value, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(value)
    Q_UNUSED(item)
}

bool TRVOutlineSourceListDataSource::sourceListItemHasBadge(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return false;
}

// The answer is 9223372036854775807 (2^63 - 1), so a client that reports badges needs to name and
// override this too, or its pills carry that number.
qint64 TRVOutlineSourceListDataSource::sourceListBadgeValueForItem(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return std::numeric_limits<qint64>::max();
}

// A default-built QColor is invalid, which leaves the choice of colour to the list; the background
// colour works the same way.
QColor TRVOutlineSourceListDataSource::sourceListBadgeTextColorForItem(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return {};
}

QColor TRVOutlineSourceListDataSource::sourceListBadgeBackgroundColorForItem(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return {};
}

bool TRVOutlineSourceListDataSource::sourceListItemHasIcon(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return false;
}

QImage TRVOutlineSourceListDataSource::sourceListIconForItem(TRVOutlineSourceList* sourceList, Item item)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(item)
    return {};
}

// Leaves the pasteboard untouched, and false stops the drag from starting.
bool TRVOutlineSourceListDataSource::sourceListWriteItemsToPasteboard(TRVOutlineSourceList* sourceList,
                                                                      const QList<Item>& items, QMimeData* pasteboard)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(items)
    Q_UNUSED(pasteboard)
    return false;
}

void TRVOutlineSourceListDataSource::sourceListDraggingEnded(TRVOutlineSourceList* sourceList,
                                                             const TRVOutlineSourceListDraggingInfo& info)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(info)
}

Qt::DropAction TRVOutlineSourceListDataSource::sourceListValidateDropProposedItemProposedChildIndex(
    TRVOutlineSourceList* sourceList, const TRVOutlineSourceListDraggingInfo& info, Item item, qsizetype childIndex)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(info)
    Q_UNUSED(item)
    Q_UNUSED(childIndex)
    return Qt::IgnoreAction;
}

// Accepting is separate from validating: a client that only validates drops still has them refused
// here.
bool TRVOutlineSourceListDataSource::sourceListAcceptDropItemChildIndex(TRVOutlineSourceList* sourceList,
                                                                        const TRVOutlineSourceListDraggingInfo& info,
                                                                        Item item, qsizetype childIndex)
{
    Q_UNUSED(sourceList)
    Q_UNUSED(info)
    Q_UNUSED(item)
    Q_UNUSED(childIndex)
    return false;
}
