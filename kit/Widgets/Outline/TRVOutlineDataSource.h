#pragma once

#include <QList>
#include <QVariant>

class QMimeData;

// What an outline asks of its data source. Items are the data source's own objects, passed as
// untyped pointers; the null item is the invisible root.
class TRVOutlineDataSource
{
public:
    using Item = void*;

    virtual ~TRVOutlineDataSource() = default;

    virtual qsizetype outlineViewNumberOfChildrenOfItem(Item item) const = 0;
    virtual Item outlineViewChildOfItem(qsizetype index, Item item) const = 0;
    // Only an expandable item shows its children.
    virtual bool outlineViewIsItemExpandable(Item item) const = 0;
    // The parent an item has in the outline; null for the root's children.
    virtual Item outlineViewParentOfItem(Item item) const = 0;
    // The text of the item's row.
    virtual QVariant outlineViewObjectValueForItem(Item item) const = 0;
    // The item's colour label number (0 for none).
    virtual qint32 outlineViewLabelOfItem(Item item) const { Q_UNUSED(item) return 0; }

    // Dragging rows: the data source writes the items onto the pasteboard and answers whether
    // the drag may start. By default no drag starts.
    virtual bool outlineViewWriteItemsToPasteboard(const QList<Item>& items, QMimeData* pasteboard)
    {
        Q_UNUSED(items) Q_UNUSED(pasteboard) return false;
    }
    // Dropping: the proposal is an item (null for the top level) and a child index, -1 for a drop
    // onto the item itself. Validation answers the operation or Qt::IgnoreAction; a drop is
    // accepted only after a validation that allowed it. By default nothing drops.
    virtual Qt::DropAction outlineViewValidateDrop(const QMimeData* pasteboard, Item proposedItem, qsizetype proposedChildIndex)
    {
        Q_UNUSED(pasteboard) Q_UNUSED(proposedItem) Q_UNUSED(proposedChildIndex) return Qt::IgnoreAction;
    }
    virtual bool outlineViewAcceptDrop(const QMimeData* pasteboard, Item item, qsizetype childIndex)
    {
        Q_UNUSED(pasteboard) Q_UNUSED(item) Q_UNUSED(childIndex) return false;
    }
};
