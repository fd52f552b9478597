#pragma once

#include <QPoint>

#include <memory>

class QAction;
class QMenu;
class QWidget;

// A menu that a button pops up as a context menu under itself (the document window's add-barcode
// and action menus).
class TRVActionContextMenu
{
public:
    TRVActionContextMenu();
    virtual ~TRVActionContextMenu();

    TRVActionContextMenu(const TRVActionContextMenu&) = delete;
    TRVActionContextMenu& operator=(const TRVActionContextMenu&) = delete;

    // The menu takes the item over when the item has no owner yet.
    void addMenuItem(QAction* item);
    void removeAllItems();
    void addSeparatorItem();

    // A copy of the wrapped menu with copies of its items as they are now; the wrapped menu itself
    // never leaves this object. Triggering a copied item triggers the original.
    std::unique_ptr<QMenu> menu() const;
    void setMenu(std::unique_ptr<QMenu> menu);

    // Pops the menu up at the centre of the view's frame.
    void showContextMenuForView(QWidget* view);
    // Pops the menu up at a point given in the coordinates of the view's window.
    virtual void showContextMenuForViewAtWindowPosition(QWidget* view, QPoint windowPosition);

    // The wrapped menu, for inspection; callers that hang it somewhere take menu() instead.
    const QMenu* wrappedMenu() const { return m_menu.get(); }

private:
    std::unique_ptr<QMenu> m_menu;
};
