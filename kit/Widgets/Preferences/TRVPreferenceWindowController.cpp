/*
 * Runs the one shared preference window: it keeps panes by identifier and shows either a pane's
 * view or the icon grid as the window's central widget. The constructor builds the window, while
 * the toolbar, the first selection and the position wait for the first window() call, so panes
 * should be added before it. Toolbar items, grid icons and shortcuts lead to
 * selectPaneWithIdentifier(), Show All to toolbarShowAll(), and both finish in
 * changeContentView(). Views are lent to the window and must be taken out before it dies. Window
 * events come in through eventFilter().
 */
#include "Preferences/TRVPreferenceWindowController.h"

#include "Preferences/TRVNamedImage.h"
#include "Preferences/TRVPlugInPreferencePane.h"
#include "Preferences/TRVPrefPaneIconView.h"

#include "WindowFlip/TRVNSWindow_Extension.h"
#include "Windows/TRVWindow.h"

#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "TRVNSObject_Extension.h"
#include "Toolbar/TRVToolbar.h"
#include "Toolbar/TRVToolbarDelegate.h"
#include "Toolbar/TRVToolbarItem.h"
#include "UserDefaults/UserDefaults.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QRecursiveMutex>
#include <QMutexLocker>
#include <QScreen>
#include <QToolBar>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cmath>

namespace {

// Recursive: the controller's building may ask for the shared instance on the same thread.
QRecursiveMutex sharedInstanceMutex;
// Guarded by the mutex above. The constructor sets it; a failed creation or
// releaseSharedPreferenceWindowController() clears it.
TRVPreferenceWindowController* sharedInstance = nullptr;

constexpr int toolbarIconPoints = 32;

QString localized(const QString& key)
{
    return TRVLocalizedString(key, TRVPreferenceWindowController::stringTable);
}

// CustomizeWindowHint switches off the default decorations, so a titled and closable style gives a
// title bar and a close button but no minimize button. Resizing has no flag here; the constructor
// passes it to setCanResize().
Qt::WindowFlags windowFlagsForStyle(unsigned styleMask)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (styleMask & TRVPreferenceWindowController::TitledWindowMask)
        flags |= Qt::WindowTitleHint;
    if (styleMask & TRVPreferenceWindowController::ClosableWindowMask)
        flags |= Qt::WindowCloseButtonHint;
    if (styleMask & TRVPreferenceWindowController::MiniaturizableWindowMask)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

// Rounds up so that a fractional size is not cut off: 300.2 by 200 becomes 301 by 200. A default
// QSizeF of -1 by -1 stays -1 by -1, which applyPaneSizeLimits() reads as "no limit".
QSize ceilSize(QSizeF size)
{
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

} // namespace

TRVPreferenceWindowController* TRVPreferenceWindowController::create(const QString& autosaveName, unsigned styleMask)
{
    // The lock is held through the whole construction, so a second thread waits for the finished
    // controller instead of finding it half built.
    QMutexLocker locker(&sharedInstanceMutex);
    if (sharedInstance) {
        qWarning("TRVPreferenceWindowController: the preference window controller exists already");
        return nullptr;
    }
    try {
        // The constructor claims the shared instance first thing.
        return new TRVPreferenceWindowController(autosaveName, styleMask);
    } catch (...) {
        // The constructor has already published the new object. When it throws, the language frees
        // that memory, and without this reset the shared pointer would go on pointing to it.
        sharedInstance = nullptr;
        throw;
    }
}

TRVPreferenceWindowController* TRVPreferenceWindowController::sharedPreferenceWindowController()
{
    QMutexLocker locker(&sharedInstanceMutex);
    if (sharedInstance)
        return sharedInstance;
    qWarning("TRVPreferenceWindowController: made on first use, without an autosave name");
    // create() takes the mutex again on this thread, which works because it is recursive. With an
    // empty autosave name the window's frame is neither restored nor saved.
    return create(QString(), TitledWindowMask | ClosableWindowMask);
}

TRVPreferenceWindowController* TRVPreferenceWindowController::initWithAutosaveName(const QString& name)
{
    return initWithAutosaveNameWindowStyleMask(name, TitledWindowMask | ClosableWindowMask);
}

TRVPreferenceWindowController* TRVPreferenceWindowController::initWithAutosaveNameWindowStyleMask(const QString& name,
                                                                                               unsigned styleMask)
{
    return create(name, styleMask);
}

void TRVPreferenceWindowController::releaseSharedPreferenceWindowController()
{
    QMutexLocker locker(&sharedInstanceMutex);
    // The pointer is null before the destructor starts, so nothing it sets off finds the dying
    // instance, and create() works again afterwards.
    delete std::exchange(sharedInstance, nullptr);
}

// Stands between the toolbar and the controller: it passes on the identifier lists, turns the
// controller's actions into toolbar items, and restores the selection when the items have been
// rebuilt.
class TRVPreferenceWindowController::ToolbarItemSource : public TRVToolbarDelegate
{
public:
    explicit ToolbarItemSource(TRVPreferenceWindowController* controller)
        : m_controller(controller)
    {
    }
    QStringList toolbarAllowedItemIdentifiers(const TRVToolbar&) const override
    {
        return m_controller->toolbarAllowedItemIdentifiers();
    }
    QStringList toolbarDefaultItemIdentifiers(const TRVToolbar&) const override
    {
        return m_controller->toolbarDefaultItemIdentifiers();
    }
    TRVToolbarItem* toolbarItemForItemIdentifier(TRVToolbar&, const QString& itemIdentifier, bool) override
    {
        // The action merely carries the label and picture and is deleted on return, along with its
        // triggered connection. The toolbar item gets the controller as target and an action name
        // instead, which performAction() understands.
        const std::unique_ptr<QAction> action(m_controller->toolbarItemForItemIdentifier(itemIdentifier));
        if (!action)
            return nullptr;
        auto* item = new TRVToolbarItem(itemIdentifier);
        item->setLabel(action->text());
        item->setImage(action->icon().pixmap(QSize(toolbarIconPoints, toolbarIconPoints)).toImage());
        item->setTarget(m_controller);
        item->setAction(itemIdentifier == showAllItemIdentifier ? QStringLiteral("toolbarShowAll") : QStringLiteral("toolbarShowPane:"));
        return item;
    }
    void toolbarDidReloadItems(TRVToolbar& toolbar) override
    {
        if (!m_controller->m_selectableItems)
            return;
        // Items become checkable and join the exclusive group here, because a reload can bring in
        // actions that were not in it. Separators and identifiers that are not selectable stay
        // out.
        const QStringList selectable = m_controller->toolbarSelectableItemIdentifiers();
        for (QAction* item : toolbar.actions())
            if (!item->isSeparator() && selectable.contains(item->objectName())) {
                item->setCheckable(true);
                m_controller->m_selectableItems->addAction(item);
            }
        // The remembered identifier is applied again, since new items start unchecked.
        m_controller->setSelectedToolbarItemIdentifier(m_controller->m_selectedItemIdentifier);
    }

private:
    TRVPreferenceWindowController* m_controller;
};

TRVPreferenceWindowController::TRVPreferenceWindowController(const QString& autosaveName, unsigned styleMask)
    : m_styleMask(styleMask)
{
    // Set before anything else, so that whatever the building sets off finds this instance and
    // never makes a second one.
    sharedInstance = this;
    m_window = std::make_unique<TRVWindow>(nullptr, windowFlagsForStyle(styleMask));
    m_window->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_window->setCanResize(styleMask & ResizableWindowMask);
    // From here on window events reach eventFilter(), including those set off by the rest of the
    // construction.
    m_window->installEventFilter(this);
    m_window->setGeometry(QRect(QPoint(0, 0), initialContentSize));
    if (styleMask & ClosableWindowMask)
        TRVNSWindowExtension::addCloseShortcuts(m_window.get());   // as the application's other windows
    addPaneSwitchingShortcuts();

    // A placeholder, shown until the first pane or the grid takes its place.
    m_plainContentView = std::make_unique<QWidget>();
    m_plainContentView->resize(initialContentSize);
    m_window->setCentralWidget(m_plainContentView.get());

    // Set after the initial geometry: windowDidMove() does nothing while the name is empty, so
    // setting up the window cannot overwrite the stored frame.
    m_autosaveName = autosaveName;
    m_title = localized(QStringLiteral("TRVPWWindowTitle"));
    // The grid must exist from here on, as the sorting accessors and addPaneWithIdentifier() use
    // it without a check.
    createIconViewPane();

    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &TRVPreferenceWindowController::applicationWillTerminate);
}

TRVPreferenceWindowController::~TRVPreferenceWindowController()
{
    // The window deletes its content view: hand back the one it shows, which belongs to a pane, the
    // grid or us.
    if (m_window) {
        // Without this, events sent while the window is torn down would still arrive at a
        // controller that is being destroyed.
        m_window->removeEventFilter(this);
        m_window->takeCentralWidget();
    }
    // The toolbar is the window's child and goes with it, while its delegate, a member, is still
    // alive.
    m_window.reset();
    m_iconView.reset();
    m_plainContentView.reset();
    m_activePane.reset();
    m_prefPanes.clear();
}

// The first call finishes the window and later calls just return it. The toolbar pointer marks the
// state and is set early, so a pane hook that calls window() during the first selection gets the
// window and does not start the work again.
TRVWindow* TRVPreferenceWindowController::window()
{
    if (m_toolbar)
        return m_window.get();

    // Read before anything moves the window, since every move saves the frame.
    const std::optional<QRect> saved = savedFrame(m_autosaveName);

    auto* toolbar = new TRVToolbar(toolbarIdentifier, m_window.get());
    m_toolbar = toolbar;
    // Takes away the toolbar's own show/hide command, so the user cannot hide the toolbar through
    // it.
    m_toolbar->toggleViewAction()->setEnabled(false);
    m_selectableItems = new QActionGroup(m_toolbar);
    m_selectableItems->setExclusive(true);
    m_toolbarItemSource = std::make_unique<ToolbarItemSource>(this);
    // With the configuration pane the user arranges the toolbar; Show All and its separator stay first.
    toolbar->setAllowsUserCustomization(m_usesConfigurationPane);
    if (m_usesConfigurationPane) {
        toolbar->setFirstMoveableItemIndex(2);
        toolbar->setAutosavesConfiguration(true);
    }
    // Comes after the group and the customization settings: the items are read just below, and the
    // reload callback needs the group to be there.
    toolbar->setDelegate(m_toolbarItemSource.get());
    m_window->addToolBar(Qt::TopToolBarArea, m_toolbar);

    const QList<QAction*> items = m_toolbar->actions();
    // With no panes and no configuration pane there is nothing to select, and the placeholder
    // stays.
    if (!items.isEmpty()) {
        const QString first = items.first()->objectName();
        setSelectedToolbarItemIdentifier(first);
        // The Show-All item leads only with the configuration pane; it shows the grid rather than
        // leaving the window empty.
        if (first == showAllItemIdentifier)
            selectIconViewPane();
        else
            selectPaneWithIdentifier(first);
    }

    if (saved) {
        // Keep the saved top-left corner and the size the shown pane gave.
        const QRect current = windowFrame();
        // With a saved frame of 600 by 400 at (100, 80) and a first pane that made the window 480
        // by 320, the window ends up 480 by 320 at (100, 80).
        setWindowFrame(QRect(saved->topLeft(), current.size()));
    } else {
        const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = windowFrame();
            frame.moveCenter(screen->availableGeometry().center());
            setWindowFrame(frame);
        }
    }
    return m_window.get();
}

TRVPreferenceWindowController::Pane TRVPreferenceWindowController::prefPaneWithIdentifier(const QString& identifier) const
{
    // An unknown identifier gives a null pane, which callers test for.
    return m_prefPanes.value(identifier);
}

// The answers to the two category messages are asked once and kept, so a delegate that starts or
// stops supporting them has to be set again. Support for the other messages is asked at each use.
// A null delegate clears both flags.
void TRVPreferenceWindowController::setDelegate(TRVPreferenceWindowControllerDelegate* delegate)
{
    using Message = TRVPreferenceWindowControllerDelegate::Message;
    m_delegate = delegate;
    m_pp_delegateRespondsToCategoryForPreferencePane =
        delegate && delegate->respondsTo(Message::categoryForPreferencePaneDefaultCategory);
    m_pp_delegateRespondsToDisplayNameForCategory = delegate && delegate->respondsTo(Message::displayNameForCategory);
}

bool TRVPreferenceWindowController::sortByCategory() const
{
    return m_iconView->sortByCategory();
}

void TRVPreferenceWindowController::setSortByCategory(bool sortByCategory)
{
    if (sortByCategory == m_iconView->sortByCategory())
        return;
    m_iconView->setSortByCategory(sortByCategory);
    // With no pane active, showing the grid again fits the window to the size it has after
    // regrouping. An active pane is left undisturbed.
    if (!m_activePane)
        toolbarShowAll();
}

std::optional<QStringList> TRVPreferenceWindowController::categorySortOrder() const
{
    return m_iconView->categorySortOrder();
}

void TRVPreferenceWindowController::setCategorySortOrder(const std::optional<QStringList>& order)
{
    m_iconView->setCategorySortOrder(order);
}

// The identifier should equal pane->identifier(): grid icons send the pane's own identifier, which
// is then looked up under this key. A null pane or a taken identifier is refused before the
// delegate is asked.
bool TRVPreferenceWindowController::addPaneWithIdentifier(const Pane& pane, const QString& identifier)
{
    using Message = TRVPreferenceWindowControllerDelegate::Message;
    if (!pane || m_prefPanes.contains(identifier))
        return false;
    if (m_delegate && m_delegate->respondsTo(Message::shouldLoadPreferencePane)
        && !m_delegate->shouldLoadPreferencePane(identifier))
        return false;
    // The count before insertion is the pane's place, so the first pane gets 0 and the third gets
    // 2. This overwrites an order the pane had before; to move a pane, set its order after adding
    // it.
    pane->setSortOrder(quint64(m_prefPanes.size()));
    m_prefPanes.insert(identifier, pane);
    m_iconView->addIcon(iconForPrefPane(pane));
    return true;
}

void TRVPreferenceWindowController::addPluginsOfTypeFromPath(const QString& extension, const QString& folderPath)
{
    const QDir folder(folderPath);
    // The extension comes without its dot: "plugin" matches "*.plugin". Sorting by name makes the
    // order of loading, and with it the toolbar order, repeatable. A missing folder gives an empty
    // list.
    const QStringList names = folder.entryList({QStringLiteral("*.") + extension},
                                               QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        addPluginFromPath(folder.filePath(name));
}

void TRVPreferenceWindowController::addPluginFromPath(const QString& path)
{
    using Message = TRVPreferenceWindowControllerDelegate::Message;
    QString reason;
    // The checks run from left to right and stop at the first failure, so the reason stays empty
    // unless the path check itself turned the plug-in down; then a second warning gives it.
    if (!QFileInfo(path).isDir() || !QFileInfo::exists(path + QStringLiteral("/Info.plist"))
        || !TRVPlugInPreferencePane::isTrustedPlugInPath(path, &reason)) {
        qWarning("%s", qUtf8Printable(stringWithFormat(QStringLiteral("error loading bundle: %@"), {path})));
        if (!reason.isEmpty())
            qWarning("%s", qUtf8Printable(reason));
        return;
    }
    qInfo("%s", qUtf8Printable(stringWithFormat(QStringLiteral("loaded: %@"), {QDir::cleanPath(path)})));
    const Bundle bundle(path);
    const QString identifier = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")).toString();
    if (identifier.isEmpty() || m_prefPanes.contains(identifier))
        return;
    // Asked before the pane object is made, so a declined plug-in goes no further.
    // addPaneWithIdentifier() asks the same question again, so the delegate must give the same
    // answer both times.
    if (m_delegate && m_delegate->respondsTo(Message::shouldLoadPreferencePane)
        && !m_delegate->shouldLoadPreferencePane(identifier)) {
        qWarning("%s", qUtf8Printable(stringWithFormat(QStringLiteral("delegate did not approve plugin %@"),
                                                       {identifier})));
        return;
    }
    auto pane = std::make_shared<TRVPlugInPreferencePane>(path);
    // A shell has no label, icon, category or pane to show: leave it out.
    if (pane->state() == TRVPlugInPreferencePane::State::shell)
        return;
    // The delegate hears of the load only when the pane was really added.
    if (addPaneWithIdentifier(pane, identifier) && m_delegate
        && m_delegate->respondsTo(Message::didLoadPreferencePane))
        m_delegate->didLoadPreferencePane(identifier);
}

// Leaves the content view and title as they are; the caller has to show something else. With no
// active pane it does nothing and still returns true.
bool TRVPreferenceWindowController::deselectActivePane()
{
    using Hook = TRVPrefPaneProtocol::Hook;
    using Message = TRVPreferenceWindowControllerDelegate::Message;
    if (!m_activePane)
        return true;
    // The copy keeps the pane alive through its own hooks, even if one of them changes the active
    // pane. The pane counts as active until the last hook has returned.
    const Pane pane = m_activePane;
    if (pane->respondsTo(Hook::willUnselect))
        pane->willUnselect();
    if (m_delegate && m_delegate->respondsTo(Message::didUnselectPreferencePane))
        m_delegate->didUnselectPreferencePane(pane->identifier());
    if (pane->respondsTo(Hook::didUnselect))
        pane->didUnselect();
    m_activePane.reset();
    return true;
}

// Switches panes in a fixed order that hooks may rely on: the old pane's willUnselect, the
// delegate's willSelect, the new pane's willSelect, the change of view, then the didUnselect calls
// and the new pane's didSelect. Both checks that can fail come before the first of these, so a
// failed selection leaves the shown pane untouched.
bool TRVPreferenceWindowController::selectPaneWithIdentifier(const QString& identifier)
{
    using Hook = TRVPrefPaneProtocol::Hook;
    using Message = TRVPreferenceWindowControllerDelegate::Message;
    const Pane pane = prefPaneWithIdentifier(identifier);
    if (!pane)
        return false;
    // Choosing the shown pane again succeeds without running a hook.
    if (pane == m_activePane)
        return true;
    // Must come before mainView(), since a pane may create its view in this hook.
    if (pane->respondsTo(Hook::loadMainView))
        pane->loadMainView();
    QWidget* view = pane->mainView();
    if (!view) {
        qWarning("%s", qUtf8Printable(stringWithFormat(QStringLiteral("Preference Pane \"%@\" has no view"),
                                                       {pane->identifier()})));
        return false;
    }

    const Pane previous = m_activePane;
    if (previous && previous->respondsTo(Hook::willUnselect))
        previous->willUnselect();
    if (m_delegate && m_delegate->respondsTo(Message::willSelectPreferencePane))
        m_delegate->willSelectPreferencePane(identifier);
    if (pane->respondsTo(Hook::willSelect))
        pane->willSelect();
    m_window->setWindowTitle(pane->label());
    // Asked for compatibility with panes that expect it; the window's style alone decides resizing.
    if (pane->respondsTo(Hook::shouldResize))
        (void)pane->shouldResize();
    // Read after willSelect(), so a pane can still adjust its limits there, and before
    // changeContentView(), which applies them. A pane without the hook gets an invalid size, so
    // the previous pane's limits do not linger.
    m_paneMinSize = pane->respondsTo(Hook::minSize) ? ceilSize(pane->minSize()) : QSize();
    m_paneMaxSize = pane->respondsTo(Hook::maxSize) ? ceilSize(pane->maxSize()) : QSize();
    changeContentView(view);
    if (previous) {
        if (m_delegate && m_delegate->respondsTo(Message::didUnselectPreferencePane))
            m_delegate->didUnselectPreferencePane(previous->identifier());
        if (previous->respondsTo(Hook::didUnselect))
            previous->didUnselect();
    }
    if (pane->respondsTo(Hook::didSelect))
        pane->didSelect();
    // Changed last: a hook that runs during the switch still finds the previous pane active.
    m_activePane = pane;
    setSelectedToolbarItemIdentifier(identifier);
    return true;
}

bool TRVPreferenceWindowController::selectIconViewPane()
{
    deselectActivePane();
    toolbarShowAll();
    return true;
}

// The delegate has the last word and gets the pane's own category as its default. For an unknown
// identifier that default is a null string.
QString TRVPreferenceWindowController::categoryForIdentifier(const QString& identifier) const
{
    const Pane pane = prefPaneWithIdentifier(identifier);
    const QString category = pane ? pane->category() : QString();
    if (m_delegate && m_pp_delegateRespondsToCategoryForPreferencePane)
        return m_delegate->categoryForPreferencePaneDefaultCategory(identifier, category);
    return category;
}

QStringList TRVPreferenceWindowController::categories() const
{
    QStringList categories;
    for (auto it = m_prefPanes.cbegin(); it != m_prefPanes.cend(); ++it) {
        const QString category = categoryForIdentifier(it.key());
        // Keeps the first appearance of a category: panes in A, B and A give A, B.
        if (!categories.contains(category))
            categories.append(category);
    }
    return categories;
}

// Tries the delegate first, then the pane, then falls back to the raw category. No value from the
// delegate or a null string from the pane means "not given"; an empty but non-null string counts
// as a name and is returned.
QString TRVPreferenceWindowController::categoryDisplayNameForIdentifier(const QString& identifier) const
{
    const QString category = categoryForIdentifier(identifier);
    if (m_delegate && m_pp_delegateRespondsToDisplayNameForCategory) {
        if (std::optional<QString> name = m_delegate->displayNameForCategory(category))
            return *name;
    }
    const Pane pane = prefPaneWithIdentifier(identifier);
    if (pane && pane->respondsTo(TRVPrefPaneProtocol::Hook::categoryDisplayName)) {
        const QString name = pane->categoryDisplayName();
        if (!name.isNull())
            return name;
    }
    return category;
}

std::shared_ptr<TRVPrefPaneIcon> TRVPreferenceWindowController::iconForPrefPane(const Pane& pane)
{
    auto icon = std::make_shared<TRVPrefPaneIcon>(pane->identifier(), pane->icon(), pane->label());
    icon->setCategory(pane->category());
    icon->setTarget(this);
    // The icon holds a plain pointer to the controller, so it must not be clicked after the
    // controller is gone.
    icon->setSelector([this](const TRVPrefPaneIcon& sender) { toolbarShowPane(sender.itemIdentifier()); });
    return icon;
}

// The constructor calls this before a pane can have been added, so the grid starts empty and
// addPaneWithIdentifier() fills it.
void TRVPreferenceWindowController::createIconViewPane()
{
    if (m_iconView)
        return;
    TRVPrefPaneIconView::IconList icons;
    for (const Pane& pane : std::as_const(m_prefPanes)) {
        if (pane->mainView())
            icons.append(iconForPrefPane(pane));
    }
    m_iconView = std::make_unique<TRVPrefPaneIconView>(this, icons, iconViewColumns);
}

QRect TRVPreferenceWindowController::windowFrame() const
{
    // Qt's geometry() leaves out the title bar and borders. Saving, restoring and fitting all use
    // this same rectangle, so the window does not creep by the height of its title bar.
    return m_window->geometry();
}

void TRVPreferenceWindowController::setWindowFrame(const QRect& frame)
{
    // Lift the limits first: they are for the user's resizing, not for fitting a pane.
    m_window->setMinimumSize(0, 0);
    // A window that was fixed at 480 by 320 would otherwise refuse to grow to 600 by 400 for the
    // next pane.
    m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_window->setGeometry(frame);
    // The limits return after the geometry is set, so a size outside them is pulled to the nearest
    // limit. A window without the resizable style is pinned to exactly this size.
    if (m_styleMask & ResizableWindowMask)
        applyPaneSizeLimits();
    else
        m_window->setFixedSize(frame.size());
}

void TRVPreferenceWindowController::applyPaneSizeLimits()
{
    if (m_paneMinSize.isValid())
        m_window->setMinimumSize(m_paneMinSize);
    if (m_paneMaxSize.isValid())
        m_window->setMaximumSize(m_paneMaxSize);
}

QRect TRVPreferenceWindowController::frameForContentSize(QSize contentSize) const
{
    const QRect current = windowFrame();
    // The content sits below the toolbar; the top edge stays where it is (desktop y runs downwards).
    const int toolbarHeight = m_toolbar && !m_toolbar->isHidden() ? m_toolbar->sizeHint().height() : 0;
    // Content of 600 by 400 under a toolbar 50 high gives a frame of 600 by 450 at the same
    // corner. A toolbar whose window has not been shown yet does not count as hidden, so the first
    // fit includes it.
    return QRect(current.topLeft(), contentSize + QSize(0, toolbarHeight));
}

void TRVPreferenceWindowController::changeContentView(QWidget* view)
{
    // The size is read before the view goes into the window, whose layout would stretch it to the
    // current window size.
    const QSize size = view == m_iconView.get() ? m_iconView->frame().size().toSize() : view->size();
    const QRect frame = frameForContentSize(size);
    if (m_window->centralWidget() != view) {
        // Take the old view back: it belongs to its pane, the grid or us, never to the window.
        if (QWidget* old = m_window->takeCentralWidget())
            old->hide();
        // The show() below is needed because a view that was swapped out earlier has been hidden.
        m_window->setCentralWidget(view);
        view->show();
    }
    setWindowFrame(frame);
}

// The actions belong to the window and work while it is active, whichever of its controls has the
// focus.
void TRVPreferenceWindowController::addPaneSwitchingShortcuts()
{
    const auto addShortcuts = [this](const QList<QKeySequence>& keys, int step) {
        auto* action = new QAction(m_window.get());
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, step] { selectNeighbouringPane(step); });
        m_window->addAction(action);
    };
    addShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1);
    // Shift-Tab arrives as Backtab from most keyboards, as Tab with Shift from some.
    addShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
                 -1);
}

// Steps through the panes in toolbar order and wraps at both ends. With three panes, a step of 1
// from index 2 gives (2 + 1 + 3) % 3 = 0, and a step of -1 from index 0 gives 2.
void TRVPreferenceWindowController::selectNeighbouringPane(int step)
{
    const QStringList identifiers = validPrefPaneIdentifiers();
    const qsizetype count = identifiers.size();
    qsizetype index = m_activePane ? identifiers.indexOf(m_prefPanes.key(m_activePane)) : -1;
    // With no active pane the start is chosen so that the first step lands on an end: going
    // forward, 2 leads to 0; going back, 0 leads to 2. Without panes the loop below does not run,
    // so there is no division by zero.
    if (index < 0)
        index = step > 0 ? count - 1 : 0;
    // A pane that cannot be shown is passed over.
    for (qsizetype tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (selectPaneWithIdentifier(identifiers.at(index))) {
            focusFirstControlOfActivePane();
            return;
        }
    }
}

void TRVPreferenceWindowController::focusFirstControlOfActivePane()
{
    QWidget* view = m_activePane ? m_activePane->mainView() : nullptr;
    if (!view)
        return;
    // The focus chain is a ring through the whole window, toolbar included, so the walk ends when
    // it is back at the view, and widgets outside the view are skipped. Visibility is tested
    // relative to the view, so it does not depend on the window being on screen.
    for (QWidget* widget = view->nextInFocusChain(); widget != view; widget = widget->nextInFocusChain()) {
        if (view->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(view)
            && widget->isEnabled()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QStringList TRVPreferenceWindowController::validPrefPaneIdentifiers() const
{
    QList<Pane> panes = m_prefPanes.values();
    // The stable sort keeps panes of equal sort order in the order in which the container gave
    // them.
    std::stable_sort(panes.begin(), panes.end(), [](const Pane& left, const Pane& right) {
        return left->sortOrder() < right->sortOrder();
    });
    QStringList identifiers;
    for (const Pane& pane : std::as_const(panes))
        identifiers.append(m_prefPanes.key(pane));
    return identifiers;
}

void TRVPreferenceWindowController::toolbarShowAll()
{
    deselectActivePane();
    m_window->setWindowTitle(m_title);
    // Cleared before the change of view, or the grid would be held to the limits of the last pane.
    m_paneMinSize = {};
    m_paneMaxSize = {};
    changeContentView(m_iconView.get());
    m_window->setCanZoom(false);
}

void TRVPreferenceWindowController::toolbarShowPane(const QString& itemIdentifier)
{
    // Qt checks a clicked item by itself, before it is known whether its pane can be shown, so the
    // mark has to be put right afterwards.
    selectPaneWithIdentifier(itemIdentifier);
    // A pane that could not be shown leaves the item of the shown one selected.
    if (m_activePane)
        setSelectedToolbarItemIdentifier(m_activePane->identifier());
}

// Returns a new action without a parent, which the caller must delete, or null for the separator
// and for unknown identifiers.
QAction* TRVPreferenceWindowController::toolbarItemForItemIdentifier(const QString& itemIdentifier)
{
    QAction* item = nullptr;
    if (itemIdentifier == showAllItemIdentifier) {
        item = new QAction(QPixmap::fromImage(TRVNamedImage::imageNamed(showAllImageName)),
                           localized(QStringLiteral("TRVPWShowAll")));
        connect(item, &QAction::triggered, this, &TRVPreferenceWindowController::toolbarShowAll);
    } else if (const Pane pane = prefPaneWithIdentifier(itemIdentifier)) {
        item = new QAction(QPixmap::fromImage(pane->icon()), pane->label());
        connect(item, &QAction::triggered, this, [this, itemIdentifier] { toolbarShowPane(itemIdentifier); });
    } else {
        return nullptr;
    }
    // The object name carries the identifier; the selection code tells items apart by it.
    item->setObjectName(itemIdentifier);
    item->setEnabled(true);
    return item;
}

QStringList TRVPreferenceWindowController::toolbarDefaultItemIdentifiers() const
{
    QStringList identifiers;
    // These two entries are why window() makes index 2 the first moveable one.
    if (m_usesConfigurationPane)
        identifiers << showAllItemIdentifier << separatorItemIdentifier;
    return identifiers + validPrefPaneIdentifiers();
}

QStringList TRVPreferenceWindowController::toolbarAllowedItemIdentifiers() const
{
    // Nothing beyond the default items is allowed, so customizing cannot bring in others.
    return toolbarDefaultItemIdentifiers();
}

QStringList TRVPreferenceWindowController::toolbarSelectableItemIdentifiers() const
{
    QStringList identifiers;
    // The separator is left out, since it cannot be selected.
    if (m_usesConfigurationPane)
        identifiers << showAllItemIdentifier;
    return identifiers + validPrefPaneIdentifiers();
}

QString TRVPreferenceWindowController::selectedToolbarItemIdentifier() const
{
    // Reads the real check mark, not the remembered identifier, so the result is null until the
    // toolbar exists and an item is checked.
    const QAction* checked = m_selectableItems ? m_selectableItems->checkedAction() : nullptr;
    return checked ? checked->objectName() : QString();
}

void TRVPreferenceWindowController::setSelectedToolbarItemIdentifier(const QString& identifier)
{
    // Remembered even before there is a toolbar, so that toolbarDidReloadItems() can apply it
    // later.
    m_selectedItemIdentifier = identifier;
    if (!m_selectableItems)
        return;
    for (QAction* item : m_selectableItems->actions()) {
        // The exclusive group unchecks the previous item. setChecked() does not emit triggered, so
        // this cannot start another selection. An identifier without an item leaves the check mark
        // where it is.
        if (item->objectName() == identifier)
            item->setChecked(true);
    }
}

bool TRVPreferenceWindowController::respondsToAction(const QString& action) const
{
    return action == QLatin1String("toolbarShowAll") || action == QLatin1String("toolbarShowPane:");
}

void TRVPreferenceWindowController::performAction(const QString& action, QObject* sender)
{
    if (action == QLatin1String("toolbarShowAll")) {
        toolbarShowAll();
    } else if (action == QLatin1String("toolbarShowPane:")) {
        // The pane is known solely from the sending item; a null sender or one of another type is
        // ignored.
        if (const auto* item = qobject_cast<const TRVToolbarItem*>(sender))
            toolbarShowPane(item->itemIdentifier());
    }
}

void TRVPreferenceWindowController::windowWillClose()
{
    // Closing runs the same unselect hooks as quitting. Closing and then quitting runs them twice
    // for the same pane, so they must bear repetition.
    applicationWillTerminate();
}

void TRVPreferenceWindowController::windowDidMove()
{
    if (m_autosaveName.isEmpty())
        return;
    // The platform's layout: the window's frame, then the visible frame of its screen.
    const QRect frame = windowFrame();
    const QScreen* screen = m_window->screen();
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    // A window at (100, 80) of 600 by 400 on a 1920 by 1040 area is stored as "100 80 600 400 0 0
    // 1920 1040 ". savedFrame() reads back the first four numbers.
    const QString text = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 ")
                             .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                             .arg(visible.x()).arg(visible.y()).arg(visible.width()).arg(visible.height());
    UserDefaults::standardUserDefaults().setObjectForKey(text, frameDefaultsKey(m_autosaveName));
}

// The standard size is that of the content, so the toolbar height is added to it. Without a pane
// that gives one, the current frame is returned and zooming changes nothing.
QRect TRVPreferenceWindowController::windowWillUseStandardFrameDefaultFrame(const QRect&) const
{
    if (m_activePane && m_activePane->respondsTo(TRVPrefPaneProtocol::Hook::standardSize))
        return frameForContentSize(ceilSize(m_activePane->standardSize()));
    return windowFrame();
}

void TRVPreferenceWindowController::windowDidBecomeMain()
{
    if (m_activePane && m_activePane->respondsTo(TRVPrefPaneProtocol::Hook::panelDidBecomeMain))
        m_activePane->panelDidBecomeMain();
}

void TRVPreferenceWindowController::applicationWillTerminate()
{
    // The pane stays the active one: showing the window again selects nothing anew.
    if (!m_activePane)
        return;
    if (m_activePane->respondsTo(TRVPrefPaneProtocol::Hook::willUnselect))
        m_activePane->willUnselect();
    if (m_activePane->respondsTo(TRVPrefPaneProtocol::Hook::didUnselect))
        m_activePane->didUnselect();
}

QString TRVPreferenceWindowController::frameDefaultsKey(const QString& autosaveName)
{
    return stringWithFormat(QStringLiteral("NSWindow Frame %@"), {autosaveName});
}

std::optional<QRect> TRVPreferenceWindowController::savedFrame(const QString& autosaveName)
{
    if (autosaveName.isEmpty())
        return std::nullopt;
    const QVariant stored = UserDefaults::standardUserDefaults().objectForKey(frameDefaultsKey(autosaveName));
    // Checked before the conversion, because a QVariant of another type, such as a number, could
    // also turn into text.
    if (stored.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    // The trailing space yields an empty last field, so a stored frame splits into nine; four are
    // enough here.
    const QStringList fields = stored.toString().split(u' ');
    if (fields.size() < 4)
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = fields.at(i).toDouble(&ok);
        // A damaged entry counts as none: the window is centred instead of placed off any screen.
        if (!ok || !std::isfinite(values[i]) || std::abs(values[i]) > 1e6)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    // Fractions are accepted and rounded, so 100.5 becomes 101; the bound of a million above keeps
    // the values within the range of int.
    return QRect(int(std::lround(values[0])), int(std::lround(values[1])), int(std::lround(values[2])),
                 int(std::lround(values[3])));
}

bool TRVPreferenceWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window.get()) {
        switch (event->type()) {
        case QEvent::Move:
            windowDidMove();
            break;
        case QEvent::Close:
            windowWillClose();
            break;
        case QEvent::WindowActivate:
            windowDidBecomeMain();
            break;
        case QEvent::WindowStateChange:
            // Zooming goes to the pane's standard size, not to the whole screen.
            if (m_window->windowState() & Qt::WindowMaximized) {
                // Dropping the maximized state sends another state change, which finds the flag
                // cleared and stops there. It has to go before the new frame is set, since the
                // frame is meant for a normal window.
                m_window->setWindowState(m_window->windowState() & ~Qt::WindowMaximized);
                setWindowFrame(windowWillUseStandardFrameDefaultFrame(windowFrame()));
            }
            break;
        default:
            break;
        }
    }
    // The events are merely observed; the base class returns false, so the window still handles
    // them itself.
    return QObject::eventFilter(watched, event);
}
