/*
 * Checks which items a toolbar shows, how its delegate enables them, how its configuration is
 * stored and how the customization palette edits it. Each toolbar made by makeWindow has the same
 * identifier, so a later one picks up the order, sizes and visibility of an earlier one through
 * the user defaults alone. The fixture clears that entry before and after each test, since it
 * would otherwise leak into the next. The palette edits the toolbar it was given, so its effects
 * are mostly read from the toolbar.
 */
#include "Toolbar/TRVToolbar.h"

#include "Toolbar/TRVToolbarCustomizationPalette.h"
#include "Toolbar/TRVToolbarDelegate.h"
#include "Toolbar/TRVToolbarItem.h"
#include "UserDefaults/UserDefaults.h"

#include "TestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

const QString toolbarIdentifier = QStringLiteral("TRVToolbarTestToolbar");

// Items "One" to "Three" as buttons and "Search" as a view: in the default set, never allowed alone.
class ToolbarDelegate : public TRVToolbarDelegate
{
public:
    QStringList toolbarAllowedItemIdentifiers(const TRVToolbar&) const override
    {
        return {TRVToolbar::spaceItemIdentifier, TRVToolbar::flexibleSpaceItemIdentifier, QStringLiteral("One"),
                QStringLiteral("Two"), QStringLiteral("Three")};
    }
    QStringList toolbarDefaultItemIdentifiers(const TRVToolbar&) const override
    {
        return {QStringLiteral("One"), QStringLiteral("Two"), TRVToolbar::flexibleSpaceItemIdentifier,
                QStringLiteral("Search")};
    }
    TRVToolbarItem* toolbarItemForItemIdentifier(TRVToolbar&, const QString& identifier, bool) override
    {
        // An identifier outside this list gets null, and the toolbar then leaves the item out, as
        // with "Gone" in a stored configuration.
        if (!QStringList{"One", "Two", "Three", "Search"}.contains(identifier))
            return nullptr;
        ++madeItems;
        auto* item = new TRVToolbarItem(identifier);
        item->setLabel(identifier);
        // There is one search field for all toolbars, and a widget has one parent at a time, so
        // two live toolbars could not both show it.
        if (identifier == QLatin1String("Search"))
            item->setView(searchField);
        return item;
    }
    // Matches no item until a test names one, so all items start enabled.
    bool validateToolbarItem(const TRVToolbarItem& item) const override { return item.itemIdentifier() != disabled; }

    // The QPointer becomes null when a parent widget deletes the field, so the delete in TearDown
    // is harmless whether the field went with its window or outlived it.
    QPointer<QLineEdit> searchField = new QLineEdit;
    QString disabled;
    int madeItems = 0;
};

class TRVToolbarTest : public ::testing::Test
{
protected:
    // Clears the entry at the start as well, in case an earlier run ended before its TearDown.
    void SetUp() override { forget(); }
    void TearDown() override
    {
        delete delegate.searchField;
        forget();
    }
    static void forget()
    {
        UserDefaults::standardUserDefaults().removeObjectForKey(
            TRVToolbar::configurationDefaultsKey(toolbarIdentifier));
    }
    // A window with a new toolbar, as a new document window makes it.
    std::unique_ptr<QMainWindow> makeWindow()
    {
        auto window = std::make_unique<QMainWindow>();
        // The window is the toolbar's parent, so dropping the returned pointer destroys both.
        auto* toolbar = new TRVToolbar(toolbarIdentifier, window.get());
        toolbar->setAllowsUserCustomization(true);
        toolbar->setAutosavesConfiguration(true);
        toolbar->setDelegate(&delegate);
        window->addToolBar(toolbar);
        return window;
    }
    static TRVToolbar* toolbarOf(const std::unique_ptr<QMainWindow>& window)
    {
        return window->findChild<TRVToolbar*>();
    }

    // Tests keep their windows in local variables, which are gone before this member, so the
    // delegate outlives each toolbar that uses it.
    ToolbarDelegate delegate;
};

} // namespace

TEST_F(TRVToolbarTest, NewToolbarShowsTheDefaultSetWithTheSearchFieldAsItsView)
{
    const auto window = makeWindow();
    TRVToolbar* toolbar = toolbarOf(window);
    EXPECT_EQ(toolbar->itemIdentifiers(), delegate.toolbarDefaultItemIdentifiers(*toolbar));
    ASSERT_NE(toolbar->itemWithIdentifier(QStringLiteral("Search")), nullptr);
    // The field sits in a container inside the toolbar, hence the two steps up.
    EXPECT_EQ(delegate.searchField->parentWidget()->parentWidget(), toolbar);
}

TEST_F(TRVToolbarTest, ItemsAreEnabledByTheDelegateAtEachValidation)
{
    const auto window = makeWindow();
    TRVToolbar* toolbar = toolbarOf(window);
    TRVToolbarItem* two = toolbar->itemWithIdentifier(QStringLiteral("Two"));
    EXPECT_TRUE(two->isEnabled());
    delegate.disabled = QStringLiteral("Two");
    // Changing the delegate's answer has no effect on its own; the toolbar asks again when it
    // validates.
    toolbar->validateVisibleItems();
    EXPECT_FALSE(two->isEnabled());
    // The action is found by its object name, the item's identifier. It must follow the item,
    // since it is what the user sees.
    const QAction* button = toolbar->findChild<QAction*>(QStringLiteral("Two"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(TRVToolbarTest, OrderSizeModeAndVisibilitySurviveANewToolbar)
{
    {
        // The inner block destroys the first window and toolbar, so the second can learn the
        // changes only from the stored configuration.
        const auto window = makeWindow();
        TRVToolbar* toolbar = toolbarOf(window);
        // The default order One, Two, space, Search becomes Two, One, space, Search, and the next
        // line puts Three in front.
        toolbar->moveItem(0, 1);
        toolbar->insertItemWithItemIdentifierAtIndex(QStringLiteral("Three"), 0);
        toolbar->setSizeMode(TRVToolbar::SizeModeSmall);
        toolbar->setDisplayMode(TRVToolbar::DisplayModeIconOnly);
        toolbar->setShown(false);
    }
    const auto window = makeWindow();
    TRVToolbar* toolbar = toolbarOf(window);
    EXPECT_EQ(toolbar->itemIdentifiers(),
              (QStringList{"Three", "Two", "One", TRVToolbar::flexibleSpaceItemIdentifier, "Search"}));
    EXPECT_EQ(toolbar->sizeMode(), TRVToolbar::SizeModeSmall);
    EXPECT_EQ(toolbar->iconSize(), QSize(24, 24));
    EXPECT_EQ(toolbar->displayMode(), TRVToolbar::DisplayModeIconOnly);
    EXPECT_FALSE(toolbar->isShown());
}

TEST_F(TRVToolbarTest, StoredConfigurationSkipsUnknownIdentifiersAndDamagedValues)
{
    // Written before the toolbar exists, because it is read while the toolbar is set up. 99 is no
    // size mode, and the display mode is text instead of a number.
    UserDefaults::standardUserDefaults().setObjectForKey(
        QVariantMap{{TRVToolbar::itemIdentifiersKey, QStringList{"Two", "Gone", "One"}},
                    {TRVToolbar::sizeModeKey, 99},
                    {TRVToolbar::displayModeKey, QStringLiteral("text")}},
        TRVToolbar::configurationDefaultsKey(toolbarIdentifier));
    const auto window = makeWindow();
    TRVToolbar* toolbar = toolbarOf(window);
    // The known identifiers keep their stored order, and the default set does not fill the gap.
    EXPECT_EQ(toolbar->itemIdentifiers(), (QStringList{"Two", "One"}));
    EXPECT_EQ(toolbar->sizeMode(), TRVToolbar::SizeModeDefault);
    EXPECT_EQ(toolbar->displayMode(), TRVToolbar::DisplayModeDefault);
}

TEST_F(TRVToolbarTest, PaletteOffersSpacesAgainAndOtherItemsOnceButNeverTheSearchFieldAlone)
{
    const auto window = makeWindow();
    TRVToolbar* toolbar = toolbarOf(window);
    TRVToolbarCustomizationPalette palette(toolbar);
    // One and Two are missing because the toolbar already shows them. The flexible space is in the
    // toolbar too but is offered again, since spaces may repeat.
    EXPECT_EQ(palette.availableItemIdentifiers(),
              (QStringList{TRVToolbar::spaceItemIdentifier, TRVToolbar::flexibleSpaceItemIdentifier, "Three"}));

    toolbar->removeItemAtIndex(int(toolbar->itemIdentifiers().indexOf(QStringLiteral("Search"))));
    EXPECT_FALSE(toolbar->itemIdentifiers().contains(QStringLiteral("Search")));
    // The search field is not among the allowed identifiers, so even after its removal the palette
    // does not offer it; the default set is the way back.
    EXPECT_FALSE(palette.availableItemIdentifiers().contains(QStringLiteral("Search")));
    // The field stays alive, hidden, for the day it comes back.
    ASSERT_TRUE(delegate.searchField);
    EXPECT_TRUE(delegate.searchField->isHidden());

    palette.useDefaultSet();
    EXPECT_EQ(toolbar->itemIdentifiers(), delegate.toolbarDefaultItemIdentifiers(*toolbar));
    // The four rows are One, Two, the flexible space and Search: spaces have rows of their own.
    EXPECT_EQ(palette.currentItemsList()->count(), 4);
}

TEST_F(TRVToolbarTest, PaletteAddsAfterTheSelectedRowAndKeepsFixedLeadingItems)
{
    const auto window = makeWindow();
    TRVToolbar* toolbar = toolbarOf(window);
    // Item 0 is now fixed, and moving or removing starts at index 1.
    toolbar->setFirstMoveableItemIndex(1);
    TRVToolbarCustomizationPalette palette(toolbar);
    palette.availableItemsList()->setCurrentRow(2); // "Three"
    // Row 1 is Two, so the new item goes in at index 2, before the flexible space.
    palette.currentItemsList()->setCurrentRow(1);
    palette.addSelectedItem();
    EXPECT_EQ(toolbar->itemIdentifiers().mid(0, 3), (QStringList{"One", "Two", "Three"}));

    // Row 0 is the fixed item, so neither the removal nor the move may change it.
    palette.currentItemsList()->setCurrentRow(0);
    palette.removeSelectedItem();
    palette.moveSelectedItem(1);
    EXPECT_EQ(toolbar->itemIdentifiers().first(), QStringLiteral("One"));
    // The limit holds for the toolbar itself as well as the palette: nothing can be moved in front
    // of the fixed item.
    toolbar->moveItem(1, 0);
    EXPECT_EQ(toolbar->itemIdentifiers().first(), QStringLiteral("One"));
}
