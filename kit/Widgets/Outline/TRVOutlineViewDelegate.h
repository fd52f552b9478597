#pragma once

#include <QModelIndex>

class QDragLeaveEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;
class TRVOutlineView;

// What an outline asks of its delegate. Every message is optional: the outline sends one only
// when implementedMessages() names it, and otherwise falls back to its standard handling.
class TRVOutlineViewDelegate
{
public:
    enum Message {
        MenuForTableColumnItem = 0x1,
        DidReceiveDelete = 0x2,
        DraggingExited = 0x4,
        ConcludeDragOperation = 0x8,
    };
    Q_DECLARE_FLAGS(Messages, Message)

    virtual ~TRVOutlineViewDelegate() = default;

    virtual Messages implementedMessages() const { return {}; }

    // The context menu for the cell under the pointer; the delegate keeps the menu.
    virtual QMenu* outlineViewMenuForTableColumnItem(TRVOutlineView* outlineView, int column, const QModelIndex& item);
    virtual void outlineViewDidReceiveDelete(TRVOutlineView* outlineView, QKeyEvent* event);
    virtual void outlineViewDraggingExited(TRVOutlineView* outlineView, QDragLeaveEvent* event);
    virtual void outlineViewConcludeDragOperation(TRVOutlineView* outlineView, QDropEvent* event);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TRVOutlineViewDelegate::Messages)
