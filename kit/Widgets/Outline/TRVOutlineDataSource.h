#pragma once

#include <QVariant>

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
};
