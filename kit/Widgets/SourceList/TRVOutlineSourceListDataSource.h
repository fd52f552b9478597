#pragma once

#include <QColor>
#include <QFlags>
#include <QImage>
#include <QList>
#include <QVariant>

class QMimeData;
class TRVOutlineSourceList;

// What a drag over a source list carries: the data and the operations its source allows.
struct TRVOutlineSourceListDraggingInfo
{
    const QMimeData* draggingPasteboard = nullptr;
    Qt::DropActions draggingSourceOperationMask;
};

// What a source list asks of its client data source. A data source is an object that derives from
// this class; the list feeds its rows only from such an object. The four pure operations are
// required; every other one is sent only when implementedDataSourceOperations() names it, and otherwise the
// list takes the answer given beside it. Items are the data source's own objects, passed as
// untyped pointers; the null item is the invisible root.
class TRVOutlineSourceListDataSource
{
public:
    using Item = void*;

    enum Operation {
        SetObjectValueForItem = 0x1,
        ItemHasBadge = 0x2,                   // absent: no badge
        BadgeValueForItem = 0x4,              // absent: the largest signed 64-bit number
        BadgeTextColorForItem = 0x8,          // absent or an invalid colour: white
        BadgeBackgroundColorForItem = 0x10,   // absent or an invalid colour: the list's blue
        ItemHasIcon = 0x20,                   // absent: no icon
        IconForItem = 0x40,                   // absent or a null image: the icon's space stays empty
        WriteItemsToPasteboard = 0x80,        // absent: no drag
        DraggingEnded = 0x100,
        ValidateDrop = 0x200,                 // absent: no drop (Qt::IgnoreAction)
        AcceptDrop = 0x400,                   // absent: the drop is refused
    };
    Q_DECLARE_FLAGS(Operations, Operation)

    virtual ~TRVOutlineSourceListDataSource() = default;

    virtual Operations implementedDataSourceOperations() const { return {}; }

    virtual qsizetype sourceListNumberOfChildrenOfItem(TRVOutlineSourceList* sourceList, Item item) = 0;
    virtual Item sourceListChildOfItem(TRVOutlineSourceList* sourceList, qsizetype index, Item item) = 0;
    virtual QVariant sourceListObjectValueForItem(TRVOutlineSourceList* sourceList, Item item) = 0;
    virtual bool sourceListIsItemExpandable(TRVOutlineSourceList* sourceList, Item item) = 0;

    // The result of an edit.
    virtual void sourceListSetObjectValueForItem(TRVOutlineSourceList* sourceList, const QVariant& value, Item item);
    virtual bool sourceListItemHasBadge(TRVOutlineSourceList* sourceList, Item item);
    virtual qint64 sourceListBadgeValueForItem(TRVOutlineSourceList* sourceList, Item item);
    virtual QColor sourceListBadgeTextColorForItem(TRVOutlineSourceList* sourceList, Item item);
    virtual QColor sourceListBadgeBackgroundColorForItem(TRVOutlineSourceList* sourceList, Item item);
    virtual bool sourceListItemHasIcon(TRVOutlineSourceList* sourceList, Item item);
    virtual QImage sourceListIconForItem(TRVOutlineSourceList* sourceList, Item item);
    // The start of a drag: writes the items into the pasteboard and answers whether to drag them.
    virtual bool sourceListWriteItemsToPasteboard(TRVOutlineSourceList* sourceList, const QList<Item>& items,
                                                  QMimeData* pasteboard);
    // The end of a drag over the list, dropped or not.
    virtual void sourceListDraggingEnded(TRVOutlineSourceList* sourceList, const TRVOutlineSourceListDraggingInfo& info);
    // A child index of -1 proposes a drop on the item itself.
    virtual Qt::DropAction sourceListValidateDropProposedItemProposedChildIndex(
        TRVOutlineSourceList* sourceList, const TRVOutlineSourceListDraggingInfo& info, Item item, qsizetype childIndex);
    virtual bool sourceListAcceptDropItemChildIndex(TRVOutlineSourceList* sourceList,
                                                    const TRVOutlineSourceListDraggingInfo& info, Item item,
                                                    qsizetype childIndex);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TRVOutlineSourceListDataSource::Operations)
