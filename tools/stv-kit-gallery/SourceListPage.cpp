/*
 * Shows a sidebar filled from an in-memory tree next to a log of what the list reports.
 * sourceListPage() builds the widgets and one SampleController, which owns the tree and serves the
 * list as both data source and delegate. The list and the controller exchange items as raw
 * pointers, and a null item stands for the invisible root. Renaming and deleting change the tree
 * itself, and after a deletion the list is reloaded from it. The controller must be given its list
 * through setList() before a selection or delete notification arrives, as those handlers use it.
 */
#include "SourceListPage.h"

#include "SourceList/TRVOutlineSourceList.h"
#include "SourceList/TRVOutlineSourceListItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

using Item = TRVOutlineSourceList::Item;
using Node = TRVOutlineSourceListItem;

// A small rounded square in the colour with a white letter, as a row icon.
QImage letterIcon(QColor color, QChar letter)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the corners outside the rounded square must be cleared
    // first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    // The half-pixel inset leaves room for smooth edges: the square spans 0.5 to 15.5 in a
    // 16-pixel image.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    // Text is drawn with the pen, which was switched off above to keep the square free of an
    // outline.
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QString(letter));
    return image;
}

std::shared_ptr<Node> node(const char* title, qint64 badge = -1, QColor iconColor = {})
{
    // The second argument is the title in lower case, such as "shared", the text that
    // sourceListIsGroupAlwaysExpanded() compares identifiers with.
    auto item = std::make_shared<Node>(QString::fromUtf8(title), QString::fromUtf8(title).toLower());
    item->setBadgeValue(badge);
    // The default colour is an invalid QColor, which means no icon. A node with a colour needs a
    // title that is not empty, since its first character becomes the letter.
    if (iconColor.isValid())
        item->setIcon(letterIcon(iconColor, item->title().at(0)));
    return item;
}

// The sample: three groups, the first two always open, the third one closable, with icons,
// badges (a zero badge included), a nested level and an editable title on every row.
std::shared_ptr<Node> sampleTree()
{
    // This node gets no row of its own: its children are the top-level groups.
    auto root = std::make_shared<Node>(QStringLiteral("root"));
    auto library = node("Library");
    library->addChild(node("Barcodes", 12, QColor(52, 120, 246)));
    library->addChild(node("Labels", -1, QColor(88, 86, 214)));
    library->addChild(node("Templates", 0, QColor(255, 149, 0)));
    auto devices = node("Devices");
    devices->addChild(node("Printer", 7, QColor(52, 199, 89)));
    auto scanners = node("Scanners", -1, QColor(90, 200, 250));
    scanners->addChild(node("Handheld", 12345));
    scanners->addChild(node("Fixed mount"));
    devices->addChild(scanners);
    auto shared = node("Shared");
    shared->addChild(node("Team library", 3, QColor(255, 59, 48)));
    shared->addChild(node("Archive"));
    // The order here is the order of the groups in the sidebar.
    for (const auto& group : {library, devices, shared})
        root->addChild(group);
    return root;
}

// Data source and delegate of the page's list: answers from the tree and writes what it hears to
// the log.
class SampleController : public QObject, public TRVOutlineSourceListDataSource, public TRVOutlineSourceListDelegate
{
public:
    SampleController(QPlainTextEdit* log, QObject* parent)
        : QObject(parent)
        , m_root(sampleTree())
        , m_log(log)
    {
    }

    // The list takes the controller in its constructor, so the controller can only learn of the
    // list afterwards.
    void setList(TRVOutlineSourceList* list) { m_list = list; }

    TRVOutlineSourceListDataSource::Operations implementedDataSourceOperations() const override
    {
        using DataSource = TRVOutlineSourceListDataSource;
        // These five flags match the five optional overrides below. The child count, child, title
        // and expandable methods have no flag here.
        return DataSource::SetObjectValueForItem | DataSource::ItemHasBadge | DataSource::BadgeValueForItem
            | DataSource::ItemHasIcon | DataSource::IconForItem;
    }
    qsizetype sourceListNumberOfChildrenOfItem(TRVOutlineSourceList*, Item item) override
    {
        // For a null item this counts the groups, 3 in the fresh sample.
        return nodeOf(item)->countOfChildren();
    }
    Item sourceListChildOfItem(TRVOutlineSourceList*, qsizetype index, Item item) override
    {
        // Hands out a bare pointer while the tree keeps the ownership, so it is valid only as long
        // as the node lives.
        return nodeOf(item)->childAtIndex(index).get();
    }
    QVariant sourceListObjectValueForItem(TRVOutlineSourceList*, Item item) override { return nodeOf(item)->title(); }
    bool sourceListIsItemExpandable(TRVOutlineSourceList*, Item item) override { return nodeOf(item)->hasChildren(); }
    void sourceListSetObjectValueForItem(TRVOutlineSourceList*, const QVariant& value, Item item) override
    {
        nodeOf(item)->setTitle(value.toString());
        write(QStringLiteral("renamed to \"%1\"").arg(value.toString()));
    }
    bool sourceListItemHasBadge(TRVOutlineSourceList*, Item item) override { return nodeOf(item)->hasBadge(); }
    qint64 sourceListBadgeValueForItem(TRVOutlineSourceList*, Item item) override
    {
        return nodeOf(item)->badgeValue();
    }
    bool sourceListItemHasIcon(TRVOutlineSourceList*, Item item) override { return nodeOf(item)->hasIcon(); }
    QImage sourceListIconForItem(TRVOutlineSourceList*, Item item) override { return nodeOf(item)->icon(); }

    TRVOutlineSourceListDelegate::Operations implementedDelegateOperations() const override
    {
        using Delegate = TRVOutlineSourceListDelegate;
        return Delegate::IsGroupAlwaysExpanded | Delegate::MenuForEventItem | Delegate::SelectionDidChange
            | Delegate::ItemDidExpand | Delegate::ItemDidCollapse | Delegate::DeleteKeyPressedOnRows;
    }
    bool sourceListIsGroupAlwaysExpanded(TRVOutlineSourceList*, Item item) override
    {
        // Compares nothing but the identifier, so Library and Devices answer true, and so would a
        // nested item such as Scanners.
        return nodeOf(item)->identifier() != QStringLiteral("shared");
    }
    QMenu* sourceListMenuForEventItem(TRVOutlineSourceList*, QContextMenuEvent*, Item item) override
    {
        // Without this test nodeOf() would turn the null item into the root and offer a menu for
        // "root".
        if (!item)
            return nullptr;
        // The same menu serves each request, so the entry of the previous one has to go.
        m_menu.clear();
        m_menu.addAction(QStringLiteral("Menu for \"%1\"").arg(nodeOf(item)->title()))->setEnabled(false);
        // The menu remains a member of the controller; the caller must not delete it.
        return &m_menu;
    }
    void sourceListSelectionDidChange(const Notification&) override
    {
        QStringList titles;
        for (qsizetype row : m_list->selectedRowIndexes())
            titles.append(nodeOf(m_list->itemAtRow(int(row)))->title());
        // An empty selection still writes a line, with nothing after the colon.
        write(QStringLiteral("selection: %1").arg(titles.join(QStringLiteral(", "))));
    }
    void sourceListItemDidExpand(const Notification& notification) override
    {
        write(QStringLiteral("expanded %1").arg(titleIn(notification)));
    }
    void sourceListItemDidCollapse(const Notification& notification) override
    {
        write(QStringLiteral("collapsed %1").arg(titleIn(notification)));
    }
    // Delete removes the selected rows' items from the tree.
    void sourceListDeleteKeyPressedOnRows(const Notification& notification) override
    {
        // Row numbers are only good while the list is unchanged, so all items are collected before
        // the first one is removed.
        Node::ItemList doomed;
        for (qsizetype row : notification.userInfo.value(QStringLiteral("rows")).value<TRVIndexSet>()) {
            // itemAtRow() gives a bare pointer; going through the parent finds the tree's own
            // shared pointer to the same node. A node without a parent is skipped.
            if (const auto parent = nodeOf(m_list->itemAtRow(int(row)))->parent())
                doomed.append(parent->childAtIndex(parent->indexOfChild(nodeOf(m_list->itemAtRow(int(row))))));
        }
        // With Scanners and its child Handheld both selected, Scanners alone covers the two, so a
        // child is not removed separately from a branch that is already gone.
        for (const auto& item : Node::minimumNodeCoverFromNodesInArray(doomed)) {
            write(QStringLiteral("deleted %1").arg(item->title()));
            if (const auto parent = item->parent())
                parent->removeChild(item.get());
        }
        // The list works with bare pointers, so it must read the tree again. The removed nodes are
        // still held by doomed until this method returns.
        m_list->reloadData();
    }

private:
    // The cast is unchecked: an item must be a pointer that sourceListChildOfItem() handed out, or
    // null for the root.
    Node* nodeOf(Item item) const { return item ? static_cast<Node*>(item) : m_root.get(); }
    QString titleIn(const Notification& notification) const
    {
        // Without an "NSObject" entry the value is a null item, and the title is that of the root.
        return nodeOf(notification.userInfo.value(QStringLiteral("NSObject")).value<Item>())->title();
    }
    void write(const QString& line) { m_log->appendPlainText(line); }

    std::shared_ptr<Node> m_root;
    QPlainTextEdit* m_log;
    TRVOutlineSourceList* m_list = nullptr;
    QMenu m_menu;
};

} // namespace

QWidget* sourceListPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* log = new QPlainTextEdit;
    log->setReadOnly(true);
    log->setPlaceholderText(QStringLiteral("Notifications the delegate hears"));
    // As a child of the page, the controller is deleted along with it.
    auto* controller = new SampleController(log, page);
    auto* list = new TRVOutlineSourceList(TRVOutlineSourceList::Origin::InterfaceFile, controller, nullptr);
    // Done before the data source is set and loaded, so that m_list is ready for the handlers that
    // use it.
    controller->setList(list);
    list->setDataSource(controller);
    list->setAllowsEmptySelection(false);
    list->reloadData();
    list->setFixedWidth(240);
    // A palette is changed on a copy and takes effect only once it is set back.
    QPalette sidebar = list->palette();
    sidebar.setColor(QPalette::Base, QColor(232, 236, 242));
    list->setPalette(sidebar);
    layout->addWidget(list);
    auto* notes = new QLabel(QStringLiteral(
        "Groups are headers and cannot be selected; Library and Devices stay open, Shared closes.\n"
        "Arrows skip the group rows; Delete removes the selected rows from the tree; Ctrl+A does nothing;\n"
        "F2 renames a row; badges turn grey when the window is not the active one."));
    auto* right = new QVBoxLayout;
    right->addWidget(notes);
    right->addWidget(log);
    // The stretch gives the notes and the log all the width beyond the list's fixed 240 pixels.
    layout->addLayout(right, 1);
    return page;
}
