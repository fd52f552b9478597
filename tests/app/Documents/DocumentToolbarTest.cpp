/*
 * Tests the toolbar of a document's window: its items and their order, when they are enabled, what
 * they send, and how a changed set carries over to the next window. The fixture builds a document
 * over a small tree and has it make its window, and the tests then work on the toolbar or on the
 * document behind it. The toolbar's configuration is kept in the standard user defaults, which
 * outlive a document, so the fixture removes it before and after a test. The last test needs no
 * document and sends mouse events straight to two buttons.
 */
#include "Documents/MyDocument.h"

#include "Batch/SequenceSheet.h"
#include "Bundle/Bundle.h"
#include "Documents/ContextMenuButton.h"
#include "Documents/DocumentModel.h"
#include "Documents/DocumentWindow.h"
#include "EntryFixtures.h"
#include "Outline/TRVOutlineView.h"
#include "Toolbar/TRVContextMenuToolbarItem.h"
#include "Toolbar/TRVDelayedPopUpButton.h"
#include "Toolbar/TRVDelayedPopUpButtonCell.h"
#include "Toolbar/TRVToolbar.h"
#include "Toolbar/TRVToolbarCustomizationPalette.h"
#include "UserDefaults/UserDefaults.h"
#include "Windows/TRVActionContextMenu.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace EntryFixtures;

namespace {

// Compared by position, since the flexible space stands in it three times under one identifier.
// The tests that move or remove items count on AddGroup at index 1 and on a single SearchFilter.
const QStringList defaultOrder = {"AddItem",
                                  "AddGroup",
                                  "SequenceEditor",
                                  "RemoveItem",
                                  TRVToolbar::flexibleSpaceItemIdentifier,
                                  "Action",
                                  "export",
                                  "Clipboard",
                                  "SendEmail",
                                  TRVToolbar::flexibleSpaceItemIdentifier,
                                  "FontPanel",
                                  "ColorPanel",
                                  TRVToolbar::flexibleSpaceItemIdentifier,
                                  "SearchFilter"};

void forgetToolbarConfiguration()
{
    UserDefaults::standardUserDefaults().removeObjectForKey(
        TRVToolbar::configurationDefaultsKey(MyDocument::toolbarIdentifier));
}

// A document with its window: root: Box (one), two, three.
class DocumentToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before the document is made, or its toolbar could start from a set that an
        // earlier test left behind.
        forgetToolbarConfiguration();
        DocumentModel::registerClass();
        box = group(QStringLiteral("Box"));
        one = code128(QStringLiteral("one"), QStringLiteral("1"));
        two = code128(QStringLiteral("two"), QStringLiteral("2"));
        three = code128(QStringLiteral("three"), QStringLiteral("3"));
        box->addObjects({one});
        document = std::make_unique<MyDocument>();
        document->documentModel()->realDataRoot()->addObjects({box, two, three});
        document->makeWindowControllers();
        // Filling the tree may have counted as a change. Clearing the count gives the tests a
        // document that has nothing to save.
        document->updateChangeCount(Document::ChangeType::ChangeCleared);
    }
    void TearDown() override
    {
        // The document goes first, so that nothing it stores on closing is left for the next test.
        document.reset();
        forgetToolbarConfiguration();
    }
    TRVToolbar* toolbar() const { return document->toolbar(); }
    bool enabled(const char* identifier) const
    {
        const TRVToolbarItem* item = toolbar()->itemWithIdentifier(QString::fromLatin1(identifier));
        // An ASSERT can't be used in a function that returns a value. A missing item is therefore
        // recorded as a failure, and the null test below keeps it from being followed.
        EXPECT_NE(item, nullptr) << identifier;
        return item && item->isEnabled();
    }
    // The identifiers of the toolbar's widgets and buttons, left to right.
    QStringList shownOrder() const
    {
        QStringList order;
        for (QAction* action : toolbar()->actions()) {
            const QWidget* widget = toolbar()->widgetForAction(action);
            // A widget with a name of its own stands for its item; otherwise the action's name is
            // taken, which covers items without a widget and widgets that were left unnamed.
            order << (widget && !widget->objectName().isEmpty() ? widget->objectName() : action->objectName());
        }
        return order;
    }

    std::unique_ptr<MyDocument> document;
    std::shared_ptr<KWTDataGroupEntry> box;
    std::shared_ptr<KWTGenericBarcode> one, two, three;
};

} // namespace

TEST_F(DocumentToolbarTest, NewWindowShowsTheDefaultItemsWithTheSearchFieldAtTheRightEnd)
{
    EXPECT_EQ(toolbar()->identifier(), QStringLiteral("Stavelo3MainToolbar"));
    EXPECT_EQ(toolbar()->itemIdentifiers(), defaultOrder);
    // The line above checks the toolbar's own list, this one the actions Qt really lays out. The
    // two could drift apart.
    EXPECT_EQ(shownOrder(), defaultOrder);
    const TRVToolbarItem* search = toolbar()->itemWithIdentifier(QStringLiteral("SearchFilter"));
    EXPECT_EQ(search->view(), document->outlet(QStringLiteral("barcodeSearchField")));
    // A picture of the window for whoever reads the test output.
    QWidget* window = document->window();
    window->resize(1100, 420);
    window->show();
    // Waits until the window is on screen, so that the picture shows a window that has been laid
    // out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // save() does not create folders. The path is relative, so the picture lands below the
    // directory the test is run from.
    QDir().mkpath(QStringLiteral("test-output"));
    EXPECT_TRUE(window->grab().save(QStringLiteral("test-output/DocumentToolbarDefaultOrder.png")));
    EXPECT_EQ(
        toolbar()->itemWithIdentifier(QStringLiteral("export"))->toolTip(),
        Bundle::mainBundle().localizedString(QStringLiteral("LSExportMailToolTip"), QStringLiteral("Localizable")));
}

TEST_F(DocumentToolbarTest, ItemsFollowTheSelectionAndTheChangeCount)
{
    // The clipboard rows show that barcodes are counted, not selected rows: Box is one row with
    // one barcode in it and turns the item on, while two barcodes turn it off.
    const struct
    {
        const char* name;
        KWTDataEntryList selection;
        const char* identifier;
        bool enabled;
    } cases[] = {
        {"remove, nothing selected", {}, "RemoveItem", false},
        {"remove, one entry", {two}, "RemoveItem", true},
        {"export, no barcode", {}, "export", false},
        {"export, one barcode", {two}, "export", true},
        {"print, no barcode", {}, "Print", false},
        {"print, one barcode", {two}, "Print", true},
        {"mail, no barcode", {}, "SendEmail", false},
        {"mail, one barcode", {two}, "SendEmail", true},
        {"clipboard, one barcode", {two}, "Clipboard", true},
        {"clipboard, two barcodes", {two, three}, "Clipboard", false},
        {"clipboard, a group of one", {box}, "Clipboard", true},
        {"fonts, nothing selected", {}, "FontPanel", true},
        {"fonts, two barcodes", {two, three}, "FontPanel", true},
    };
    // Print is not in the default set, and enabled() fails for an item that the toolbar does not
    // hold.
    toolbar()->insertItemWithItemIdentifierAtIndex(QStringLiteral("Print"), 0);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Each case starts from an empty selection, so the rows with no entries really test that
        // state and not what the row before had selected.
        document->barcodeOutlineView()->clearSelection();
        document->selectEntrys(each.selection);
        EXPECT_EQ(enabled(each.identifier), each.enabled);
    }
}

TEST_F(DocumentToolbarTest, SaveIsOffAfterASaveAndOnWithTheFirstChange)
{
    // Not a default item either. It starts disabled because the fixture has cleared the change
    // count.
    toolbar()->insertItemWithItemIdentifierAtIndex(QStringLiteral("Save"), 0);
    EXPECT_FALSE(enabled("Save"));
    document->updateChangeCount(Document::ChangeType::ChangeDone);
    EXPECT_TRUE(enabled("Save"));
    document->updateChangeCount(Document::ChangeType::ChangeCleared);
    EXPECT_FALSE(enabled("Save"));
}

TEST_F(DocumentToolbarTest, AddItemOpensTheAddMenuAtOnceAndActionItemSendsNoAction)
{
    QWidget* window = document->window();
    window->move(0, 0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (const char* identifier : {"AddItem", "Action"}) {
        SCOPED_TRACE(identifier);
        // The cast is unchecked, so only identifiers whose items are of this class may be put in
        // the list above.
        auto* item =
            static_cast<TRVContextMenuToolbarItem*>(toolbar()->itemWithIdentifier(QString::fromLatin1(identifier)));
        TRVDelayedPopUpButton* button = item->button();
        QSignalSpy actions(button, &Control::actionSent);
        // Only a press is sent and no release, so the menu has to open from the press alone.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(8, 8), button->mapToGlobal(QPointF(8, 8)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        // Runs the event loop briefly, for a menu that is opened by a posted event or a short
        // timer.
        QTest::qWait(20);
        QMenu* menu = item->menu();
        ASSERT_TRUE(menu->isVisible());
        // One to the right of the button's left edge and 5.5 below its bottom. A button at (10, 4)
        // with a height of 32 gives (11, 41.5), which toPoint() rounds to (11, 42).
        const QPointF position = QPointF(button->mapTo(window, QPoint(0, 0))) + QPointF(1, button->height() + 5.5);
        const QPoint expected = window->mapToGlobal(position.toPoint());
        EXPECT_EQ(menu->pos().x(), expected.x());
        // A menu taller than the room below the button is moved up by the screen's edge.
        if (expected.y() + menu->height() <= window->screen()->geometry().bottom()) {
            EXPECT_EQ(menu->pos().y(), expected.y());
        }
        EXPECT_FALSE(menu->actions().isEmpty());
        menu->hide();
        // Opening the menu replaces the button's action; if both happened, one press would do two
        // things.
        EXPECT_EQ(actions.count(), 0);
    }
    const QStringList addTitles = [&] {
        QStringList titles;
        for (QAction* each :
             static_cast<TRVContextMenuToolbarItem*>(toolbar()->itemWithIdentifier(QStringLiteral("AddItem")))
                 ->menu()
                 ->actions())
            titles << each->text();
        return titles;
    }();
    QStringList wrappedTitles;
    for (QAction* each : document->barcodeContextMenu()->wrappedMenu()->actions())
        wrappedTitles << each->text();
    // Equal lists mean the same entries in the same order as in the document's context menu.
    EXPECT_EQ(addTitles, wrappedTitles);
}

TEST_F(DocumentToolbarTest, ViewMenuItemReadsWhatItWillDo)
{
    auto* window = static_cast<DocumentWindow*>(document->window());
    QAction* item = window->viewMenu()->actions().first();
    const auto text = [](const char* key) {
        return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentWindow"));
    };
    // Validation is what brings the title up to date, so it is called before each reading of the
    // text, and again after the toolbar is hidden.
    EXPECT_TRUE(window->validateUserInterfaceItem(item));
    EXPECT_EQ(item->text(), text("DocumentWindowHideToolbarString"));
    item->trigger();
    EXPECT_FALSE(toolbar()->isShown());
    EXPECT_TRUE(window->validateUserInterfaceItem(item));
    EXPECT_EQ(item->text(), text("DocumentWindowShowToolbarString"));
}

TEST_F(DocumentToolbarTest, RemovedSearchFieldIsNotOfferedAloneAndComesBackWithTheDefaultSet)
{
    TRVToolbarCustomizationPalette palette(toolbar());
    toolbar()->removeItemAtIndex(int(defaultOrder.indexOf(QStringLiteral("SearchFilter"))));
    // The palette was made before the removal, so its list has to follow the toolbar's present
    // state.
    EXPECT_FALSE(palette.availableItemIdentifiers().contains(QStringLiteral("SearchFilter")));
    // The outline's search still has its field.
    auto* field = document->outlet<QLineEdit>(QStringLiteral("barcodeSearchField"));
    ASSERT_NE(field, nullptr);
    palette.useDefaultSet();
    EXPECT_EQ(toolbar()->itemIdentifiers(), defaultOrder);
    // It must be the very field the document's outlet holds. A new one would look the same but
    // would not be the field the document knows.
    EXPECT_EQ(toolbar()->itemWithIdentifier(QStringLiteral("SearchFilter"))->view(), field);
}

TEST_F(DocumentToolbarTest, OrderAndSmallSizeSurviveClosingTheWindow)
{
    toolbar()->moveItem(1, 0);
    toolbar()->setSizeMode(TRVToolbar::SizeModeSmall);
    // Closes the first document before the second is made, so the order and size can reach the
    // second only through the stored configuration.
    document.reset();
    MyDocument second;
    second.makeWindowControllers();
    QStringList expected = defaultOrder;
    // The same move on the expected list: AddGroup now comes before AddItem.
    expected.move(1, 0);
    EXPECT_EQ(second.toolbar()->itemIdentifiers(), expected);
    EXPECT_EQ(second.toolbar()->sizeMode(), TRVToolbar::SizeModeSmall);
    // Measured independently of the device, so the check also holds on a screen with a higher
    // pixel ratio.
    EXPECT_EQ(second.toolbar()->itemWithIdentifier(QStringLiteral("AddItem"))->image().deviceIndependentSize(),
              QSizeF(24, 24));
}

TEST_F(DocumentToolbarTest, StoredConfigurationWithAnUnknownIdentifierOpensWithoutIt)
{
    // The fixture's window is already open at this point, so a second document is made to start
    // from the stored set. The known items keep their stored order, and no default item is added
    // to them.
    UserDefaults::standardUserDefaults().setObjectForKey(
        QVariantMap{{TRVToolbar::itemIdentifiersKey, QStringList{"Print", "NoSuchItem", "SearchFilter"}}},
        TRVToolbar::configurationDefaultsKey(MyDocument::toolbarIdentifier));
    MyDocument second;
    second.makeWindowControllers();
    EXPECT_EQ(second.toolbar()->itemIdentifiers(), (QStringList{"Print", "SearchFilter"}));
}

TEST_F(DocumentToolbarTest, ItemsSendTheirCommandsToTheDocument)
{
    document->selectEntrys({two});
    toolbar()->findChild<QAction*>(QStringLiteral("SequenceEditor"))->trigger();
    ASSERT_NE(document->sequenceEditorWindow(), nullptr);
    // Dismissed before the entries are counted, so that the new group is the only thing that can
    // explain the difference.
    document->sequenceEditorWindow()->reject();

    const qsizetype before = document->documentModel()->realDataRoot()->objectCount();
    toolbar()->findChild<QAction*>(QStringLiteral("AddGroup"))->trigger();
    // The root starts with Box, two and three, so the count goes from 3 to 4.
    EXPECT_EQ(document->documentModel()->realDataRoot()->objectCount(), before + 1);
}

// The cell acts at the press, in its own button and in a plain one.
TEST(ContextMenuButton, ActsAtThePressEvenWhenReleasedOutside)
{
    ContextMenuButton contextMenuButton;
    Button plainButton;
    // An ordinary button with the cell put in shows that the behaviour comes from the cell and not
    // from the button's class.
    plainButton.setCell(std::make_shared<ContextMenuButtonCell>());
    for (Button* button : {static_cast<Button*>(&contextMenuButton), &plainButton}) {
        SCOPED_TRACE(button->metaObject()->className());
        button->resize(22, 20);
        EXPECT_FALSE(button->cell()->isBordered());
        EXPECT_FALSE(std::static_pointer_cast<ButtonCell>(button->cell())->image().isNull());
        QSignalSpy actions(button, &Control::actionSent);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        EXPECT_EQ(actions.count(), 1);
        // The point (300, 300) is far outside the 22 by 20 button. The count stays at 1: the press
        // has already acted, and the release neither takes that back nor sends the action a second
        // time.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(300, 300), button->mapToGlobal(QPointF(300, 300)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &release);
        EXPECT_EQ(actions.count(), 1);
    }
}
