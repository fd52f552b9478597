#pragma once

#include "Outline/TRVOutlineViewDelegate.h"

#include <QModelIndexList>
#include <QStringList>
#include <QTreeView>

#include <functional>
#include <memory>

class QContextMenuEvent;
class QDrag;
class QMimeData;

// The base of every outline in the program. Its context menu comes from the delegate, cell by
// cell, and a right click selects nothing; Delete and Backspace go to the delegate; Right and Left
// expand and collapse the one selected group and never move the selection; Return ends editing
// with the focus kept in the outline. An outline that is its own delegate swallows Delete.
// Rows drag and drop through the model's data source once the outline has registered the
// pasteboard types it takes.
class TRVOutlineView : public QTreeView, public TRVOutlineViewDelegate
{
    Q_OBJECT

public:
    explicit TRVOutlineView(QWidget* parent = nullptr);

    TRVOutlineViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TRVOutlineViewDelegate* delegate) { m_delegate = delegate; }

    // Without empty selections no click, release or key ends with no row selected: the selection
    // stays as it was instead. The program may still select nothing.
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }

    // The item of the most recently selected row; invalid with no selection.
    QModelIndex selectedItem() const;
    // The items of all selected rows, top to bottom.
    QModelIndexList allSelectedItems() const;
    // Hands the items of the selected rows to visit, top to bottom, until visit answers false.
    void visitSelectedItems(const std::function<bool(const QModelIndex&)>& visit) const;
    // Selects the rows of the items that have one (an item inside a collapsed group has none),
    // added to the selection or replacing it.
    void selectItems(const QModelIndexList& items, bool byExtendingSelection);

    // The delegate's menu for the cell at the event's position; none beside the columns, below
    // the last row or when the delegate offers no menus.
    QMenu* menuForEvent(const QContextMenuEvent* event);

    // Turns dragging rows on and accepts drags that carry one of the types.
    void registerForDraggedTypes(const QStringList& types);
    QStringList registeredDraggedTypes() const { return m_draggedTypes; }
    // A drag of the selected rows, in row order, onto a pasteboard that the data source has
    // written; null when nothing is selected or the data source refuses the drag.
    std::unique_ptr<QDrag> dragOfSelectedItems();
    // The outline of this process whose drag made the pasteboard; null for any other pasteboard.
    static TRVOutlineView* draggingSource(const QMimeData* pasteboard);

    Messages implementedMessages() const override { return DidReceiveDelete; }
    void outlineViewDidReceiveDelete(TRVOutlineView* outlineView, QKeyEvent* event) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool delegateImplements(Message message) const;
    QModelIndex singleSelectedItem() const;

    TRVOutlineViewDelegate* m_delegate = nullptr;
    bool m_allowsEmptySelection = true;
    QStringList m_draggedTypes;
};
