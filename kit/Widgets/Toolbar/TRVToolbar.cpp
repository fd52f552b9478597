/*
 * Keeps a list of item identifiers and rebuilds the whole toolbar from it on each change. Setters
 * store the new state, call reloadItems(), which asks the delegate for fresh items and drops
 * identifiers that yield none, and then save, so that the stored list is the one shown. The
 * toolbar owns the items; their views are moved to a hidden holder before the old content is
 * cleared. Stored settings are read when a delegate is set or autosaving is turned on, whichever
 * comes second.
 */
#include "Toolbar/TRVToolbar.h"

#include "Bundle/Bundle.h"
#include "Toolbar/TRVToolbarCustomizationPalette.h"
#include "Toolbar/TRVToolbarDelegate.h"
#include "Toolbar/TRVToolbarItem.h"
#include "UserDefaults/UserDefaults.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same sides as in TRVContextMenuToolbarItem, so that its button and the images of plain items
// come out equal.
constexpr int regularImagePoints = 32;
constexpr int smallImagePoints = 24;
constexpr int spaceWidthPoints = 32;

QString toolbarString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), TRVToolbar::stringTable);
}

} // namespace

TRVToolbar::TRVToolbar(const QString& identifier, QWidget* parent)
    : QToolBar(parent)
{
    // The object name is the identifier: identifier() reads it back, and the defaults key is built
    // from it.
    setObjectName(identifier);
    setMovable(false);
    setFloatable(false);
    // The window's own toggle would bypass the stored visibility; the window offers setShown().
    toggleViewAction()->setVisible(false);
    // A child of the toolbar, so views parked here are deleted with it at the latest.
    m_viewHolder = new QWidget(this);
    m_viewHolder->hide();
    m_customizeAction = new QAction(toolbarString("CustomizeToolbar"), this);
    m_customizeAction->setEnabled(false);
    connect(m_customizeAction, &QAction::triggered, this, &TRVToolbar::runCustomizationPalette);
    // The toolbar answers the context menu request itself, so that only its customise entry is
    // offered.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &TRVToolbar::showContextMenu);
}

TRVToolbar::~TRVToolbar()
{
    // Views still shown go with the toolbar, like every other child of its window.
    qDeleteAll(m_items);
    m_items.clear();
}

QString TRVToolbar::configurationDefaultsKey(const QString& identifier)
{
    // The identifier "Main" gives "NSToolbar Configuration Main"; toolbars with the same
    // identifier share one stored configuration.
    return QStringLiteral("NSToolbar Configuration ") + identifier;
}

bool TRVToolbar::isStandardItemIdentifier(const QString& identifier)
{
    return identifier == spaceItemIdentifier || identifier == flexibleSpaceItemIdentifier
        || identifier == separatorItemIdentifier;
}

void TRVToolbar::setDelegate(TRVToolbarDelegate* delegate)
{
    m_delegate = delegate;
    // The default set comes first and the stored configuration goes over it, so the defaults
    // remain where nothing usable is stored.
    m_itemIdentifiers = delegate ? delegate->toolbarDefaultItemIdentifiers(*this) : QStringList();
    if (m_autosavesConfiguration)
        restoreConfiguration();
    reloadItems();
}

void TRVToolbar::setAllowsUserCustomization(bool allows)
{
    m_allowsUserCustomization = allows;
    m_customizeAction->setEnabled(allows);
}

void TRVToolbar::setAutosavesConfiguration(bool autosaves)
{
    m_autosavesConfiguration = autosaves;
    // Without a delegate no items could be made; setDelegate() does the reading later, so the two
    // calls may come in either order.
    if (autosaves && m_delegate) {
        restoreConfiguration();
        reloadItems();
    }
}

void TRVToolbar::setDisplayMode(DisplayMode mode)
{
    // An unchanged mode costs neither a rebuild nor a write to the defaults.
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    reloadItems();
    saveConfiguration();
}

void TRVToolbar::setSizeMode(SizeMode mode)
{
    if (mode == m_sizeMode)
        return;
    m_sizeMode = mode;
    // Items are made anew, since icon size and the hosts of views are fixed when the content is
    // built.
    reloadItems();
    saveConfiguration();
}

int TRVToolbar::imagePoints() const
{
    return m_sizeMode == SizeModeSmall ? smallImagePoints : regularImagePoints;
}

void TRVToolbar::setShown(bool isShown)
{
    // The wish is kept apart from isVisible(), which is also false while the window itself is
    // hidden.
    m_isShown = isShown;
    setVisible(isShown);
    saveConfiguration();
    Q_EMIT configurationChanged();
}

void TRVToolbar::setItemIdentifiers(const QStringList& identifiers)
{
    m_itemIdentifiers = identifiers;
    reloadItems();
    // Saved after the reload, which has by then removed identifiers that gave no item.
    saveConfiguration();
}

TRVToolbarItem* TRVToolbar::itemWithIdentifier(const QString& identifier) const
{
    for (TRVToolbarItem* item : m_items)
        if (item->itemIdentifier() == identifier)
            return item;
    return nullptr;
}

void TRVToolbar::insertItemWithItemIdentifierAtIndex(const QString& identifier, int index)
{
    QStringList identifiers = m_itemIdentifiers;
    // With two fixed items and five identifiers, index 0 becomes 2 and index 9 becomes 5, the end
    // of the list.
    identifiers.insert(std::clamp<qsizetype>(index, m_firstMoveableItemIndex, identifiers.size()), identifier);
    setItemIdentifiers(identifiers);
}

void TRVToolbar::removeItemAtIndex(int index)
{
    // Fixed items and indexes outside the list are ignored, without a reload or a save.
    if (index < m_firstMoveableItemIndex || index >= m_itemIdentifiers.size())
        return;
    QStringList identifiers = m_itemIdentifiers;
    identifiers.removeAt(index);
    setItemIdentifiers(identifiers);
}

void TRVToolbar::moveItem(int from, int to)
{
    const int count = int(m_itemIdentifiers.size());
    if (from < m_firstMoveableItemIndex || from >= count || to < m_firstMoveableItemIndex || to >= count || from == to)
        return;
    QStringList identifiers = m_itemIdentifiers;
    // The target is the index in the finished list: moving 0 to 2 in A, B, C, D gives B, C, A, D.
    identifiers.move(from, to);
    setItemIdentifiers(identifiers);
}

void TRVToolbar::useDefaultSet()
{
    // Both modes are set directly rather than through their setters, so that the call below does
    // one reload and one save for all three changes.
    m_displayMode = DisplayModeDefault;
    m_sizeMode = SizeModeDefault;
    setItemIdentifiers(m_delegate ? m_delegate->toolbarDefaultItemIdentifiers(*this) : QStringList());
}

void TRVToolbar::validateVisibleItems()
{
    for (TRVToolbarItem* item : m_items)
        item->validate();
}

void TRVToolbar::runCustomizationPalette()
{
    if (!m_allowsUserCustomization || !m_delegate)
        return;
    // One palette at a time: a second call brings the open one forward. It deletes itself on
    // closing, which resets the guarded pointer and lets the next call make a new one.
    if (m_palette) {
        m_palette->raise();
        m_palette->activateWindow();
        return;
    }
    auto* palette = new TRVToolbarCustomizationPalette(this, window());
    palette->setAttribute(Qt::WA_DeleteOnClose);
    palette->setWindowModality(Qt::WindowModal);
    m_palette = palette;
    palette->show();
}

QVariantMap TRVToolbar::configurationDictionary() const
{
    return {{itemIdentifiersKey, m_itemIdentifiers},
            {displayModeKey, int(m_displayMode)},
            {sizeModeKey, int(m_sizeMode)},
            {isShownKey, m_isShown}};
}

// Sets the state but does not rebuild the items; the callers of restoreConfiguration() reload
// afterwards.
void TRVToolbar::setConfigurationFromDictionary(const QVariantMap& configuration)
{
    // A damaged or foreign value leaves that part as it is.
    if (const QVariant identifiers = configuration.value(itemIdentifiersKey);
        identifiers.canConvert<QStringList>() && identifiers.typeId() != QMetaType::QString)
        m_itemIdentifiers = identifiers.toStringList();
    // A missing or non-numeric value clears ok, and the range check guards the cast to the enum: a
    // stored display mode of 7 leaves the current one.
    bool ok = false;
    if (const int mode = configuration.value(displayModeKey).toInt(&ok);
        ok && mode >= DisplayModeDefault && mode <= DisplayModeLabelOnly)
        m_displayMode = DisplayMode(mode);
    if (const int mode = configuration.value(sizeModeKey).toInt(&ok);
        ok && mode >= SizeModeDefault && mode <= SizeModeSmall)
        m_sizeMode = SizeMode(mode);
    if (configuration.contains(isShownKey)) {
        m_isShown = configuration.value(isShownKey).toBool();
        // Applied here, since reloadItems() does not touch visibility.
        setVisible(m_isShown);
    }
}

void TRVToolbar::saveConfiguration()
{
    // Without an identifier the key would be the bare prefix, shared by all unnamed toolbars.
    if (m_autosavesConfiguration && !identifier().isEmpty())
        UserDefaults::standardUserDefaults().setObjectForKey(configurationDictionary(),
                                                             configurationDefaultsKey(identifier()));
}

void TRVToolbar::restoreConfiguration()
{
    const QVariantMap stored =
        UserDefaults::standardUserDefaults().dictionaryForKey(configurationDefaultsKey(identifier()));
    // An empty map means nothing is stored yet, and the present set stays.
    if (!stored.isEmpty())
        setConfigurationFromDictionary(stored);
}

// Takes each view out of its host. It must run while the items still exist, since they are the way
// to their views.
void TRVToolbar::detachViews()
{
    for (TRVToolbarItem* item : m_items)
        if (QWidget* view = item->view()) {
            view->hide();
            view->setParent(m_viewHolder);
        }
}

void TRVToolbar::reloadItems()
{
    // The order matters: views leave their hosts before clear(), as a host takes its children with
    // it, and the items go last.
    detachViews();
    clear();
    qDeleteAll(m_items);
    m_items.clear();
    const int points = imagePoints();
    setIconSize(QSize(points, points));
    switch (m_displayMode) {
    case DisplayModeIconOnly: setToolButtonStyle(Qt::ToolButtonIconOnly); break;
    case DisplayModeLabelOnly: setToolButtonStyle(Qt::ToolButtonTextOnly); break;
    // The default mode and the icon-and-label mode look the same.
    default: setToolButtonStyle(Qt::ToolButtonTextUnderIcon); break;
    }

    // Collects what really gets shown; the member list cannot be changed while the loop walks it.
    QStringList shown;
    for (const QString& identifier : std::as_const(m_itemIdentifiers)) {
        if (identifier == separatorItemIdentifier) {
            addSeparator()->setObjectName(identifier);
        } else if (identifier == spaceItemIdentifier || identifier == flexibleSpaceItemIdentifier) {
            auto* space = new QWidget;
            space->setObjectName(identifier);
            if (identifier == spaceItemIdentifier)
                space->setFixedWidth(spaceWidthPoints);
            else
                space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            // The action made for the widget gets the identifier too, as the actions of other
            // entries do.
            addWidget(space)->setObjectName(identifier);
        } else {
            // The toolbar takes the item over and deletes it at the next reload, so the delegate
            // has to return a new item at each call.
            TRVToolbarItem* item =
                m_delegate ? m_delegate->toolbarItemForItemIdentifier(*this, identifier, true) : nullptr;
            if (!item)
                continue; // unknown here, perhaps from an older configuration: dropped
            // Set before the validation at the end, where an item may look up the toolbar's size
            // mode.
            item->m_toolbar = this;
            item->setParent(this);
            m_items.push_back(item);
            if (QWidget* widget = makeItemWidget(item)) {
                widget->setObjectName(identifier);
                addWidget(widget)->setObjectName(identifier);
            } else {
                // No view: the item becomes an ordinary tool button whose trigger goes to the
                // item's sendAction().
                QPixmap pixmap = QPixmap::fromImage(item->image());
                auto* action = new QAction(QIcon(pixmap), item->label(), this);
                action->setObjectName(identifier);
                action->setToolTip(item->toolTip());
                connect(action, &QAction::triggered, item, &TRVToolbarItem::sendAction);
                item->m_toolbarAction = action;
                addAction(action);
            }
        }
        shown.append(identifier);
    }
    // A list of A, an unknown identifier and a separator ends as A and the separator, so indexes
    // passed in later match what is on screen.
    m_itemIdentifiers = shown;
    // The delegate is told once items and identifiers agree, and before validation, so that what
    // it changes in the items is validated too.
    if (m_delegate)
        m_delegate->toolbarDidReloadItems(*this);
    validateVisibleItems();
    Q_EMIT configurationChanged();
}

// Null for an item without a view, which tells reloadItems() to add a plain action instead.
QWidget* TRVToolbar::makeItemWidget(TRVToolbarItem* item)
{
    QWidget* view = item->view();
    if (!view)
        return nullptr;
    // Text only: an item with a menu form shows as its label, opening the form's submenu.
    if (m_displayMode == DisplayModeLabelOnly) {
        if (QAction* menuForm = item->menuFormRepresentation()) {
            auto* button = new QToolButton;
            button->setText(menuForm->text());
            button->setToolTip(item->toolTip());
            button->setMenu(menuForm->menu());
            button->setPopupMode(QToolButton::InstantPopup);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setAutoRaise(true);
            return button;
        }
    }
    // A host, so that the view survives the item's leaving (the toolbar deletes what it holds).
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(1);
    view->setParent(host);
    // Only an item whose minimum and maximum agree gets a fixed size, such as 32 by 32 for a
    // context menu item; for any other, the size is left to the layout.
    const QSizeF fixedSize =
        item->minSize().isValid() && item->minSize() == item->maxSize() ? item->minSize() : QSizeF();
    if (fixedSize.isValid())
        view->setFixedSize(fixedSize.toSize());
    layout->addWidget(view, 0, Qt::AlignHCenter);
    // Changing a widget's parent hides it, and detachViews() hides it as well, so it has to be
    // shown again.
    view->show();
    // This also covers text-only mode for a view without a menu form: the view stays, with its
    // label below.
    if (m_displayMode != DisplayModeIconOnly) {
        auto* label = new QLabel(item->label());
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    // A square view takes an image's place: it and its label line up with the other items' images and labels.
    if (fixedSize.isValid() && fixedSize.width() == fixedSize.height())
        layOutInImagePlace(host, layout, view, item->label());
    return host;
}

void TRVToolbar::layOutInImagePlace(QWidget* host, QVBoxLayout* layout, QWidget* view, const QString& label) const
{
    // A tool button of this toolbar as the other items are: its height, and where it draws.
    QToolButton button;
    button.setFont(font());
    button.setToolButtonStyle(toolButtonStyle());
    button.setIconSize(iconSize());
    // An empty image of the right size makes the size hint leave room for an icon; the button
    // itself is never shown.
    QPixmap image(iconSize());
    image.fill(Qt::transparent);
    button.setIcon(QIcon(image));
    button.setText(label);
    // Fixed for both layouts below, so that the host is as tall as a tool button with the same
    // label.
    host->setFixedHeight(button.sizeHint().height());
    // Without a label the button draws the image in its middle.
    if (toolButtonStyle() == Qt::ToolButtonIconOnly) {
        // Replaces the horizontal centring given when the view was added by centring both ways.
        layout->setAlignment(view, Qt::AlignCenter);
        return;
    }
    // Inside its frame, the button draws the image 2 pixels down and the text in the rest below
    // it, one pixel up and one pixel short of the frame (as QCommonStyle lays out a tool button).
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
    // With a frame of 1 the view starts 3 pixels down and the label ends 2 pixels above the
    // bottom; the 2 at the sides stays as before.
    layout->setContentsMargins(2, frame + 2, 2, frame + 1);
    layout->setSpacing(1);
}

void TRVToolbar::showContextMenu(const QPoint& position)
{
    QMenu menu;
    // The action belongs to the toolbar and is only lent to this menu, so it outlives it.
    if (m_allowsUserCustomization)
        menu.addAction(m_customizeAction);
    // Where customisation is not allowed, no empty menu pops up.
    if (menu.isEmpty())
        return;
    menu.exec(mapToGlobal(position));
}
