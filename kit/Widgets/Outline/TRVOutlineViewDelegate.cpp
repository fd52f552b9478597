/*
 * Gives the optional delegate messages do-nothing bodies, with null for the menu, so a delegate
 * overrides just those it names in implementedMessages().
 */
#include "Outline/TRVOutlineViewDelegate.h"

QMenu* TRVOutlineViewDelegate::outlineViewMenuForTableColumnItem(TRVOutlineView*, int, const QModelIndex&)
{
    return nullptr;
}

void TRVOutlineViewDelegate::outlineViewDidReceiveDelete(TRVOutlineView*, QKeyEvent*) {}

void TRVOutlineViewDelegate::outlineViewDraggingExited(TRVOutlineView*, QDragLeaveEvent*) {}

void TRVOutlineViewDelegate::outlineViewConcludeDragOperation(TRVOutlineView*, QDropEvent*) {}
