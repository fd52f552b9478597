/*
 * Wraps one menu that can be filled item by item, replaced whole, popped up over a view or handed
 * out as a copy. Copied items forward their triggers to the originals, so actions stay wired in
 * one place. The wrapped menu is never null, which the other methods rely on.
 */
#include "Windows/TRVActionContextMenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// Copies the state of the moment; later changes to an original do not reach its copy. Submenus are
// copied by recursion.
void copyItems(const QMenu& source, QMenu& target)
{
    for (QAction* original : source.actions()) {
        if (original->isSeparator()) {
            target.addSeparator();
            continue;
        }
        auto* copy = new QAction(original->icon(), original->text(), &target);
        copy->setCheckable(original->isCheckable());
        copy->setChecked(original->isChecked());
        copy->setEnabled(original->isEnabled());
        copy->setVisible(original->isVisible());
        copy->setData(original->data());
        copy->setToolTip(original->toolTip());
        copy->setShortcuts(original->shortcuts());
        copy->setMenuRole(original->menuRole());
        if (const QMenu* submenu = original->menu()) {
            // An action does not own its menu, so the target is made the parent and deletes the
            // submenu copy with itself.
            auto* submenuCopy = new QMenu(submenu->title(), &target);
            copyItems(*submenu, *submenuCopy);
            copy->setMenu(submenuCopy);
        } else {
            // The copy may outlive the original; the guarded pointer then turns null and
            // triggering does nothing.
            QPointer<QAction> guarded(original);
            QObject::connect(copy, &QAction::triggered, copy, [guarded] {
                if (guarded)
                    guarded->trigger();
            });
        }
        target.addAction(copy);
    }
}

} // namespace

TRVActionContextMenu::TRVActionContextMenu()
    : m_menu(std::make_unique<QMenu>())
{
}

TRVActionContextMenu::~TRVActionContextMenu() = default;

void TRVActionContextMenu::addMenuItem(QAction* item)
{
    if (!item)
        return;
    // QMenu::addAction() does not take ownership, so an item without a parent is given one here.
    if (!item->parent())
        item->setParent(m_menu.get());
    m_menu->addAction(item);
}

void TRVActionContextMenu::removeAllItems()
{
    // Walk a copy: removing changes the menu's own list.
    const QList<QAction*> items = m_menu->actions();
    for (QAction* item : items) {
        m_menu->removeAction(item);
        // Items with another owner are only taken off the menu; those the menu owns would
        // otherwise pile up until it is destroyed.
        if (item->parent() == m_menu.get())
            delete item;
    }
}

void TRVActionContextMenu::addSeparatorItem()
{
    auto* separator = new QAction(m_menu.get());
    separator->setSeparator(true);
    addMenuItem(separator);
}

std::unique_ptr<QMenu> TRVActionContextMenu::menu() const
{
    auto copy = std::make_unique<QMenu>(m_menu->title());
    copyItems(*m_menu, *copy);
    return copy;
}

void TRVActionContextMenu::setMenu(std::unique_ptr<QMenu> menu)
{
    // Null stands for an empty menu, which keeps m_menu usable.
    if (!menu)
        menu = std::make_unique<QMenu>();
    // The old menu may be on screen right now; let the event loop finish with it.
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::move(menu);
}

void TRVActionContextMenu::showContextMenuForView(QWidget* view)
{
    if (!view)
        return;
    const QRect frame = view->geometry();
    const QPoint centre(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2);
    QWidget* superview = view->parentWidget();
    // A child's geometry is in its parent's coordinates, so the mapping starts from the parent. A
    // button of 80 by 20 at (10, 30) gives (50, 40) there.
    const QPoint windowPosition = superview ? superview->mapTo(view->window(), centre) : centre;
    showContextMenuForViewAtWindowPosition(view, windowPosition);
}

void TRVActionContextMenu::showContextMenuForViewAtWindowPosition(QWidget* view, QPoint windowPosition)
{
    if (!view)
        return;
    // popup() rather than exec(): the menu tracks on the running event loop, like a context menu
    // opened by a mouse-down.
    m_menu->popup(view->window()->mapToGlobal(windowPosition));
}
