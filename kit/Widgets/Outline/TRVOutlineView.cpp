#include "Outline/TRVOutlineView.h"

#include "Outline/TRVOutlineDragData.h"
#include "Outline/TRVOutlineModel.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

TRVOutlineView::TRVOutlineView(QWidget* parent)
    : QTreeView(parent)
{
}

bool TRVOutlineView::delegateImplements(Message message) const
{
    return m_delegate && m_delegate->implementedMessages().testFlag(message);
}

QModelIndex TRVOutlineView::selectedItem() const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return {};
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), current.parent()))
        return current.siblingAtColumn(0);
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? QModelIndex() : rows.last();
}

QModelIndexList TRVOutlineView::allSelectedItems() const
{
    QModelIndexList items;
    visitSelectedItems([&items](const QModelIndex& item) {
        items.append(item);
        return true;
    });
    return items;
}

void TRVOutlineView::visitSelectedItems(const std::function<bool(const QModelIndex&)>& visit) const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!selection || !model() || !selection->hasSelection())
        return;
    // Walking the shown rows from the top gives the row order of the outline. Asking the selection
    // row by row costs its number of ranges each time; instead the selected rows of each parent
    // are kept as sorted, disjoint runs (a select-all of a long outline is a few runs), looked up
    // once per parent the walk enters.
    // A range that leaves out columns makes no whole row; the selection then answers row by row.
    const QItemSelection ranges = selection->selection();
    const bool wholeRows = std::all_of(ranges.cbegin(), ranges.cend(), [this](const QItemSelectionRange& range) {
        return range.left() == 0 && range.right() == model()->columnCount(range.parent()) - 1;
    });
    using Run = std::pair<int, int>;
    QHash<QModelIndex, QList<Run>> runsOfParent;
    if (wholeRows) {
        for (const QItemSelectionRange& range : ranges)
            runsOfParent[range.parent()].append({range.top(), range.bottom()});
        for (QList<Run>& runs : runsOfParent) {
            std::sort(runs.begin(), runs.end());
            QList<Run> disjoint;
            for (const Run& run : std::as_const(runs)) {
                if (!disjoint.isEmpty() && run.first <= disjoint.last().second + 1)
                    disjoint.last().second = std::max(disjoint.last().second, run.second);
                else
                    disjoint.append(run);
            }
            runs = disjoint;
        }
    }
    QModelIndex runsParent;
    const QList<Run>* runs = nullptr;
    bool hasRunsParent = false;
    const auto isInRuns = [&runs](int row) {
        if (!runs)
            return false;
        // The last run starting at or before the row holds it, if any does.
        const auto after = std::upper_bound(runs->cbegin(), runs->cend(), row,
                                            [](int wanted, const Run& run) { return wanted < run.first; });
        return after != runs->cbegin() && std::prev(after)->second >= row;
    };
    for (QModelIndex row = model()->index(0, 0, rootIndex()); row.isValid(); row = indexBelow(row)) {
        const QModelIndex parent = row.parent();
        bool isSelected = false;
        if (wholeRows) {
            if (!hasRunsParent || parent != runsParent) {
                const auto found = runsOfParent.constFind(parent);
                runs = found != runsOfParent.cend() ? &*found : nullptr;
                runsParent = parent;
                hasRunsParent = true;
            }
            isSelected = isInRuns(row.row());
        } else {
            isSelected = selection->isRowSelected(row.row(), parent);
        }
        if (isSelected && !visit(row))
            return;
    }
}

void TRVOutlineView::selectItems(const QModelIndexList& items, bool byExtendingSelection)
{
    QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return;
    QModelIndexList rows;
    for (const QModelIndex& item : items) {
        if (!item.isValid() || item.model() != model())
            continue;
        bool isShown = true;
        for (QModelIndex parent = item.parent(); parent.isValid() && parent != rootIndex(); parent = parent.parent())
            isShown = isShown && isExpanded(parent);
        if (isShown)
            rows.append(item.siblingAtColumn(0));
    }
    const QItemSelectionModel::SelectionFlags command =
        (byExtendingSelection ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect)
        | QItemSelectionModel::Rows;
    selection->select(TRVOutlineModel::selectionOfRows(rows), command);
}

QMenu* TRVOutlineView::menuForEvent(const QContextMenuEvent* event)
{
    const QPoint point = viewport()->mapFrom(this, event->pos());
    const int column = columnAt(point.x());
    const QModelIndex row = indexAt(point);
    if (column < 0 || !row.isValid() || !delegateImplements(MenuForTableColumnItem))
        return nullptr;
    return m_delegate->outlineViewMenuForTableColumnItem(this, column, row.siblingAtColumn(0));
}

void TRVOutlineView::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = menuForEvent(event))
        menu->exec(event->globalPos());
    event->accept();
}

void TRVOutlineView::mousePressEvent(QMouseEvent* event)
{
    // The context menu follows on its own event; the row under the pointer stays unselected.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    // Without empty selections, a click below the rows keeps the selection.
    if (!m_allowsEmptySelection && !indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags TRVOutlineView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = QTreeView::selectionCommand(index, event);
    if (m_allowsEmptySelection || !selectionModel())
        return command;
    // Every gesture's selection passes here: a press or release over the empty area clears (a
    // release does so after a press on a selected row, which waited to see whether a drag
    // follows), a Control-click or Control-Space toggles. What would leave no row selected is
    // not done.
    const bool clears = command.testFlag(QItemSelectionModel::Clear);
    const bool takesAway =
        command.testFlag(QItemSelectionModel::Deselect) || command.testFlag(QItemSelectionModel::Toggle);
    if (!index.isValid()) {
        if (clears || takesAway)
            return QItemSelectionModel::NoUpdate;
        return command;
    }
    if (takesAway && !clears) {
        const QModelIndexList rows = selectionModel()->selectedRows();
        if (rows.size() == 1 && rows.first().row() == index.row() && rows.first().parent() == index.parent())
            return QItemSelectionModel::NoUpdate;
    }
    return command;
}

QModelIndex TRVOutlineView::singleSelectedItem() const
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.size() == 1 ? rows.first() : QModelIndex();
}

void TRVOutlineView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (delegateImplements(DidReceiveDelete)) {
            m_delegate->outlineViewDidReceiveDelete(this, event);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Right: {
        const QModelIndex item = singleSelectedItem();
        if (item.isValid() && model()->hasChildren(item))
            expand(item);
        event->accept();
        return;
    }
    case Qt::Key_Left: {
        const QModelIndex item = singleSelectedItem();
        if (item.isValid() && model()->hasChildren(item) && isExpanded(item))
            collapse(item);
        event->accept();
        return;
    }
    default: break;
    }
    QTreeView::keyPressEvent(event);
}

void TRVOutlineView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Return (the item delegate has committed the value already) moves on to no other row; the
    // outline keeps the focus, whatever had it.
    QTreeView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        setFocus(Qt::OtherFocusReason);
}

void TRVOutlineView::registerForDraggedTypes(const QStringList& types)
{
    m_draggedTypes = types;
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

std::unique_ptr<QDrag> TRVOutlineView::dragOfSelectedItems()
{
    auto* outlineModel = qobject_cast<TRVOutlineModel*>(model());
    if (!outlineModel)
        return nullptr;
    QList<TRVOutlineDataSource::Item> items;
    for (const QModelIndex& index : allSelectedItems())
        items.append(TRVOutlineModel::itemForIndex(index));
    if (items.isEmpty())
        return nullptr;
    auto pasteboard = std::make_unique<TRVOutlineDragData>(this);
    if (!outlineModel->dataSource()->outlineViewWriteItemsToPasteboard(items, pasteboard.get()))
        return nullptr;
    auto drag = std::make_unique<QDrag>(this);
    drag->setMimeData(pasteboard.release());
    return drag;
}

TRVOutlineView* TRVOutlineView::draggingSource(const QMimeData* pasteboard)
{
    const auto* dragData = qobject_cast<const TRVOutlineDragData*>(pasteboard);
    return dragData ? dragData->draggingSource() : nullptr;
}

void TRVOutlineView::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions)
    // The data source moves the entries itself when they drop; unlike the standard drag, no rows
    // are removed here afterwards.
    if (std::unique_ptr<QDrag> drag = dragOfSelectedItems())
        drag.release()->exec(Qt::MoveAction, Qt::MoveAction);
}

void TRVOutlineView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* pasteboard = event->mimeData();
    const bool carriesType = pasteboard
        && std::any_of(m_draggedTypes.cbegin(), m_draggedTypes.cend(),
                       [pasteboard](const QString& type) { return pasteboard->hasFormat(type); });
    if (!carriesType) {
        event->ignore();
        return;
    }
    // Whether the rows may drop is asked as the drag moves: entering over a row that takes no
    // drop must not turn the whole drag away.
    QTreeView::dragEnterEvent(event);
    if (!event->isAccepted()) {
        setState(DraggingState);
        event->acceptProposedAction();
    }
}

void TRVOutlineView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTreeView::dragLeaveEvent(event);
    if (delegateImplements(DraggingExited))
        m_delegate->outlineViewDraggingExited(this, event);
}

void TRVOutlineView::dropEvent(QDropEvent* event)
{
    QTreeView::dropEvent(event);
    if (delegateImplements(ConcludeDragOperation))
        m_delegate->outlineViewConcludeDragOperation(this, event);
}

void TRVOutlineView::outlineViewDidReceiveDelete(TRVOutlineView*, QKeyEvent*)
{
}
