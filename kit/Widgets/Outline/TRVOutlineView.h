#pragma once

#include "Outline/TRVOutlineViewDelegate.h"

#include <QModelIndexList>
#include <QTreeView>

class QContextMenuEvent;

// The base of every outline in the program. Its context menu comes from the delegate, cell by
// cell, and a right click selects nothing; Delete and Backspace go to the delegate; Right and Left
// expand and collapse the one selected group and never move the selection; Return ends editing
// with the focus kept in the outline. An outline that is its own delegate swallows Delete.
class TRVOutlineView : public QTreeView, public TRVOutlineViewDelegate
{
    Q_OBJECT

public:
    explicit TRVOutlineView(QWidget* parent = nullptr);

    TRVOutlineViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TRVOutlineViewDelegate* delegate) { m_delegate = delegate; }

    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }

    // The item of the most recently selected row; invalid with no selection.
    QModelIndex selectedItem() const;
    // The items of all selected rows, top to bottom.
    QModelIndexList allSelectedItems() const;
    // Selects the rows of the items that have one (an item inside a collapsed group has none),
    // added to the selection or replacing it.
    void selectItems(const QModelIndexList& items, bool byExtendingSelection);

    // The delegate's menu for the cell at the event's position; none beside the columns, below
    // the last row or when the delegate offers no menus.
    QMenu* menuForEvent(const QContextMenuEvent* event);

    Messages implementedMessages() const override { return DidReceiveDelete; }
    void outlineViewDidReceiveDelete(TRVOutlineView* outlineView, QKeyEvent* event) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool delegateImplements(Message message) const;
    QModelIndex singleSelectedItem() const;

    TRVOutlineViewDelegate* m_delegate = nullptr;
    bool m_allowsEmptySelection = true;
};
