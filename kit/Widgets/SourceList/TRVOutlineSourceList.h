#pragma once

#include "SourceList/TRVOutlineSourceListDataSource.h"
#include "SourceList/TRVOutlineSourceListDelegate.h"

#include "Outline/TRVOutlineDataSource.h"

#include "NotificationCenter/NotificationCenter.h"

#include <QPointer>
#include <QSizeF>
#include <QTreeView>

#include <optional>
#include <vector>

class Cell;
class TRVOutlineSourceListModel;
class WindowState;

// Posted on the default notification centre with the list as object. The expansion notifications
// carry the item under "NSObject"; the delete-key notification the selected rows (a TRVIndexSet)
// under "rows".
inline const QString TRVOutlineSourceListSelectionIsChangingNotification =
    QStringLiteral("TRVOutlineSourceListSelectionIsChanging");
inline const QString TRVOutlineSourceListSelectionDidChangeNotification =
    QStringLiteral("TRVOutlineSourceListSelectionDidChange");
inline const QString TRVOutlineSourceListItemWillExpandNotification = QStringLiteral("TRVOutlineSourceListItemWillExpand");
inline const QString TRVOutlineSourceListItemDidExpandNotification = QStringLiteral("TRVOutlineSourceListItemDidExpand");
inline const QString TRVOutlineSourceListItemWillCollapseNotification =
    QStringLiteral("TRVOutlineSourceListItemWillCollapse");
inline const QString TRVOutlineSourceListItemDidCollapseNotification =
    QStringLiteral("TRVOutlineSourceListItemDidCollapse");
inline const QString TRVOutlineSourceListDeleteKeyPressedOnRowsNotification =
    QStringLiteral("TRVOutlineSourceListDeleteKeyPressedOnRows");

// An outline styled as a sidebar source list. Top-level items are group headers: they are never
// selected, edited or reached with the arrow keys, and a group the delegate keeps always expanded
// opens at every reload and has no disclosure triangle. Other rows may show an icon left of their
// text and a pill-shaped badge with a number at their right end. Delete and Backspace announce the
// selected rows instead of editing; Select All passes over the list to the next receiver.
//
// The list answers its outline (the item model, the selection and expansion rules) from a client
// data source and delegate speaking the kit's protocols, and turns selection and expansion into
// notifications to which the client delegate is subscribed. A list built as loaded from an
// interface file does this for the objects connected there; a plain list is not its own data
// source or delegate, so it shows no rows and posts no selection or expansion notifications.
// Rows are counted over the visible items from the top, as the outline shows them.
class TRVOutlineSourceList : public QTreeView, private TRVOutlineDataSource
{
    Q_OBJECT

public:
    using Item = TRVOutlineSourceListDataSource::Item;
    enum class Origin { Plain, InterfaceFile };

    explicit TRVOutlineSourceList(QWidget* parent = nullptr);
    // With Origin::InterfaceFile: the connected delegate and data source become the client's, the
    // list becomes its own data source and delegate, and icons are 16 x 16.
    TRVOutlineSourceList(Origin origin, QObject* connectedDelegate, QObject* connectedDataSource,
                         QWidget* parent = nullptr);
    ~TRVOutlineSourceList() override;

    // The outline's own data source and delegate: the list itself when it stands in for clients.
    QObject* dataSource() const;
    QObject* delegate() const;
    // The client data source feeds the rows only when it derives from TRVOutlineSourceListDataSource;
    // setting one reloads. Neither client is owned; a destroyed client reads as none.
    void setDataSource(QObject* dataSource);
    // Moves the subscriptions to the list's notifications to the new client delegate.
    void setDelegate(QObject* delegate);

    QSizeF iconSize() const { return m_iconSize; }
    // A size taller than the row height is scaled down to it, keeping its proportions.
    void setIconSize(const QSizeF& size);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    double indentationPerLevel() const { return indentation(); }
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }
    WindowState* windowState() const { return m_windowState; }

    // Asks the data source anew, keeps what can be kept of expansion and selection, opens the
    // always-expanded groups and moves a selection off the group rows.
    void reloadData();

    qsizetype numberOfGroups();
    bool isGroupItem(Item item) const;
    bool isGroupAlwaysExpanded(Item item);
    bool itemHasBadge(Item item);
    qint64 badgeValueForItem(Item item);

    int numberOfRows() const;
    Item itemAtRow(int row) const;
    int rowForItem(Item item) const;
    int levelForRow(int row) const;
    bool isItemExpanded(Item item) const;
    // Open or close an item, announced by the expansion notifications; the delegate is not asked.
    // Selected rows inside a closed item are deselected.
    void expandItem(Item item, bool expandChildren = false);
    void collapseItem(Item item);

    TRVIndexSet selectedRowIndexes() const;
    // An empty set is ignored when the list does not allow an empty selection; group rows are
    // dropped from any other.
    void selectRowIndexesByExtendingSelection(const TRVIndexSet& rows, bool extend);

    // In viewport coordinates. The row's rectangle spans the viewport.
    QRectF rectOfRow(int row) const;
    // The disclosure triangle's frame; empty for an always-expanded group.
    QRectF frameOfOutlineCellAtRow(int row) const;
    // Where the row's text goes: beside the level's indentation and the icon, clear of the badge.
    QRectF frameOfCellAtColumnRow(int column, int row) const;
    // 14 high, and the width of the number in bold 11 plus 10, at least 22; empty without badge.
    QSizeF sizeOfBadgeAtRow(int row) const;
    void drawBadgeForRowInRect(QPainter& painter, int row, const QRectF& badgeRect) const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public Q_SLOTS:
    // Refused: Select All never selects the rows of a source list.
    void selectAll() override;

private:
    friend class TRVOutlineSourceListModel;
    friend class TRVOutlineSourceListSelectionModel;
    friend class TRVOutlineSourceListCellDelegate;

    qsizetype outlineViewNumberOfChildrenOfItem(TRVOutlineDataSource::Item item) const override;
    TRVOutlineDataSource::Item outlineViewChildOfItem(qsizetype index, TRVOutlineDataSource::Item item) const override;
    bool outlineViewIsItemExpandable(TRVOutlineDataSource::Item item) const override;
    TRVOutlineDataSource::Item outlineViewParentOfItem(TRVOutlineDataSource::Item item) const override;
    QVariant outlineViewObjectValueForItem(TRVOutlineDataSource::Item item) const override;

    void setUp();
    TRVOutlineSourceListDataSource* conformingDataSource() const;
    TRVOutlineSourceListDelegate* delegateImplementing(TRVOutlineSourceListDelegate::Operation operation) const;
    TRVOutlineSourceListDataSource* dataSourceImplementing(TRVOutlineSourceListDataSource::Operation operation) const;
    void registerDelegateToReceiveNotification(const QString& name, TRVOutlineSourceListDelegate::Operation operation,
                                               void (TRVOutlineSourceListDelegate::*handler)(const Notification&));
    void post(const QString& name, const QVariantMap& userInfo = {});

    QList<QModelIndex> visibleIndexes() const;
    QModelIndex indexAtRow(int row) const;
    int rowOfIndex(const QModelIndex& index) const;
    bool isGroupRow(int row) const;
    bool isAlwaysExpandedGroupRow(int row) const;
    QFont fontForRow(int row) const;
    QFont badgeFont() const;
    QString badgeText(int row) const;
    QColor textColorForRow(int row) const;
    void drawIconForRow(QPainter& painter, int row) const;

    // Rules of the outline's own delegate, applied when the list is its own delegate.
    bool shouldExpandItem(Item item);
    bool shouldCollapseItem(Item item);
    bool shouldSelectItem(Item item);
    bool shouldEditItem(Item item);
    double heightOfRowByItem(Item item);
    std::shared_ptr<Cell> dataCellForItem(Item item);
    // The selection to apply for a proposed one, or nothing to keep the current selection.
    std::optional<TRVIndexSet> acceptedSelection(TRVIndexSet proposedRows, const TRVIndexSet& namedRows,
                                                 bool addsRows);
    void applySelection(const TRVIndexSet& rows);
    // The user's gestures: asked of the delegate before they happen.
    void toggleItemByUser(Item item);
    void stepSelection(int step);

    QPointer<QObject> m_dataSource;
    QPointer<QObject> m_delegate;
    std::vector<NotificationObserver> m_delegateObservers;
    TRVOutlineSourceListModel* m_model = nullptr;
    WindowState* m_windowState = nullptr;
    QSizeF m_iconSize {0, 0};
    double m_rowHeight = 20;
    bool m_allowsEmptySelection = true;
    bool m_isOwnDataSource = false;
    bool m_isOwnDelegate = false;
    bool m_isSelectingProgrammatically = false;
    std::shared_ptr<Cell> m_trackedCell;
    bool m_isTrackingMouse = false;
    bool m_selectionChangedWhileTracking = false;
};
