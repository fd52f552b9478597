/*
 * Turns a tree view into a source list: top-level items are group headings, and the items below
 * them are selectable rows with an optional icon and badge. The list is the data source of its own
 * model and forwards each question to the client's data source, while a client delegate rules on
 * selecting, expanding and editing. Optional client operations are looked up before use, with a
 * default when missing. Selection changes run through the custom selection model into
 * acceptedSelection() before they take effect. Rows are numbered over the visible items, so a row
 * number goes stale once something expands, collapses or reloads.
 */
#include "SourceList/TRVOutlineSourceList.h"

#include "Outline/TRVOutlineModel.h"

#include "Controls/Cell.h"
#include "Controls/WindowState.h"
#include "Drawing/SystemColor.h"
#include "KeyedArchiver/PlatformColor.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <limits>

namespace {

constexpr double badgeHeight = 14;
constexpr double badgeMinimumWidth = 22;
// Half of badgeHeight, so the ends of the badge are half circles.
constexpr double badgeCornerRadius = 7;
// A group that stays expanded has no disclosure triangle, so its text moves into the space the
// triangle would take.
constexpr double alwaysExpandedGroupTextX = 7;
constexpr int levelIndentation = 16;
// The userInfo key under which the expand and collapse notifications carry their item.
const QString expandedItemKey = QStringLiteral("NSObject");
const QString rowsKey = QStringLiteral("rows");

QString describeObject(const QObject* object)
{
    return QStringLiteral("<%1: 0x%2>")
        .arg(QLatin1String(object->metaObject()->className()))
        .arg(quintptr(object), 0, 16);
}

} // namespace

// The outline's item model: the rows from the list's data source, and drag and drop handed to the
// data source's drag operations.
class TRVOutlineSourceListModel : public TRVOutlineModel
{
public:
    TRVOutlineSourceListModel(TRVOutlineSourceList* list, TRVOutlineDataSource* dataSource)
        : TRVOutlineModel(dataSource, list)
        , m_list(list)
    {
    }

    // Qt asks these flags before it selects, edits, drags or drops, so the list's rules are
    // applied here first. An invalid index stands for the root, the target of a drop outside the
    // items; it can do nothing but take drops.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return dropFlag();
        const TRVOutlineSourceList::Item item = itemForIndex(index);
        // Group rows stay enabled, since a disabled row would be drawn dimmed, but they can't be
        // selected, edited or dragged. They still take drops.
        if (m_list->isGroupItem(item))
            return Qt::ItemIsEnabled | dropFlag();
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | dropFlag();
        if (m_list->shouldEditItem(item))
            flags |= Qt::ItemIsEditable;
        if (m_list->dataSourceImplementing(TRVOutlineSourceListDataSource::WriteItemsToPasteboard))
            flags |= Qt::ItemIsDragEnabled;
        return flags;
    }

    // Edits go to the data source when it takes them, and are dropped otherwise.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        auto* dataSource = m_list->dataSourceImplementing(TRVOutlineSourceListDataSource::SetObjectValueForItem);
        if (!dataSource)
            return false;
        dataSource->sourceListSetObjectValueForItem(m_list, value, itemForIndex(index));
        // Makes the view read the value again from the data source, which may have stored
        // something other than what was typed.
        Q_EMIT dataChanged(index, index);
        return true;
    }

    // No formats are named because canDropMimeData() and dropMimeData() below hand the whole data
    // to the data source, which judges the formats itself.
    QStringList mimeTypes() const override { return {}; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction; }
    Qt::DropActions supportedDragActions() const override { return supportedDropActions(); }

    // A null result makes Qt give up the drag before it starts. That happens when the data source
    // can't write items or refuses these ones; the half-filled pasteboard is then freed by its
    // unique_ptr, while on success the caller takes ownership.
    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        auto* dataSource = m_list->dataSourceImplementing(TRVOutlineSourceListDataSource::WriteItemsToPasteboard);
        if (!dataSource)
            return nullptr;
        QList<TRVOutlineSourceList::Item> items;
        for (const QModelIndex& index : indexes)
            items.append(itemForIndex(index));
        auto pasteboard = std::make_unique<QMimeData>();
        if (!dataSource->sourceListWriteItemsToPasteboard(m_list, items, pasteboard.get()))
            return nullptr;
        return pasteboard.release();
    }

    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override
    {
        Q_UNUSED(column)
        auto* dataSource = m_list->dataSourceImplementing(TRVOutlineSourceListDataSource::ValidateDrop);
        if (!dataSource)
            return false;
        // Qt passes row -1 for a drop onto the parent item itself and a child position for a drop
        // between rows; the number goes on to the data source unchanged. Of the answer, only
        // whether it is IgnoreAction counts here.
        return dataSource->sourceListValidateDropProposedItemProposedChildIndex(m_list, {data, action},
                                                                               itemForIndex(parent), row)
            != Qt::IgnoreAction;
    }

    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override
    {
        Q_UNUSED(column)
        auto* dataSource = m_list->dataSourceImplementing(TRVOutlineSourceListDataSource::AcceptDrop);
        if (!dataSource)
            return false;
        return dataSource->sourceListAcceptDropItemChildIndex(m_list, {data, action}, itemForIndex(parent), row);
    }

private:
    Qt::ItemFlags dropFlag() const
    {
        return m_list->dataSourceImplementing(TRVOutlineSourceListDataSource::ValidateDrop) ? Qt::ItemIsDropEnabled
                                                                                           : Qt::NoItemFlags;
    }

    TRVOutlineSourceList* m_list;
};

// Every change of the selection, by the user or in code, passes the list's rules: group rows are
// never selected, and the user's changes are put to the delegate first.
class TRVOutlineSourceListSelectionModel : public QItemSelectionModel
{
public:
    TRVOutlineSourceListSelectionModel(TRVOutlineSourceList* list, QAbstractItemModel* model)
        : QItemSelectionModel(model, list)
        , m_list(list)
    {
    }

    using QItemSelectionModel::select;
    // Works out the whole selection the command would lead to, lets the list judge it, and then
    // hands the base class a single replacement. Judging the end result rather than the single
    // steps lets the delegate see the selection as it would be.
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (command == NoUpdate)
            return;
        // The rows this command speaks of. A set is used because a selection may list a row once
        // for each column. Items inside a collapsed parent have no row number and are left out.
        TRVIndexSet named;
        for (const QModelIndex& index : selection.indexes()) {
            const int row = m_list->rowOfIndex(index);
            if (row >= 0)
                named.insert(row);
        }
        TRVIndexSet rows;
        if (!command.testFlag(Clear)) {
            // Only visible rows come back from this call, so a selected item hidden in a collapsed
            // parent drops out with the next accepted change.
            rows = m_list->selectedRowIndexes();
            // A drag replaces what the same drag selected before.
            if (command.testFlag(Current)) {
                // When a drag has covered rows 2 to 4 and shrinks to 2 to 3, rows 2, 3 and 4 are
                // taken out here and 2 and 3 are put back below, which releases row 4. Rows
                // selected before the drag stay.
                for (qsizetype row : m_currentRows)
                    rows.erase(row);
            }
        }
        // Toggle is tested ahead of the others, as it decides by the row's present state: with
        // rows 1 and 3 selected, toggling 3 leaves row 1, and toggling 4 gives 1, 3 and 4.
        for (qsizetype row : named) {
            if (command.testFlag(Toggle) && rows.contains(row))
                rows.erase(row);
            else if (command.testFlag(Toggle))
                rows.insert(row);
            else if (command.testFlag(Deselect))
                rows.erase(row);
            else if (command.testFlag(Select))
                rows.insert(row);
        }
        // A command without Current ends the drag, so the next one starts with nothing to take
        // back.
        m_currentRows = command.testFlag(Current) ? named : TRVIndexSet();
        const bool addsRows = command.testFlag(Select) || command.testFlag(Toggle);
        // No value means the change is refused and the selection stays; an empty set is an
        // accepted answer that clears it.
        const std::optional<TRVIndexSet> accepted = m_list->acceptedSelection(rows, named, addsRows);
        if (!accepted)
            return;
        QItemSelection result;
        for (qsizetype row : *accepted) {
            const QModelIndex index = m_list->indexAtRow(int(row));
            result.select(index, index);
        }
        // Calls the base class by name. Going through the override again would put the same rows
        // to the delegate a second time.
        QItemSelectionModel::select(result, ClearAndSelect | Rows);
    }

private:
    TRVOutlineSourceList* m_list;
    TRVIndexSet m_currentRows;
};

// Draws a row's text at the list's text frame and sizes rows by the list's row height.
class TRVOutlineSourceListCellDelegate : public QStyledItemDelegate
{
public:
    explicit TRVOutlineSourceListCellDelegate(TRVOutlineSourceList* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    // The style paints only the row's background here. The text is drawn separately, since its
    // frame leaves room for the icon and the badge, which the style knows nothing about.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        panel.text.clear();
        QStyle* style = m_list->style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, m_list);
        const int row = m_list->rowOfIndex(index);
        const QRectF textFrame = m_list->frameOfCellAtColumnRow(0, row);
        const TRVOutlineSourceList::Item item = TRVOutlineModel::itemForIndex(index);
        // A cell supplied by the delegate takes over the drawing of the text; without one the
        // plain text below is drawn.
        if (const std::shared_ptr<Cell> cell = m_list->dataCellForItem(item)) {
            cell->setTitle(index.data(Qt::DisplayRole).toString());
            // The cell being tracked keeps the highlight the mouse press gave it; otherwise a
            // repaint would set it back to the row's selected state. The test compares pointers,
            // so it holds only while the delegate hands out the same cell object for the item.
            if (cell != m_list->m_trackedCell)
                cell->setHighlighted(option.state.testFlag(QStyle::State_Selected));
            // Asked after the title and highlight are set and right before drawing, so the
            // delegate's changes to the cell win.
            if (auto* delegate = m_list->delegateImplementing(TRVOutlineSourceListDelegate::WillDisplayCellForItem))
                delegate->sourceListWillDisplayCellForItem(m_list, cell.get(), item);
            cell->drawWithFrame(*painter, textFrame, m_list);
            return;
        }
        const QFont font = m_list->fontForRow(row);
        painter->save();
        painter->setFont(font);
        painter->setPen(option.state.testFlag(QStyle::State_Selected) && !m_list->isGroupRow(row)
                            ? option.palette.color(QPalette::HighlightedText)
                            : m_list->textColorForRow(row));
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->drawText(textFrame, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(font).elidedText(text, Qt::ElideRight, textFrame.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The view lays rows out in whole pixels, so a height of 17.5 becomes 18. The width stays
        // as the base class works it out.
        size.setHeight(qRound(m_list->heightOfRowByItem(TRVOutlineModel::itemForIndex(index))));
        return size;
    }

    // The editor gets the left edge and width of the text, so it covers neither icon nor badge,
    // but the full height of the row, because the text frame is only as high as the font.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Q_UNUSED(option)
        const int row = m_list->rowOfIndex(index);
        QRectF frame = m_list->frameOfCellAtColumnRow(0, row);
        const QRectF rowRect = m_list->rectOfRow(row);
        frame.setTop(rowRect.top());
        frame.setBottom(rowRect.bottom());
        editor->setGeometry(frame.toAlignedRect());
    }

private:
    TRVOutlineSourceList* m_list;
};

TRVOutlineSourceList::TRVOutlineSourceList(QWidget* parent)
    : QTreeView(parent)
{
    setUp();
}

// An origin other than InterfaceFile leaves the list as setUp() made it and ignores the connected
// objects.
TRVOutlineSourceList::TRVOutlineSourceList(Origin origin, QObject* connectedDelegate, QObject* connectedDataSource,
                                           QWidget* parent)
    : QTreeView(parent)
{
    setUp();
    if (origin != Origin::InterfaceFile)
        return;
    setDelegate(connectedDelegate);
    // Both flags must be up before setDataSource(), which reloads at once: with m_isOwnDataSource
    // down the model would be told that there are no rows. The delegate is set first too, because
    // reloading asks it which groups stay expanded.
    m_isOwnDelegate = true;
    m_isOwnDataSource = true;
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDataSource(connectedDataSource);
    m_iconSize = QSizeF(16, 16);
}

// With the flags down, the model is told of no rows, and the questions guarded by m_isOwnDelegate
// get their default answers without reaching the delegate during teardown.
TRVOutlineSourceList::~TRVOutlineSourceList()
{
    m_isOwnDataSource = false;
    m_isOwnDelegate = false;
    m_delegateObservers.clear();
}

void TRVOutlineSourceList::setUp()
{
    // The list is both the data source and the owner of its model. The model's questions come back
    // through the outlineView methods below.
    m_model = new TRVOutlineSourceListModel(this, this);
    setModel(m_model);
    // setModel() installs a plain selection model, so the list's own has to come after it. Qt
    // leaves the replaced one to the caller, and it is deleted only once the view has let go of
    // it.
    QItemSelectionModel* platformSelection = selectionModel();
    setSelectionModel(new TRVOutlineSourceListSelectionModel(this, m_model));
    delete platformSelection;
    setItemDelegate(new TRVOutlineSourceListCellDelegate(this));
    m_windowState = new WindowState(this);
    // Badge colors depend on whether the main window is visible, so a change of window state needs
    // a repaint.
    connect(m_windowState, &WindowState::windowStateChanged, viewport(), qOverload<>(&QWidget::update));
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setIndentation(levelIndentation);
    setRootIsDecorated(true);
    // Qt's own double-click would expand the item directly, past toggleItemByUser(), the
    // delegate's veto and the expand notifications.
    setExpandsOnDoubleClick(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setFrameShape(QFrame::NoFrame);
}

// Answers with the list itself while it acts as its own data source. The client's object is kept
// in m_dataSource and is not returned here.
QObject* TRVOutlineSourceList::dataSource() const
{
    return m_isOwnDataSource ? const_cast<TRVOutlineSourceList*>(this) : nullptr;
}

QObject* TRVOutlineSourceList::delegate() const
{
    return m_isOwnDelegate ? const_cast<TRVOutlineSourceList*>(this) : nullptr;
}

void TRVOutlineSourceList::setDataSource(QObject* dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

// Connects the delegate to the notifications it declares a handler for. The declaration is read
// once, at this point, so an operation declared later is not picked up until the delegate is set
// again.
void TRVOutlineSourceList::setDelegate(QObject* delegate)
{
    m_delegateObservers.clear();
    m_delegate = delegate;
    using Delegate = TRVOutlineSourceListDelegate;
    registerDelegateToReceiveNotification(TRVOutlineSourceListSelectionIsChangingNotification,
                                          Delegate::SelectionIsChanging, &Delegate::sourceListSelectionIsChanging);
    registerDelegateToReceiveNotification(TRVOutlineSourceListSelectionDidChangeNotification,
                                          Delegate::SelectionDidChange, &Delegate::sourceListSelectionDidChange);
    registerDelegateToReceiveNotification(TRVOutlineSourceListItemWillExpandNotification, Delegate::ItemWillExpand,
                                          &Delegate::sourceListItemWillExpand);
    registerDelegateToReceiveNotification(TRVOutlineSourceListItemDidExpandNotification, Delegate::ItemDidExpand,
                                          &Delegate::sourceListItemDidExpand);
    registerDelegateToReceiveNotification(TRVOutlineSourceListItemWillCollapseNotification, Delegate::ItemWillCollapse,
                                          &Delegate::sourceListItemWillCollapse);
    registerDelegateToReceiveNotification(TRVOutlineSourceListItemDidCollapseNotification, Delegate::ItemDidCollapse,
                                          &Delegate::sourceListItemDidCollapse);
    registerDelegateToReceiveNotification(TRVOutlineSourceListDeleteKeyPressedOnRowsNotification,
                                          Delegate::DeleteKeyPressedOnRows, &Delegate::sourceListDeleteKeyPressedOnRows);
}

void TRVOutlineSourceList::registerDelegateToReceiveNotification(
    const QString& name, TRVOutlineSourceListDelegate::Operation operation,
    void (TRVOutlineSourceListDelegate::*handler)(const Notification&))
{
    if (!delegateImplementing(operation))
        return;
    // The observer holds a weak pointer: once the delegate is destroyed, the cast of the null
    // pointer gives null and the notification passes without a call.
    QPointer<QObject> delegate = m_delegate;
    m_delegateObservers.push_back(NotificationCenter::defaultCenter().addObserver(
        name, this, [delegate, handler](const Notification& notification) {
            if (auto* client = dynamic_cast<TRVOutlineSourceListDelegate*>(delegate.data()))
                (client->*handler)(notification);
        }));
}

// The delegate's handlers are reached by way of the notification center, not called directly from
// the code that causes the change.
void TRVOutlineSourceList::post(const QString& name, const QVariantMap& userInfo)
{
    NotificationCenter::defaultCenter().postNotification(name, this, userInfo);
}

TRVOutlineSourceListDataSource* TRVOutlineSourceList::conformingDataSource() const
{
    return dynamic_cast<TRVOutlineSourceListDataSource*>(m_dataSource.data());
}

// Gives the data source only if it both has the interface and declares the operation. Callers
// therefore treat null as "use the default", and must not call an optional operation on
// conformingDataSource() directly.
TRVOutlineSourceListDataSource*
TRVOutlineSourceList::dataSourceImplementing(TRVOutlineSourceListDataSource::Operation operation) const
{
    TRVOutlineSourceListDataSource* dataSource = conformingDataSource();
    return dataSource && dataSource->implementedDataSourceOperations().testFlag(operation) ? dataSource : nullptr;
}

TRVOutlineSourceListDelegate*
TRVOutlineSourceList::delegateImplementing(TRVOutlineSourceListDelegate::Operation operation) const
{
    auto* delegate = dynamic_cast<TRVOutlineSourceListDelegate*>(m_delegate.data());
    return delegate && delegate->implementedDelegateOperations().testFlag(operation) ? delegate : nullptr;
}

qsizetype TRVOutlineSourceList::outlineViewNumberOfChildrenOfItem(TRVOutlineDataSource::Item item) const
{
    // No data source is a normal state and gives an empty list silently; one without the interface
    // is reported in the log below, with its class and address.
    if (!m_isOwnDataSource || !m_dataSource)
        return 0;
    TRVOutlineSourceListDataSource* dataSource = conformingDataSource();
    if (!dataSource) {
        qWarning().noquote() << QStringLiteral(
                                    "TRVOutlineSourceList: Datasource %1 is not conform to protocol "
                                    "<TRVOutlineSourceListDataSource>")
                                    .arg(describeObject(m_dataSource));
        return 0;
    }
    return dataSource->sourceListNumberOfChildrenOfItem(const_cast<TRVOutlineSourceList*>(this), item);
}

TRVOutlineDataSource::Item TRVOutlineSourceList::outlineViewChildOfItem(qsizetype index,
                                                                        TRVOutlineDataSource::Item item) const
{
    TRVOutlineSourceListDataSource* dataSource = conformingDataSource();
    return dataSource ? dataSource->sourceListChildOfItem(const_cast<TRVOutlineSourceList*>(this), index, item)
                      : nullptr;
}

bool TRVOutlineSourceList::outlineViewIsItemExpandable(TRVOutlineDataSource::Item item) const
{
    TRVOutlineSourceListDataSource* dataSource = conformingDataSource();
    return dataSource && dataSource->sourceListIsItemExpandable(const_cast<TRVOutlineSourceList*>(this), item);
}

// The model learns each item's parent as it asks for children.
TRVOutlineDataSource::Item TRVOutlineSourceList::outlineViewParentOfItem(TRVOutlineDataSource::Item item) const
{
    Q_UNUSED(item)
    return nullptr;
}

QVariant TRVOutlineSourceList::outlineViewObjectValueForItem(TRVOutlineDataSource::Item item) const
{
    TRVOutlineSourceListDataSource* dataSource = conformingDataSource();
    return dataSource ? dataSource->sourceListObjectValueForItem(const_cast<TRVOutlineSourceList*>(this), item)
                      : QVariant();
}

// An icon higher than the row is scaled down with its proportions kept: 32 by 32 at a row height
// of 16 becomes 32 * 16 / 32 = 16 by 16. The test for a positive height keeps the division from
// meeting zero. The height used is the list's own, not one the delegate gives for a single row.
void TRVOutlineSourceList::setIconSize(const QSizeF& size)
{
    m_iconSize = size;
    if (m_rowHeight < size.height() && size.height() > 0)
        m_iconSize = QSizeF(size.width() * m_rowHeight / size.height(), m_rowHeight);
    viewport()->update();
}

void TRVOutlineSourceList::setRowHeight(double height)
{
    m_rowHeight = height;
    // Rows are laid out anew later, when the item delegate's sizeHint() reads the new height.
    scheduleDelayedItemsLayout();
}

// Reads everything again from the data source, then restores what the list promises: groups that
// stay expanded are open, and the selection does not begin on a group row. The groups are expanded
// first, because the row numbers used for the selection depend on what is open.
void TRVOutlineSourceList::reloadData()
{
    // Selection changes caused by the model's reset are not the user's, so the delegate is not
    // asked about them.
    m_isSelectingProgrammatically = true;
    m_model->reloadData(this);
    m_isSelectingProgrammatically = false;
    // Top-level rows are the group headings; their text may run across all columns.
    for (int row = 0; row < m_model->rowCount(); ++row)
        setFirstColumnSpanned(row, {}, true);

    if (conformingDataSource() && delegateImplementing(TRVOutlineSourceListDelegate::IsGroupAlwaysExpanded)) {
        const qsizetype groups = numberOfGroups();
        for (qsizetype index = 0; index < groups; ++index) {
            const Item group = conformingDataSource()->sourceListChildOfItem(this, index, nullptr);
            if (isGroupAlwaysExpanded(group))
                expandItem(group, false);
        }
    }

    const TRVIndexSet selected = selectedRowIndexes();
    if (!selected.empty()) {
        // The walk goes up to the nearest row that is no group. With groups at rows 0, 3 and 4 and
        // row 4 selected, row 3 is passed over and row 2 is selected. Row 0 is a group in any list
        // that has rows, so reaching it means there is no candidate and the selection is cleared.
        const int first = int(*selected.begin());
        if (isGroupRow(first)) {
            int row = first - 1;
            while (row >= 1 && isGroupRow(row))
                --row;
            if (row >= 1)
                applySelection({row});
            else
                applySelection({});
        }
    } else if (!m_allowsEmptySelection) {
        // Takes the first visible row that is no group. With every group collapsed there is none,
        // and nothing is selected.
        for (int row = 0; row < numberOfRows(); ++row) {
            if (!isGroupRow(row)) {
                applySelection({row});
                break;
            }
        }
    }
}

// A null item stands for the root, whose children are the groups.
qsizetype TRVOutlineSourceList::numberOfGroups()
{
    TRVOutlineSourceListDataSource* dataSource = conformingDataSource();
    return dataSource ? dataSource->sourceListNumberOfChildrenOfItem(this, nullptr) : 0;
}

// An item is a group when it sits at the top level of the model. An item the model does not know
// is no group.
bool TRVOutlineSourceList::isGroupItem(Item item) const
{
    const QModelIndex index = m_model->indexForItem(item);
    return index.isValid() && !index.parent().isValid();
}

bool TRVOutlineSourceList::isGroupAlwaysExpanded(Item item)
{
    auto* delegate = delegateImplementing(TRVOutlineSourceListDelegate::IsGroupAlwaysExpanded);
    return delegate && isGroupItem(item) && delegate->sourceListIsGroupAlwaysExpanded(this, item);
}

bool TRVOutlineSourceList::itemHasBadge(Item item)
{
    auto* dataSource = dataSourceImplementing(TRVOutlineSourceListDataSource::ItemHasBadge);
    return dataSource && dataSource->sourceListItemHasBadge(this, item);
}

// The largest qint64 marks "no badge"; sizeOfBadgeAtRow() asks itemHasBadge() first, so an item
// without a badge gets no room for this number.
qint64 TRVOutlineSourceList::badgeValueForItem(Item item)
{
    auto* dataSource = dataSourceImplementing(TRVOutlineSourceListDataSource::BadgeValueForItem);
    if (!itemHasBadge(item) || !dataSource)
        return std::numeric_limits<qint64>::max();
    return dataSource->sourceListBadgeValueForItem(this, item);
}

// Defines the row numbers used throughout: a walk from the top that goes into expanded items only.
// With group A open over two children and group B closed, A is 0, the children are 1 and 2, and B
// is 3. The list is built anew at each call, so each lookup by row walks all visible items.
QList<QModelIndex> TRVOutlineSourceList::visibleIndexes() const
{
    QList<QModelIndex> indexes;
    // A lambda can't name itself, so it receives itself as its first argument to call itself for
    // the children.
    const auto collect = [&](const auto& self, const QModelIndex& parent) -> void {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            indexes.append(index);
            if (isExpanded(index))
                self(self, index);
        }
    };
    collect(collect, {});
    return indexes;
}

QModelIndex TRVOutlineSourceList::indexAtRow(int row) const
{
    const QList<QModelIndex> indexes = visibleIndexes();
    return row >= 0 && row < indexes.size() ? indexes.at(row) : QModelIndex();
}

int TRVOutlineSourceList::rowOfIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    // The walk lists first-column indexes, so another column is mapped to the first before the
    // search. A hidden item is not found and gives -1.
    return int(visibleIndexes().indexOf(index.siblingAtColumn(0)));
}

int TRVOutlineSourceList::numberOfRows() const
{
    return int(visibleIndexes().size());
}

TRVOutlineSourceList::Item TRVOutlineSourceList::itemAtRow(int row) const
{
    return TRVOutlineModel::itemForIndex(indexAtRow(row));
}

int TRVOutlineSourceList::rowForItem(Item item) const
{
    return rowOfIndex(m_model->indexForItem(item));
}

// Counts the steps up to the root, starting at -1: a group gives 0, its child 1, and a row outside
// the list stays at -1. isGroupRow() is therefore false for a bad row number.
int TRVOutlineSourceList::levelForRow(int row) const
{
    int level = -1;
    for (QModelIndex index = indexAtRow(row); index.isValid(); index = index.parent())
        ++level;
    return level;
}

bool TRVOutlineSourceList::isItemExpanded(Item item) const
{
    return isExpanded(m_model->indexForItem(item));
}

bool TRVOutlineSourceList::isGroupRow(int row) const
{
    return levelForRow(row) == 0;
}

bool TRVOutlineSourceList::isAlwaysExpandedGroupRow(int row) const
{
    // The delegate's interface takes a list that can be changed, hence the cast here and in the
    // other const methods that ask the client.
    return isGroupRow(row) && const_cast<TRVOutlineSourceList*>(this)->isGroupAlwaysExpanded(itemAtRow(row));
}

// Expands without asking shouldExpandItem(); that question belongs to toggleItemByUser(). An item
// already open is skipped without notifications unless its children are to be opened too. One pair
// of notifications is posted, for the item itself, even when descendants open along with it.
void TRVOutlineSourceList::expandItem(Item item, bool expandChildren)
{
    const QModelIndex index = m_model->indexForItem(item);
    if (!index.isValid() || !m_model->hasChildren(index) || (isExpanded(index) && !expandChildren))
        return;
    const QVariantMap userInfo {{expandedItemKey, QVariant::fromValue(item)}};
    if (m_isOwnDelegate)
        post(TRVOutlineSourceListItemWillExpandNotification, userInfo);
    if (expandChildren)
        expandRecursively(index);
    else
        expand(index);
    if (m_isOwnDelegate)
        post(TRVOutlineSourceListItemDidExpandNotification, userInfo);
}

void TRVOutlineSourceList::collapseItem(Item item)
{
    const QModelIndex index = m_model->indexForItem(item);
    if (!index.isValid() || !isExpanded(index))
        return;
    const QVariantMap userInfo {{expandedItemKey, QVariant::fromValue(item)}};
    if (m_isOwnDelegate)
        post(TRVOutlineSourceListItemWillCollapseNotification, userInfo);
    collapse(index);
    // Selected rows inside the collapsed item are now hidden, and a hidden row must not stay
    // selected. If three rows are selected and two of them have just vanished, one visible row
    // stands against three in the selection model, and the visible one is applied as the new
    // selection.
    const TRVIndexSet stillShown = selectedRowIndexes();
    if (qsizetype(stillShown.size()) != selectionModel()->selectedRows().size())
        applySelection(stillShown);
    if (m_isOwnDelegate)
        post(TRVOutlineSourceListItemDidCollapseNotification, userInfo);
}

bool TRVOutlineSourceList::shouldExpandItem(Item item)
{
    if (!m_isOwnDelegate)
        return true;
    auto* delegate = delegateImplementing(TRVOutlineSourceListDelegate::ShouldExpandItem);
    return !delegate || delegate->sourceListShouldExpandItem(this, item);
}

bool TRVOutlineSourceList::shouldCollapseItem(Item item)
{
    if (!m_isOwnDelegate)
        return true;
    // Comes before the delegate's answer, so a group that stays expanded can't be closed by the
    // user even if the delegate would allow it.
    if (isGroupAlwaysExpanded(item))
        return false;
    auto* delegate = delegateImplementing(TRVOutlineSourceListDelegate::ShouldCollapseItem);
    return !delegate || delegate->sourceListShouldCollapseItem(this, item);
}

// While the delegate flag is down this allows even a group; acceptedSelection() still strips group
// rows at its end, whatever was answered here.
bool TRVOutlineSourceList::shouldSelectItem(Item item)
{
    if (!m_isOwnDelegate)
        return true;
    if (isGroupItem(item))
        return false;
    auto* delegate = delegateImplementing(TRVOutlineSourceListDelegate::ShouldSelectItem);
    return !delegate || delegate->sourceListShouldSelectItem(this, item);
}

bool TRVOutlineSourceList::shouldEditItem(Item item)
{
    if (!m_isOwnDelegate)
        return true;
    if (isGroupItem(item))
        return false;
    auto* delegate = delegateImplementing(TRVOutlineSourceListDelegate::ShouldEditItem);
    return !delegate || delegate->sourceListShouldEditItem(this, item);
}

double TRVOutlineSourceList::heightOfRowByItem(Item item)
{
    auto* delegate = m_isOwnDelegate ? delegateImplementing(TRVOutlineSourceListDelegate::HeightOfRowByItem) : nullptr;
    return delegate ? delegate->sourceListHeightOfRowByItem(this, item) : m_rowHeight;
}

// A null result is normal and means the row is drawn as plain text and has no cell to track.
std::shared_ptr<Cell> TRVOutlineSourceList::dataCellForItem(Item item)
{
    auto* delegate = m_isOwnDelegate ? delegateImplementing(TRVOutlineSourceListDelegate::DataCellForItem) : nullptr;
    return delegate ? delegate->sourceListDataCellForItem(this, item) : nullptr;
}

// The path for the triangle and the keyboard: the delegate may refuse, and only then does the
// plain expand or collapse follow.
void TRVOutlineSourceList::toggleItemByUser(Item item)
{
    if (isItemExpanded(item)) {
        if (shouldCollapseItem(item))
            collapseItem(item);
    } else if (shouldExpandItem(item)) {
        expandItem(item);
    }
}

TRVIndexSet TRVOutlineSourceList::selectedRowIndexes() const
{
    TRVIndexSet rows;
    // The selection model can hold items that a collapsed parent hides. They have no row number
    // and are left out, which collapseItem() uses to notice them.
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        const int row = rowOfIndex(index);
        if (row >= 0)
            rows.insert(row);
    }
    return rows;
}

void TRVOutlineSourceList::selectRowIndexesByExtendingSelection(const TRVIndexSet& rows, bool extend)
{
    if (rows.empty() && !m_allowsEmptySelection)
        return;
    TRVIndexSet result = extend ? selectedRowIndexes() : TRVIndexSet();
    for (qsizetype row : rows) {
        if (!isGroupRow(int(row)))
            result.insert(row);
    }
    applySelection(result);
}

// Sets the selection for code rather than for the user: the flag makes acceptedSelection() skip
// the delegate and the rule against an empty selection, but group rows are still removed.
void TRVOutlineSourceList::applySelection(const TRVIndexSet& rows)
{
    QItemSelection selection;
    for (qsizetype row : rows) {
        const QModelIndex index = indexAtRow(int(row));
        selection.select(index, index);
    }
    m_isSelectingProgrammatically = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Keyboard movement starts from the current index, so it is put on the last selected row: 5
    // for rows 2 and 5. NoUpdate keeps this call from changing the selection just made.
    if (!rows.empty())
        selectionModel()->setCurrentIndex(indexAtRow(int(*rows.rbegin())), QItemSelectionModel::NoUpdate);
    m_isSelectingProgrammatically = false;
}

// Judges a complete proposed selection. The user's changes pass the delegate's veto on single
// rows, then its view of the whole set, then the rule on emptiness; changes made in code go
// straight to the last step.
std::optional<TRVIndexSet> TRVOutlineSourceList::acceptedSelection(TRVIndexSet proposedRows,
                                                                    const TRVIndexSet& namedRows, bool addsRows)
{
    if (!m_isSelectingProgrammatically && m_isOwnDelegate) {
        const TRVIndexSet current = selectedRowIndexes();
        // A click on a row that may not be selected leaves the selection alone.
        if (addsRows && !namedRows.empty()
            && std::none_of(namedRows.begin(), namedRows.end(),
                            [this](qsizetype row) { return shouldSelectItem(itemAtRow(int(row))); }))
            return std::nullopt;
        // With nothing selected, a proposal that begins on a group is dropped whole: rows 0, 1 and
        // 2 with a group at 0 become the empty selection, not 1 and 2.
        if (current.empty() && !proposedRows.empty() && isGroupRow(int(*proposedRows.begin()))) {
            proposedRows.clear();
        } else {
            // Rows already selected are not asked about again; only the newly added ones can be
            // vetoed. With row 1 selected and rows 1, 2 and 3 proposed, the delegate is asked
            // about 2 and 3.
            std::erase_if(proposedRows, [&](qsizetype row) {
                return !current.contains(row) && !shouldSelectItem(itemAtRow(int(row)));
            });
            if (auto* delegate = delegateImplementing(TRVOutlineSourceListDelegate::SelectionIndexesForProposedSelection))
                proposedRows = delegate->sourceListSelectionIndexesForProposedSelection(this, proposedRows);
        }
        // Tested after the delegate has spoken, since its answers may have emptied the set.
        if (proposedRows.empty() && !m_allowsEmptySelection)
            return std::nullopt;
    }
    // Runs for both the user and code, and after the delegate's own proposal, so that no group row
    // gets through by any of these ways.
    std::erase_if(proposedRows, [this](qsizetype row) { return isGroupRow(int(row)); });
    return proposedRows;
}

// While the left button is held, each change is announced as "is changing", and
// mouseReleaseEvent() posts the one "did change". Changes outside a mouse press are announced as
// done at once.
void TRVOutlineSourceList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (!m_isOwnDelegate)
        return;
    if (m_isTrackingMouse) {
        m_selectionChangedWhileTracking = true;
        post(TRVOutlineSourceListSelectionIsChangingNotification);
    } else {
        post(TRVOutlineSourceListSelectionDidChangeNotification);
    }
}

// Replaces the base class version, which would select rows, with nothing; keyPressEvent() passes
// the shortcut on as well.
void TRVOutlineSourceList::selectAll()
{
}

// The vertical place comes from the laid-out cell, the width from the viewport, so the indentation
// is included. The coordinates are the viewport's and move with scrolling.
QRectF TRVOutlineSourceList::rectOfRow(int row) const
{
    const QRect cell = visualRect(indexAtRow(row));
    return QRectF(0, cell.y(), viewport()->width(), cell.height());
}

// The area of the disclosure triangle: at level 1 with an indentation of 16 it runs from 16 to 32.
// An empty rectangle means no triangle, which drawBranches() reads as "don't draw" and
// mousePressEvent() as "nothing to hit".
QRectF TRVOutlineSourceList::frameOfOutlineCellAtRow(int row) const
{
    const QModelIndex index = indexAtRow(row);
    if (!index.isValid() || isAlwaysExpandedGroupRow(row))
        return {};
    const QRectF rowRect = rectOfRow(row);
    return QRectF(levelForRow(row) * indentation(), rowRect.y(), indentation(), rowRect.height());
}

QRectF TRVOutlineSourceList::frameOfCellAtColumnRow(int column, int row) const
{
    Q_UNUSED(column)
    const QModelIndex index = indexAtRow(row);
    if (!index.isValid())
        return {};
    const QRectF cellFrame = visualRect(index);
    const QRectF rowRect = rectOfRow(row);
    const double textHeight = std::ceil(QFontMetricsF(fontForRow(row)).height());
    // Group text runs to the right edge of the row; no room for an icon or badge is kept.
    if (isGroupRow(row)) {
        const double x = isAlwaysExpandedGroupRow(row) ? alwaysExpandedGroupTextX : cellFrame.x();
        return QRectF(x, cellFrame.y() + cellFrame.height() / 2 - textHeight / 2, rowRect.width() - x, textHeight);
    }
    auto* self = const_cast<TRVOutlineSourceList*>(this);
    // Text starts after the indentation, the triangle and the icon. With 16 per level, a level 1
    // row starts at 16 + 18 = 34, and an icon 16 wide moves it to 54. A badge 22 wide takes 27
    // from the right, so in a row 200 wide the text gets 200 - 27 - 54 = 119.
    double left = levelForRow(row) * indentationPerLevel() + 18;
    auto* iconSource = dataSourceImplementing(TRVOutlineSourceListDataSource::ItemHasIcon);
    if (iconSource && iconSource->sourceListItemHasIcon(self, itemAtRow(row)))
        left += m_iconSize.width() + 4;
    const QSizeF badgeSize = sizeOfBadgeAtRow(row);
    const double badgeSpace = badgeSize.isEmpty() ? 5 : badgeSize.width() + 5;
    return QRectF(left, rowRect.y() + rowRect.height() / 2 - textHeight / 2, rowRect.width() - badgeSpace - left,
                  textHeight);
}

QFont TRVOutlineSourceList::badgeFont() const
{
    QFont font = Cell::systemFontForControlSize(Cell::SmallControlSize);
    font.setBold(true);
    return font;
}

// Used both to measure the text frame and to draw the text, so the two agree on the height.
QFont TRVOutlineSourceList::fontForRow(int row) const
{
    if (!isGroupRow(row))
        return Cell::systemFontForControlSize(Cell::RegularControlSize);
    QFont font = Cell::systemFontForControlSize(Cell::SmallControlSize);
    font.setBold(true);
    font.setCapitalization(QFont::AllUppercase);
    return font;
}

QColor TRVOutlineSourceList::textColorForRow(int row) const
{
    return isGroupRow(row) ? SystemColor::disabledControlTextColor().color() : palette().color(QPalette::Text);
}

QString TRVOutlineSourceList::badgeText(int row) const
{
    return QString::number(const_cast<TRVOutlineSourceList*>(this)->badgeValueForItem(itemAtRow(row)));
}

// Leaves 5 on either side of the number, but no less than the minimum width: a number 9 wide gives
// 22 instead of 19, one 20 wide gives 30. A row without a badge gives an empty size, which callers
// test for.
QSizeF TRVOutlineSourceList::sizeOfBadgeAtRow(int row) const
{
    if (!const_cast<TRVOutlineSourceList*>(this)->itemHasBadge(itemAtRow(row)))
        return {};
    const double textWidth = QFontMetricsF(badgeFont()).horizontalAdvance(badgeText(row));
    return QSizeF(std::max(textWidth + 10, badgeMinimumWidth), badgeHeight);
}

void TRVOutlineSourceList::drawBadgeForRowInRect(QPainter& painter, int row, const QRectF& badgeRect) const
{
    auto* self = const_cast<TRVOutlineSourceList*>(this);
    // Three facts choose the colors: the main window's visibility, keyboard focus on this list,
    // and whether this very row is being edited. Editing counts like focus, because the editor
    // holds the focus then.
    const bool isMainWindowVisible = m_windowState->isApplicationMainWindowVisible();
    const bool isFirstResponder = window()->focusWidget() == this;
    const bool isEditing = state() == QAbstractItemView::EditingState && rowOfIndex(currentIndex()) == row;
    const Item item = itemAtRow(row);
    QColor pill;
    QColor text;
    // On a selected row the pill is white and only the number's color varies; the data source's
    // colors are not asked for.
    if (selectionModel()->isRowSelected(indexAtRow(row).row(), indexAtRow(row).parent())) {
        pill = Qt::white;
        if (isMainWindowVisible && (isFirstResponder || isEditing))
            text = SystemColor::keyboardFocusIndicatorColor().color();
        else if (isMainWindowVisible)
            text = PlatformColor::rgb(153 / 255.0, 169 / 255.0, 203 / 255.0).color();
        else
            text = PlatformColor::white(2 / 3.0).color();
    } else if (isMainWindowVisible) {
        // The data source's colors apply only to unselected rows while the main window is visible.
        // An invalid color, whether returned or because the operation is missing, selects the
        // default, for pill and number separately.
        auto* pillSource = dataSourceImplementing(TRVOutlineSourceListDataSource::BadgeBackgroundColorForItem);
        pill = pillSource ? pillSource->sourceListBadgeBackgroundColorForItem(self, item) : QColor();
        if (!pill.isValid())
            pill = PlatformColor::rgb(152 / 255.0, 168 / 255.0, 202 / 255.0).color();
        auto* textSource = dataSourceImplementing(TRVOutlineSourceListDataSource::BadgeTextColorForItem);
        text = textSource ? textSource->sourceListBadgeTextColorForItem(self, item) : QColor();
        if (!text.isValid())
            text = Qt::white;
    } else {
        pill = PlatformColor::white(180 / 255.0, 1, PlatformColor::ColorSpace::DeviceWhite).color();
        text = Qt::white;
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(badgeRect, badgeCornerRadius, badgeCornerRadius);
    painter.fillPath(path, pill);
    const QFont font = badgeFont();
    const QFontMetricsF metrics(font);
    const QString number = badgeText(row);
    const QSizeF textSize(metrics.horizontalAdvance(number), metrics.height());
    painter.setFont(font);
    painter.setPen(text);
    // The rectangle has exactly the size of the number and is centered on the pill, so aligning to
    // its top left corner centers the text.
    painter.drawText(QRectF(badgeRect.center().x() - textSize.width() / 2,
                            badgeRect.center().y() - textSize.height() / 2, textSize.width(), textSize.height()),
                     Qt::AlignLeft | Qt::AlignTop, number);
    painter.restore();
}

void TRVOutlineSourceList::drawIconForRow(QPainter& painter, int row) const
{
    auto* self = const_cast<TRVOutlineSourceList*>(this);
    const Item item = itemAtRow(row);
    auto* hasIconSource = dataSourceImplementing(TRVOutlineSourceListDataSource::ItemHasIcon);
    if (isGroupRow(row) || !hasIconSource || !hasIconSource->sourceListItemHasIcon(self, item))
        return;
    auto* iconSource = dataSourceImplementing(TRVOutlineSourceListDataSource::IconForItem);
    const QImage icon = iconSource ? iconSource->sourceListIconForItem(self, item) : QImage();
    if (icon.isNull())
        return;
    const QRectF textFrame = frameOfCellAtColumnRow(0, row);
    // frameOfCellAtColumnRow() keeps 4 more than the icon's width, and the icon takes the middle
    // of that: with text at 54 and an icon 16 wide it covers 36 to 52, 2 away from the text.
    // Changing the 4 there or the 2 here shifts the icon off center.
    const QRectF iconRect(textFrame.x() - m_iconSize.width() - 2,
                          textFrame.y() + textFrame.height() / 2 - m_iconSize.height() / 2, m_iconSize.width(),
                          m_iconSize.height());
    const QSizeF imageSize = icon.deviceIndependentSize();
    QRectF target = iconRect;
    // An image narrower or lower than the icon area keeps its own size and is centered: 12 by 12
    // in 16 by 16 leaves 2 on each side. Other images are drawn to fill the area.
    if (imageSize.width() < m_iconSize.width() || imageSize.height() < m_iconSize.height()) {
        target = QRectF(QPointF(), imageSize);
        target.moveCenter(iconRect.center());
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, icon);
    painter.restore();
}

void TRVOutlineSourceList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class paints background and text first; the icon and badge go on top, or the
    // selection's background would cover them.
    QTreeView::drawRow(painter, option, index);
    const int row = rowOfIndex(index);
    drawIconForRow(*painter, row);
    const QSizeF badgeSize = sizeOfBadgeAtRow(row);
    if (badgeSize.isEmpty())
        return;
    const QRectF rowRect = rectOfRow(row);
    // The 5 on the right matches the margin that frameOfCellAtColumnRow() leaves, which keeps the
    // text clear of the badge: in a row 200 wide, a badge 22 wide covers 173 to 195.
    drawBadgeForRowInRect(*painter, row,
                          QRectF(rowRect.right() - badgeSize.width() - 5,
                                 rowRect.y() + rowRect.height() / 2 - badgeSize.height() / 2, badgeSize.width(),
                                 badgeSize.height()));
}

void TRVOutlineSourceList::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (frameOfOutlineCellAtRow(rowOfIndex(index)).isEmpty())
        return;
    QTreeView::drawBranches(painter, rect, index);
}

// Moves the selection up or down by one, jumping over group rows. With groups at 0 and 3, a step
// down from 2 lands on 4, while a step up from 1 runs off the top and changes nothing. The
// selection must not be empty, since its first row is the starting point.
void TRVOutlineSourceList::stepSelection(int step)
{
    const int rows = numberOfRows();
    int row = int(*selectedRowIndexes().begin());
    do {
        row += step;
    } while (row >= 0 && row < rows && isGroupRow(row));
    if (row >= 0 && row < rows)
        selectRowIndexesByExtendingSelection({row}, false);
}

void TRVOutlineSourceList::keyPressEvent(QKeyEvent* event)
{
    // Select All goes on to the next receiver.
    if (event->matches(QKeySequence::SelectAll)) {
        event->ignore();
        return;
    }
    const TRVIndexSet selected = selectedRowIndexes();
    // Without a selection, or during editing, the keys keep their usual meaning in QTreeView.
    if (!selected.empty() && state() != QAbstractItemView::EditingState) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            // With several rows selected, or with Shift held to extend the selection, QTreeView
            // handles the arrows.
            if (selected.size() == 1 && !event->modifiers().testFlag(Qt::ShiftModifier)) {
                stepSelection(event->key() == Qt::Key_Up ? -1 : 1);
                return;
            }
            break;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            // Nothing is removed here; the receivers of the notification decide what deleting
            // these rows means.
            post(TRVOutlineSourceListDeleteKeyPressedOnRowsNotification, {{rowsKey, QVariant::fromValue(selected)}});
            return;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            if (selected.size() == 1) {
                const Item item = itemAtRow(int(*selected.begin()));
                const bool opens = event->key() == Qt::Key_Right || event->key() == Qt::Key_Plus;
                // The item is toggled only if its state differs from what the key asks for. Right
                // on an open item does nothing, but the key is still used up, so QTreeView does
                // not move the selection with it.
                if (opens != isItemExpanded(item))
                    toggleItemByUser(item);
                return;
            }
            break;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}

void TRVOutlineSourceList::contextMenuEvent(QContextMenuEvent* event)
{
    if (auto* delegate = delegateImplementing(TRVOutlineSourceListDelegate::MenuForEventItem)) {
        const Item item = TRVOutlineModel::itemForIndex(indexAt(event->pos()));
        if (QMenu* menu = delegate->sourceListMenuForEventItem(this, event, item)) {
            // popup() returns before the user chooses, so the menu has to outlive this method; it
            // is not deleted here. Without a menu from the delegate, the base class handles the
            // event.
            menu->popup(event->globalPos());
            event->accept();
            return;
        }
    }
    QTreeView::contextMenuEvent(event);
}

void TRVOutlineSourceList::mousePressEvent(QMouseEvent* event)
{
    // A right click opens the context menu and leaves the selection alone.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = rowOfIndex(index);
    // The disclosure triangle opens and closes through the list's rules.
    if (row >= 0 && m_model->hasChildren(index) && frameOfOutlineCellAtRow(row).contains(event->position())) {
        toggleItemByUser(TRVOutlineModel::itemForIndex(index));
        event->accept();
        return;
    }
    if (row >= 0 && event->button() == Qt::LeftButton && m_isOwnDelegate) {
        const Item item = TRVOutlineModel::itemForIndex(index);
        std::shared_ptr<Cell> cell = dataCellForItem(item);
        auto* delegate = delegateImplementing(TRVOutlineSourceListDelegate::ShouldTrackCellForItem);
        // A tracked press belongs to the cell: it never reaches QTreeView, so the selection stays.
        // The shared pointer keeps the cell alive until the release.
        if (cell && delegate && delegate->sourceListShouldTrackCellForItem(this, cell.get(), item)) {
            m_trackedCell = std::move(cell);
            m_trackedCell->setHighlighted(true);
            viewport()->update();
            event->accept();
            return;
        }
    }
    // Comes after the triangle test, so a group can still be opened, and after the cell test, so
    // its cell can still be tracked. Otherwise a press on a group is used up without effect.
    if (row >= 0 && isGroupRow(row)) {
        event->accept();
        return;
    }
    // Both flags are set before the base class sees the press, since it may change the selection
    // at once and selectionChanged() reads them.
    m_isTrackingMouse = event->button() == Qt::LeftButton;
    m_selectionChangedWhileTracking = false;
    QTreeView::mousePressEvent(event);
}

void TRVOutlineSourceList::mouseReleaseEvent(QMouseEvent* event)
{
    // Ends the tracking begun in mousePressEvent(). QTreeView never saw that press, so it is not
    // shown the release either.
    if (m_trackedCell) {
        m_trackedCell->setHighlighted(false);
        m_trackedCell.reset();
        viewport()->update();
        event->accept();
        return;
    }
    // The base class may still change the selection on release. Tracking stays on until it is
    // done, so that such a change is covered by the single notification posted below.
    QTreeView::mouseReleaseEvent(event);
    if (!m_isTrackingMouse)
        return;
    m_isTrackingMouse = false;
    if (m_selectionChangedWhileTracking && m_isOwnDelegate)
        post(TRVOutlineSourceListSelectionDidChangeNotification);
    m_selectionChangedWhileTracking = false;
}

void TRVOutlineSourceList::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTreeView::dragLeaveEvent(event);
    // The drag has left without a drop, so there is no data to pass on.
    if (auto* dataSource = dataSourceImplementing(TRVOutlineSourceListDataSource::DraggingEnded))
        dataSource->sourceListDraggingEnded(this, {});
}

void TRVOutlineSourceList::dropEvent(QDropEvent* event)
{
    // The base class carries out the drop through the model's dropMimeData(), so the data source
    // hears of the end only after the drop itself. It is told whether or not the drop was
    // accepted.
    QTreeView::dropEvent(event);
    if (auto* dataSource = dataSourceImplementing(TRVOutlineSourceListDataSource::DraggingEnded))
        dataSource->sourceListDraggingEnded(this, {event->mimeData(), event->possibleActions()});
}
