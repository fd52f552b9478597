/*
 * Checks a context menu that wraps a QMenu, hands out copies of it and pops the wrapped one up
 * over a view. A copy has its own list of items, while triggering a copied item reaches the
 * original action. Showing takes two steps, working out the position and opening the menu, and a
 * subclass that overrides the second lets a test read the position without a popup.
 */
#include "Windows/TRVActionContextMenu.h"

#include "TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Records where the menu would pop up instead of opening it.
class RecordingContextMenu : public TRVActionContextMenu
{
public:
    void showContextMenuForViewAtWindowPosition(QWidget* view, QPoint windowPosition) override
    {
        shownView = view;
        shownAt = windowPosition;
    }
    QWidget* shownView = nullptr;
    QPoint shownAt;
};

QStringList itemTexts(const QMenu& menu)
{
    QStringList texts;
    // Separators become a dash so that they show up in the compared lists.
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

TEST(TRVActionContextMenu, MenuAnswersDistinctCopiesThatLeaveTheWrappedMenuAlone)
{
    TRVActionContextMenu contextMenu;
    contextMenu.addMenuItem(new QAction(QStringLiteral("Add")));
    contextMenu.addSeparatorItem();

    const std::unique_ptr<QMenu> first = contextMenu.menu();
    const std::unique_ptr<QMenu> second = contextMenu.menu();
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first.get(), contextMenu.wrappedMenu());
    EXPECT_EQ(itemTexts(*first), (QStringList{QStringLiteral("Add"), QStringLiteral("-")}));

    first->addAction(QStringLiteral("Extra"));
    EXPECT_EQ(itemTexts(*contextMenu.wrappedMenu()), (QStringList{QStringLiteral("Add"), QStringLiteral("-")}));

    // Items added later do not reach a copy taken before.
    contextMenu.addMenuItem(new QAction(QStringLiteral("Later")));
    EXPECT_EQ(itemTexts(*second), (QStringList{QStringLiteral("Add"), QStringLiteral("-")}));
}

TEST(TRVActionContextMenu, ACopiedItemTriggersTheOriginal)
{
    TRVActionContextMenu contextMenu;
    auto* original = new QAction(QStringLiteral("Remove"));
    contextMenu.addMenuItem(original);
    // Listens on the original, while the trigger below comes from the copy.
    QSignalSpy triggered(original, &QAction::triggered);

    const std::unique_ptr<QMenu> copy = contextMenu.menu();
    copy->actions().constFirst()->trigger();
    EXPECT_EQ(triggered.count(), 1);
}

TEST(TRVActionContextMenu, RemoveAllItemsEmptiesTheMenu)
{
    TRVActionContextMenu contextMenu;
    // Removing from a menu that is still empty has to work too.
    contextMenu.removeAllItems();
    EXPECT_TRUE(contextMenu.wrappedMenu()->actions().isEmpty());

    contextMenu.addMenuItem(new QAction(QStringLiteral("One")));
    contextMenu.addSeparatorItem();
    contextMenu.addMenuItem(new QAction(QStringLiteral("Three")));
    // The separator counts as an item. Checking for 3 here makes sure the empty list further down
    // comes from the removal.
    ASSERT_EQ(contextMenu.wrappedMenu()->actions().size(), 3);
    contextMenu.removeAllItems();
    EXPECT_TRUE(contextMenu.wrappedMenu()->actions().isEmpty());
}

TEST(TRVActionContextMenu, PopsUpAtTheCentreOfTheViewFrameInWindowCoordinates)
{
    QWidget window;
    window.resize(400, 300);
    // The child widgets live on the stack and are declared after their parents, so they are
    // destroyed first and no parent deletes them.
    QWidget superview(&window);
    superview.setGeometry(30, 50, 300, 200);
    QWidget view(&superview);
    view.setGeometry(10, 20, 100, 40);

    RecordingContextMenu contextMenu;
    contextMenu.showContextMenuForView(&view);
    EXPECT_EQ(contextMenu.shownView, &view);
    // Centre (60, 40) in the superview, which sits at (30, 50) in the window.
    EXPECT_EQ(contextMenu.shownAt, QPoint(90, 90));
}

TEST(TRVActionContextMenu, ShowingPopsTheWrappedMenuUpWithoutBlocking)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    TRVActionContextMenu contextMenu;
    contextMenu.addMenuItem(new QAction(QStringLiteral("Item")));
    // The call has to return with the menu open; a menu run with exec() would block here until it
    // was closed.
    contextMenu.showContextMenuForView(&window);
    EXPECT_TRUE(contextMenu.wrappedMenu()->isVisible());
    // An open popup would keep taking the input, so it is closed before the window goes. The cast
    // is needed because wrappedMenu() answers a const pointer.
    const_cast<QMenu*>(contextMenu.wrappedMenu())->hide();
}
