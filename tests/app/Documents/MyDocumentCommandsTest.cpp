/*
 * Runs the document's commands, such as new, remove, duplicate, drop, search and undo, on a window
 * with a small tree, and checks the tree, the selection and the name of the undo step. A test sets
 * the selection first, because it decides where a new entry goes and which menu items are enabled.
 * Removal usually does not finish in the call: it shows an alert in the window, which the test
 * waits for and answers. Some tests go through the real menus and keys, and these need an active
 * window. Suppressed alerts and default parameters live in the user defaults and are put back
 * afterwards.
 */
#include "Documents/MyDocument.h"

#include "Alerts/TRVAlert.h"
#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"
#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Application/AppController.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Bundle/Bundle.h"
#include "EntryFixtures.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "Outline/TRVOutlineModel.h"
#include "Outline/TRVOutlineView.h"
#include "Printing/PrintPanel.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "SplitView/TRVSplitViewToolbarButton.h"
#include "UserDefaults/UserDefaults.h"
#include "Windows/TRVActionContextMenu.h"

#include <QAction>
#include <QLineEdit>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace EntryFixtures;

namespace {

// Upper limit for alerts and menus to appear or go. qWaitFor returns as soon as its condition
// holds, so a generous limit costs time only when a test fails.
constexpr int commandsWaitMilliseconds = 5000;

// Looks up the expected text in the DocumentStrings table, so these checks do not depend on the
// wording. Tests that spell a text out, such as "Yes" or "EAN-13: New Barcode", do.
QString commandsDocumentString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
}

// A document with its window: root: Shelf (Box (one, two), three), four.
class MyDocumentCommandsTest : public ::testing::Test
{
protected:
    // Suppressed alerts are reset first, or a removal would not ask. The tree is filled directly
    // through its entries before the window is made, which leaves nothing to undo; the key test
    // relies on Undo starting out disabled.
    void SetUp() override
    {
        DocumentModel::registerClass();
        TRVAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(UserDefaults::standardUserDefaults());
        shelf = group(QStringLiteral("Shelf"));
        box = group(QStringLiteral("Box"));
        one = code128(QStringLiteral("one"), QStringLiteral("1"));
        two = code128(QStringLiteral("two"), QStringLiteral("2"));
        three = code128(QStringLiteral("three"), QStringLiteral("3"));
        four = code128(QStringLiteral("four"), QStringLiteral("4"));
        box->addObjects({one, two});
        shelf->addObjects({box, three});
        root()->addObjects({shelf, four});
        document.makeWindowControllers();
        document.showWindows();
    }
    // One test switches the removal question off. That state is kept in the user defaults and
    // would reach later tests.
    void TearDown() override
    {
        TRVAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(UserDefaults::standardUserDefaults());
    }
    // Root of the full tree, also while a search shows a filtered one.
    const KWTDataEntryPtr& root() { return document.documentModel()->realDataRoot(); }
    // Searches the window's children at any depth. Hidden alerts are passed over, so one that was
    // answered and hidden does not count; null means that no question is showing, which some tests
    // expect.
    TRVAlert* shownAlert()
    {
        for (TRVAlert* alert : document.window()->findChildren<TRVAlert*>())
            if (alert->isVisible())
                return alert;
        return nullptr;
    }
    // Waits for the alert and clicks the button with exactly this title. A failure ends this
    // helper but not the calling test.
    void answerAlert(const QString& title)
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return shownAlert() != nullptr; }, commandsWaitMilliseconds));
        for (QPushButton* button : shownAlert()->buttons())
            if (button->text() == title) {
                // Leaves the loop right after the click, because the click may close the alert
                // whose buttons are being walked.
                button->click();
                return;
            }
        FAIL() << "no button " << title.toStdString();
    }
    // Asks the document's own menu rule with a temporary action. The object name is what
    // identifies the command, so no menu has to be opened.
    bool enabled(const QString& action)
    {
        QAction item;
        item.setObjectName(action);
        return document.validateMenuItem(&item);
    }

    MyDocument document;
    // The same objects as in the tree, so their parents and children show the document's state.
    // The pointers also keep a removed entry alive, so it can still be examined.
    std::shared_ptr<KWTDataGroupEntry> shelf, box;
    std::shared_ptr<KWTGenericBarcode> one, two, three, four;
};

// Every entry below the root, depth first: its level, class and name, and a barcode's content and
// add-on content. Walked without recursion, however deep the tree.
QStringList describedEntries(const KWTDataEntry& root)
{
    QStringList lines;
    // Entries still to visit, with their levels. Plain pointers are enough because the tree does
    // not change during the walk.
    std::vector<std::pair<const KWTDataEntry*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [entry, level] = pending.back();
        pending.pop_back();
        // Level 0 is the root itself, which is not listed.
        if (level > 0) {
            // An entry that is no barcode leaves both contents empty, so Shelf gives "1
            // KWTDataGroupEntry Shelf +". The texts are filled in by one arg() call, so a name
            // containing something like %4 is not taken for a placeholder.
            const auto* barcode = dynamic_cast<const KWTGenericBarcode*>(entry);
            lines << QStringLiteral("%1 %2 %3 %4+%5")
                         .arg(level)
                         .arg(entry->className(), entry->name(), barcode ? barcode->content() : QString(),
                              barcode ? barcode->addOnContent() : QString());
        }
        const KWTDataEntryList& children = entry->subObjects();
        // Pushed in reverse so that the first child is taken from the stack next. The fixture's
        // tree comes out as Shelf, Box, one, two, three, four.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(child->get(), level + 1);
    }
    return lines;
}

} // namespace

// The last selected entry decides: a group takes the new barcode itself, a barcode passes it on to
// its parent, and an empty selection means the root. With {four, box} the barcode goes to Box.
// Earlier rows leave their barcodes in the tree, so the rows compare parents and not counts.
TEST_F(MyDocumentCommandsTest, ANewBarcodeGoesToTheGroupOfTheMostRecentlySelectedRow)
{
    const struct {
        const char* name;
        KWTDataEntryList selection;
        KWTDataEntryPtr parent;
    } cases[] = {
        {"nothing selected", {}, root()},
        {"a top-level barcode", {four}, root()},
        {"a grouped barcode", {one}, box},
        {"a group", {box}, box},
        {"a barcode, then a group", {four, box}, box},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        document.selectEntrys(row.selection);
        const std::shared_ptr<KWTGenericBarcode> made = document.addNewBarcode(QStringLiteral("Code128"));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->parent(), row.parent);
        EXPECT_EQ(document.selectedEntrys(), KWTDataEntryList{made});
        EXPECT_EQ(document.undoManager().undoActionName(), commandsDocumentString("NewBarcodeUndoName"));
        // This asks the window for its focus widget, which it remembers even while it is not the
        // active window.
        EXPECT_EQ(document.window()->focusWidget(), document.outlet(QStringLiteral("nameTextField")));
    }
}

// The name field takes the keys the user types next in place of the name the command gave.
TEST_F(MyDocumentCommandsTest, ANewBarcodeOrGroupTakesATypedNameWhole)
{
    const struct {
        const char* name;
        // The two commands return different pointer types; the function type converts both to a
        // plain entry pointer, so the rows can share one loop.
        std::function<KWTDataEntryPtr()> command;
    } rows[] = {
        {"new barcode", [this] { return document.addNewBarcode(QStringLiteral("EAN13")); }},
        {"new group", [this] { return document.createNewGroup(); }},
    };
    QWidget* window = document.window();
    // Keys sent without a widget go where the application's focus is, and there is a focus only
    // while a window is active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        document.selectEntrys({four});
        const KWTDataEntryPtr made = row.command();
        ASSERT_TRUE(made);
        // The keys go where the window sends them: to its focus widget.
        QTest::keyClicks(nullptr, QStringLiteral("Muesli 500g"));
        // This holds only if the suggested name was selected as a whole. Otherwise the keys would
        // join it, giving something like "EAN-13: New BarcodeMuesli 500g".
        EXPECT_EQ(made->name(), QStringLiteral("Muesli 500g"));
        EXPECT_EQ(document.outlet<QLineEdit>(QStringLiteral("nameTextField"))->text(), QStringLiteral("Muesli 500g"));
    }
}

// The name starts with the symbology's display name "EAN-13", not with the class name "EAN13". The
// first one has no number and the next gets 1. Box ends up with four entries: its two and the two
// new ones.
TEST_F(MyDocumentCommandsTest, NewBarcodesInOneGroupAreNamedAfterTheSymbologyAndCounted)
{
    document.selectEntrys({box});
    EXPECT_EQ(document.addNewBarcode(QStringLiteral("EAN13"))->name(), QStringLiteral("EAN-13: New Barcode"));
    document.selectEntrys({box});
    EXPECT_EQ(document.addNewBarcode(QStringLiteral("EAN13"))->name(), QStringLiteral("EAN-13: New Barcode 1"));
    EXPECT_EQ(box->objectCount(), 4);
}

// Unlike a new barcode, a new group does not follow the last of several selected entries: with
// {one, three} it goes to the root. A single selected barcode stands for its parent.
TEST_F(MyDocumentCommandsTest, ANewGroupUsesTheSelectionOnlyWhenExactlyOneEntryIsSelected)
{
    const struct {
        const char* name;
        KWTDataEntryList selection;
        KWTDataEntryPtr parent;
    } cases[] = {
        {"two entries", {one, three}, root()},
        {"a grouped barcode", {one}, box},
        {"a group", {shelf}, shelf},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        document.selectEntrys(row.selection);
        const std::shared_ptr<KWTDataEntry> made = document.createNewGroup();
        EXPECT_EQ(made->parent(), row.parent);
        EXPECT_EQ(made->className(), QStringLiteral("KWTDataGroupEntry"));
        EXPECT_EQ(document.undoManager().undoActionName(), commandsDocumentString("NewGroupUndoName"));
    }
    // Numbers are given per parent: the root and Box both get a plain "New Group", because neither
    // held one before.
    EXPECT_EQ(root()->subObjectNames(), (QStringList{"Shelf", "four", "New Group"}));
    EXPECT_EQ(box->subObjectNames(), (QStringList{"one", "two", "New Group"}));

    // The search ends first, so the group goes into the real tree.
    document.setSearchString(QStringLiteral("o"));
    // With nothing selected the group goes to the root, which already has a "New Group", hence the
    // 1 in the next name.
    document.barcodeOutlineView()->clearSelection();
    EXPECT_EQ(document.createNewGroup()->name(), QStringLiteral("New Group 1"));
    EXPECT_FALSE(document.documentModel()->isFiltered());
}

// Builds the deepest tree the commands allow, then checks the limit from both sides: one level
// more is refused for a new group and for a drop, exactly the limit is accepted and survives
// saving, and a tree beyond it is neither read nor written.
TEST_F(MyDocumentCommandsTest, GroupsNestAThousandLevelsDeepAndReopenButNoDeeper)
{
    std::vector<KWTDataEntryPtr> groups;   // groups[i] lies i + 1 levels deep
    for (int level = 1; level <= DocumentModel::maximumGroupNesting; ++level) {
        // An empty selection puts the first group under the root; a later one goes into the group
        // made just before it.
        document.selectEntrys(groups.empty() ? KWTDataEntryList{} : KWTDataEntryList{groups.back()});
        const KWTDataEntryPtr made = document.createNewGroup();
        ASSERT_TRUE(made) << level;
        groups.push_back(made);
    }
    document.selectEntrys({groups.back()});
    // The limit counts groups, so a barcode still fits into the deepest one.
    const std::shared_ptr<KWTGenericBarcode> barcode = document.addNewBarcode(QStringLiteral("EAN13"));
    ASSERT_TRUE(barcode);
    barcode->setContent(QStringLiteral("400638133393"));
    barcode->setAddOnContent(QStringLiteral("12"));
    // The add-on is an entry of its own below the barcode, so the tree now reaches two levels past
    // its deepest group.
    ASSERT_EQ(barcode->objectCount(), 1);
    // The state that the two refused commands below must leave untouched.
    const QStringList built = describedEntries(*root());

    // A group one level deeper is neither made nor moved in ("Shelf" holds "Box": two levels).
    document.selectEntrys({groups.back()});
    EXPECT_EQ(document.createNewGroup(), nullptr);
    // The refusal is reported in an alert. It has to be answered here, or the answer to the next
    // refusal would find this alert still showing.
    answerAlert(Bundle::mainBundle().localizedString(QStringLiteral("LSOK"), QStringLiteral("Localizable")));
    document.selectEntrys({shelf});
    std::unique_ptr<QDrag> drag = document.barcodeOutlineView()->dragOfSelectedItems();
    ASSERT_TRUE(drag);
    // groups[i] lies i + 1 levels deep, so this target is at maximum - 1. Shelf and Box add two
    // levels, which makes maximum + 1, one too many.
    EXPECT_FALSE(
        document.outlineViewAcceptDrop(drag->mimeData(), groups[DocumentModel::maximumGroupNesting - 2].get(), -1));
    answerAlert(Bundle::mainBundle().localizedString(QStringLiteral("LSOK"), QStringLiteral("Localizable")));
    EXPECT_EQ(describedEntries(*root()), built);
    // The newest undo step is still the one of the new barcode: the refused commands have
    // registered nothing.
    EXPECT_EQ(document.undoManager().undoActionName(), commandsDocumentString("NewBarcodeUndoName"));
    drag.reset();
    document.selectEntrys({shelf});
    drag = document.barcodeOutlineView()->dragOfSelectedItems();
    ASSERT_TRUE(drag);
    // One level higher it fits: the target lies at maximum - 2, and Shelf with Box reaches exactly
    // the limit. The level of Box confirms it.
    EXPECT_TRUE(
        document.outlineViewAcceptDrop(drag->mimeData(), groups[DocumentModel::maximumGroupNesting - 3].get(), -1));
    EXPECT_EQ(DocumentModel::groupNestingOf(*box), DocumentModel::maximumGroupNesting);

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("deep.stvl"));
    QString error;
    // Two branches reach the limit by now, the long chain of groups and the moved Shelf with Box,
    // so the round trip covers both.
    ASSERT_TRUE(document.saveToFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
    MyDocument reopened;
    ASSERT_TRUE(reopened.readFromFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
    // The reopened document has objects of its own, so the trees are compared by their
    // descriptions and not by pointers.
    EXPECT_EQ(describedEntries(*reopened.documentModel()->realDataRoot()), describedEntries(*root()));

    // A tree the commands cannot make, deeper than the reader goes, is not written.
    KWTDataEntryPtr below = barcode;
    // Hangs thirty nested groups below the barcode by changing the entries directly. addObject
    // appends, so back() is the group just added and the next round goes one level further down.
    for (int level = 0; level < 30; ++level) {
        below->addObject(group(QStringLiteral("Below the add-on")));
        below = below->subObjects().back();
    }
    // This shared pointer has no owner behind it: the aliasing constructor is given an empty one.
    // The document keeps its model, and nothing is deleted when this pointer goes.
    const std::shared_ptr<DocumentModel> model(std::shared_ptr<DocumentModel>(), document.documentModel());
    // Archiving directly goes round the document's own check and yields data for the too deep
    // tree, which the reader then has to refuse by itself.
    EXPECT_FALSE(DocumentModel::modelWithData(KeyedArchiver::archivedDataWithRootObject(model), &error));
    // Empty data is how the document reports that it will not write. The message is checked for
    // the number of the limit alone, so its wording may change.
    EXPECT_TRUE(document.dataOfType(MyDocument::typeName, &error).isEmpty());
    EXPECT_TRUE(error.contains(QString::number(DocumentModel::maximumGroupNesting))) << error.toStdString();
}

// Box and its member are both selected. Removing the group already takes the member along, so the
// member must not be taken out of Box as well: Box keeps both entries while it is outside the
// tree, and undo puts it back in its old place before "three".
TEST_F(MyDocumentCommandsTest, RemovingAGroupWithAMemberAsksThenRemovesItOnceAndUndoBringsBothBack)
{
    document.selectEntrys({box, one});
    document.removeSelectedEntry();
    // The command returns before the question is answered, and the tree stays as it is until a
    // button is clicked.
    ASSERT_TRUE(QTest::qWaitFor([this] { return shownAlert() != nullptr; }, commandsWaitMilliseconds));
    EXPECT_EQ(shownAlert()->messageText(), commandsDocumentString("ARemoveBarcodesTitle"));
    EXPECT_NE(TRVSheetPresentation::presentationViewForWindow(document.window()), nullptr);
    // The overlay lies over the window's content; the split view keeps its three panes.
    EXPECT_EQ(document.outlet<QSplitter>(QStringLiteral("mainSplitView"))->count(), 3);
    // Declining must leave the tree alone. It also closes this round, so that the next call asks
    // anew.
    answerAlert(QStringLiteral("No"));
    EXPECT_EQ(box->parent(), shelf);

    document.selectEntrys({box, one});
    document.removeSelectedEntry();
    answerAlert(QStringLiteral("Yes"));
    EXPECT_EQ(shelf->subObjects(), KWTDataEntryList{three});
    EXPECT_EQ(box->subObjects(), (KWTDataEntryList{one, two}));
    EXPECT_TRUE(document.selectedEntrys().empty());
    EXPECT_EQ(document.undoManager().undoActionName(), commandsDocumentString("RemoveEntryUndoName"));
    document.undoManager().undo();
    EXPECT_EQ(shelf->subObjects(), (KWTDataEntryList{box, three}));
    EXPECT_EQ(box->subObjects(), (KWTDataEntryList{one, two}));
}

// The name contains character pairs that text formatting could take for placeholders. They have to
// appear in the question as typed.
TEST_F(MyDocumentCommandsTest, TheRemoveQuestionNamesTheEntryLiterally)
{
    one->setName(QStringLiteral("50%@ off %d"));
    document.selectEntrys({one});
    document.removeSelectedEntry();
    ASSERT_TRUE(QTest::qWaitFor([this] { return shownAlert() != nullptr; }, commandsWaitMilliseconds));
    EXPECT_EQ(shownAlert()->messageText(), commandsDocumentString("ARemoveBarcodeTitle"));
    // Spelled out in full instead of looked up, since the entry in the string table cannot contain
    // this name.
    EXPECT_EQ(shownAlert()->informativeText(), QStringLiteral("The barcode “50%@ off %d” will be removed from the document."));
    answerAlert(QStringLiteral("Yes"));
    // A single barcode has its own undo name, unlike the mixed selection of a group and a barcode,
    // which gives "RemoveEntryUndoName".
    EXPECT_EQ(document.undoManager().undoActionName(), commandsDocumentString("RemoveBarcodeUndoName"));
}

// With the question switched off the removal happens within the call. The checks therefore follow
// at once, and neither an alert nor the dimming overlay may exist.
TEST_F(MyDocumentCommandsTest, ASuppressedQuestionRemovesAtOnceWithoutDimming)
{
    // The false stands for "do not show". It applies to the removal question's identifier and is
    // reset when the test ends.
    TRVAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(UserDefaults::standardUserDefaults(), false,
                                                                          MyDocument::removeSelectedItemsAlertIdentifier);
    document.selectEntrys({shelf});
    document.removeSelectedEntry();
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(root()->subObjects(), KWTDataEntryList{four});
    EXPECT_EQ(TRVSheetPresentation::presentationViewForWindow(document.window()), nullptr);
    EXPECT_EQ(document.undoManager().undoActionName(), commandsDocumentString("RemoveGroupUndoName"));
}

// Copies go to the end of the original's own parent. With {box, one} the member is not skipped,
// unlike in a removal: Shelf receives a copy of Box and Box receives a copy of "one".
TEST_F(MyDocumentCommandsTest, DuplicatingCopiesEachSelectedEntryIntoItsParentAndSelectsTheLastCopy)
{
    const struct {
        const char* name;
        KWTDataEntryList selection;
        const char* undoName;
    } cases[] = {
        {"one group", {box}, "DuplicateGroupUndoName"},
        {"one barcode", {four}, "DuplicateBarcodeUndoName"},
        {"a group and its member", {box, one}, "DuplicateEntrysUndoName"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The names in the three containers, to show that one undo takes back the whole command,
        // also when it made two copies.
        const QList<QStringList> before = {root()->subObjectNames(), shelf->subObjectNames(), box->subObjectNames()};
        // Counted before the command, because copying a member changes the original group: after
        // {box, one} Box itself holds three entries, but its copy must hold the two from before.
        QList<qsizetype> counts;
        for (const KWTDataEntryPtr& entry : row.selection)
            counts << entry->objectCount();
        document.selectEntrys(row.selection);
        document.duplicateSelectedEntry();
        EXPECT_EQ(document.undoManager().undoActionName(), commandsDocumentString(row.undoName));
        for (qsizetype index = 0; index < qsizetype(row.selection.size()); ++index) {
            const KWTDataEntryPtr& entry = row.selection.at(size_t(index));
            // New copies are appended, so the copy is the last child of the original's parent.
            const KWTDataEntryPtr copy = entry->parent()->subObjects().back();
            EXPECT_EQ(copy->name(), entry->name() + QStringLiteral(" copy"));
            EXPECT_EQ(copy->objectCount(), counts.at(index));
        }
        EXPECT_EQ(document.selectedEntrys(), KWTDataEntryList{row.selection.back()->parent()->subObjects().back()});
        document.undoManager().undo();
        EXPECT_EQ((QList<QStringList>{root()->subObjectNames(), shelf->subObjectNames(), box->subObjectNames()}), before);
    }
}

// An add-on is an entry in the tree but belongs to its barcode. When it is the whole selection,
// the commands must neither offer to remove or duplicate it nor do so.
TEST_F(MyDocumentCommandsTest, AnAddOnOnlySelectionIsLeftToItsBarcode)
{
    auto withAddOn = KWTDataEntry::create<EAN13>();
    withAddOn->setContent(QStringLiteral("400638133393"));
    withAddOn->setAddOnContent(QStringLiteral("12"));
    root()->addObject(withAddOn);
    // Searching for the add-on's digits brings it into the outline, where it can be selected
    // without its barcode.
    document.setSearchString(QStringLiteral("12"));
    document.selectEntrys({withAddOn->subObjects().front()});
    ASSERT_EQ(document.selectedEntrys().size(), 1u);
    // canUndo() answers yes or no, so this compares whether there is something to undo, not how
    // many steps there are.
    const int steps = document.undoManager().canUndo();

    EXPECT_FALSE(enabled(MyDocument::removeSelectedEntryAction));
    EXPECT_FALSE(enabled(MyDocument::duplicateSelectedEntryAction));
    // Called directly although their items are disabled: the commands have to turn this selection
    // down themselves, without asking a question.
    document.removeSelectedEntry();
    document.duplicateSelectedEntry();
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(withAddOn->objectCount(), 1);
    EXPECT_EQ(int(document.undoManager().canUndo()), steps);
}

// Compares the rules for menu items over five selections. Removing and duplicating need a selected
// entry, exporting and printing need a barcode in the selection or inside a selected group, and
// setting the default needs exactly one barcode, which may also be the only one of a group.
TEST_F(MyDocumentCommandsTest, MenuItemsFollowTheRulesAndStayDisabledWithoutTheirCommand)
{
    auto single = group(QStringLiteral("Single"));
    auto only = code128(QStringLiteral("only"), QStringLiteral("5"));
    single->addObject(only);
    auto empty = group(QStringLiteral("Empty"));
    root()->addObjects({single, empty});

    // Export and print are in place: their rule decides. The sequence sheet and the data-file
    // window open on any selection.
    document.selectEntrys({shelf});
    EXPECT_TRUE(enabled(MyDocument::startSequenceEditorAction));
    EXPECT_TRUE(enabled(MyDocument::newBarcodesFromDataFileAction));

    const struct {
        const char* name;
        KWTDataEntryList selection;
        bool removeAndDuplicate, exportAndPrint, setAsDefault;
    } cases[] = {
        {"nothing", {}, false, false, false},
        {"a group holding barcodes", {shelf}, true, true, false},
        {"a group holding exactly one barcode", {single}, true, true, true},
        {"an empty group", {empty}, true, false, false},
        {"two barcodes", {one, four}, true, true, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        document.selectEntrys(row.selection);
        // Clears the outline directly as well, so that no row from an earlier selection stays
        // selected.
        if (row.selection.empty())
            document.barcodeOutlineView()->clearSelection();
        EXPECT_EQ(enabled(MyDocument::removeSelectedEntryAction), row.removeAndDuplicate);
        EXPECT_EQ(enabled(MyDocument::duplicateSelectedEntryAction), row.removeAndDuplicate);
        EXPECT_EQ(enabled(MyDocument::exportAction), row.exportAndPrint);
        EXPECT_EQ(enabled(MyDocument::printDocumentAction), row.exportAndPrint);
        EXPECT_EQ(enabled(MyDocument::setBarcodeParameterAsDefaultAction), row.setAsDefault);
        // New entries can be made without a selection, since the root takes them then.
        EXPECT_TRUE(enabled(MyDocument::createNewGroupAction));
        EXPECT_TRUE(enabled(MyDocument::addNewBarcodeAction));
    }
}

TEST_F(MyDocumentCommandsTest, TheActionMenuListsItsItemsInOrderWithTheUnbuiltOnesDisabled)
{
    document.selectEntrys({one});
    document.actionButtonAction(document.actionButton());
    const QMenu* menu = document.actionContextMenu()->wrappedMenu();
    // The items are read while the menu is showing, so they have the state they were given for
    // this opening.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, commandsWaitMilliseconds));
    QStringList items;
    // Turns the menu into a list of texts, "-" for a separator and " (off)" after a disabled item,
    // so that one comparison covers order, titles and state.
    for (const QAction* item : menu->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : item->text() + (item->isEnabled() ? QString() : QStringLiteral(" (off)")));
    EXPECT_EQ(items, (QStringList{commandsDocumentString("NewBarcode"), commandsDocumentString("NewGroupEntry"), "-", commandsDocumentString("RemoveEntry"), "-",
                                  commandsDocumentString("DuplicateEntry"), "-", commandsDocumentString("ExportEntry"),
                                  commandsDocumentString("SendAsEmailEntry")}));
    EXPECT_EQ(menu->actions().front()->menu(), document.barcodeContextMenu()->wrappedMenu());
    // The pointer to the menu is const for reading, but hiding changes it. An open popup would
    // keep taking the input.
    const_cast<QMenu*>(menu)->hide();

    // The add menu: the sequence item, then the barcode classes, separators between their groups.
    const QMenu* addMenu = document.barcodeContextMenu()->wrappedMenu();
    // Two more than the registered names: the sequence item and the separator after it. The
    // separators between the groups of classes are thus already counted in that list.
    ASSERT_EQ(addMenu->actions().size(), AppController::registeredBarcodeClassNames().size() + 2);
    EXPECT_EQ(addMenu->actions().at(0)->objectName(), MyDocument::startSequenceEditorAction);
    EXPECT_TRUE(addMenu->actions().at(1)->isSeparator());
    QAction* ean13 = nullptr;
    // The item's data holds the class name "EAN13", while its text is the display name "EAN-13".
    for (QAction* item : addMenu->actions())
        if (item->data().toString() == QLatin1String("EAN13"))
            ean13 = item;
    ASSERT_TRUE(ean13);
    EXPECT_EQ(ean13->text(), QStringLiteral("EAN-13"));
    ean13->trigger();
    // A member of Box was selected, so the menu item adds the barcode at the end of Box.
    EXPECT_EQ(box->subObjects().back()->className(), QStringLiteral("EAN13"));
}

// Compares the outline before, during and after a search. Emptying the field must bring back the
// full tree and also its open and closed rows.
TEST_F(MyDocumentCommandsTest, TheSearchFieldFiltersTheOutlineAndAnEmptiedFieldShowsTheTreeAsItWasOpened)
{
    TRVOutlineView* outline = document.barcodeOutlineView();
    // Only Shelf is opened while Box stays closed, so the restored outline has to get both states
    // right.
    outline->expand(document.outlineModel()->indexForItem(shelf.get()));
    auto* searchField = document.outlet<QLineEdit>(QStringLiteral("barcodeSearchField"));
    QTest::keyClicks(searchField, QStringLiteral("nothing like it"));
    EXPECT_EQ(document.outlineModel()->rowCount(), 0);

    searchField->clear();
    EXPECT_EQ(document.outlineModel()->rowCount(), 2);
    EXPECT_TRUE(outline->isExpanded(document.outlineModel()->indexForItem(shelf.get())));
    EXPECT_FALSE(outline->isExpanded(document.outlineModel()->indexForItem(box.get())));

    // The matches lie in different groups but count as two rows at the top level.
    QTest::keyClicks(searchField, QStringLiteral("t"));   // two, three
    EXPECT_EQ(document.outlineModel()->rowCount(), 2);
    document.resetSearchField();
    EXPECT_TRUE(searchField->text().isEmpty());
    EXPECT_EQ(document.outlineModel()->rowCount(), 2);
    // Two rows at the top level would fit the matches as well as the full tree. The two children
    // under Shelf show that the tree is back.
    EXPECT_EQ(document.outlineModel()->rowCount(document.outlineModel()->indexForItem(shelf.get())), 2);
}

// The titles are set when the menu is about to open. After duplicating and undoing, nothing is
// left to undo, so Undo has its plain title, while Redo names the step that was taken back.
TEST_F(MyDocumentCommandsTest, TheEditMenuNamesTheStepToUndoAndToRedo)
{
    QMenu* edit = nullptr;
    for (QMenu* menu : document.window()->findChildren<QMenu*>())
        if (menu->title() == commandsDocumentString("EditMenu"))
            edit = menu;
    ASSERT_TRUE(edit);
    document.selectEntrys({four});
    document.duplicateSelectedEntry();
    document.undoManager().undo();
    // Emitting the signal runs the menu's preparation without opening a popup.
    Q_EMIT edit->aboutToShow();
    EXPECT_EQ(edit->actions().at(0)->text(), commandsDocumentString("EditUndo"));
    EXPECT_EQ(edit->actions().at(1)->text(), QStringLiteral("&Redo Duplicate Barcode"));
}

TEST_F(MyDocumentCommandsTest, SetAsDefaultStoresTheParametersOfTheOneBarcodeOfASelectedGroup)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QString storageKey = QStringLiteral("KWTSV3DefaultBarcodeDictKey");
    // Kept so that it can be put back at the end: the defaults belong to the application, and the
    // width set here would otherwise reach barcodes made by later tests.
    const QVariant stored = defaults.objectForKey(storageKey);
    auto single = group(QStringLiteral("Single"));
    auto only = KWTDataEntry::create<EAN13>();
    only->setBarWidth(1.5);
    single->addObject(only);
    root()->addObject(single);
    document.selectEntrys({single});

    // The command is identified by the action's object name, so an action outside any menu is
    // enough to run it.
    QAction item;
    item.setObjectName(MyDocument::setBarcodeParameterAsDefaultAction);
    document.performAction(&item);
    EXPECT_TRUE(DefaultBarcode::hasOwnEntry(QStringLiteral("EAN13")));
    // A fresh barcode takes over the stored parameters. Its width must be that of the barcode
    // inside the group; 1.5 has an exact binary form, so plain equality works.
    auto made = KWTDataEntry::create<EAN13>();
    DefaultBarcode::setDefaultParameterToBarcode(*made);
    EXPECT_EQ(made->barWidth(), 1.5);
    // An invalid value means that nothing was stored before. The key is then removed, as writing
    // the empty value back would not restore that state.
    if (stored.isValid())
        defaults.setObjectForKey(stored, storageKey);
    else
        defaults.removeObjectForKey(storageKey);
}

// The window's menus mix items that follow the document's rules with items of their own, such as
// Close. Preparing a menu must set the former by the selection and leave the latter enabled.
TEST_F(MyDocumentCommandsTest, TheWindowsMenusEnableTheDocumentsItemsByItsRulesAndLeaveTheirOwnAlone)
{
    QMenu* file = nullptr;
    QMenu* entries = nullptr;
    for (QMenu* menu : document.window()->findChildren<QMenu*>()) {
        if (menu->title() == commandsDocumentString("FileMenu"))
            file = menu;
        if (menu->title() == commandsDocumentString("EntryMenu"))
            entries = menu;
    }
    ASSERT_TRUE(file && entries);
    // With no selection, items that need an entry have to be off, and what remains enabled is
    // listed below.
    document.barcodeOutlineView()->clearSelection();
    Q_EMIT file->aboutToShow();
    Q_EMIT entries->aboutToShow();
    // The document's items are recorded by object name. The menus' own items have none and are
    // recorded by their text.
    QStringList enabledItems;
    for (const QMenu* menu : {file, entries})
        for (const QAction* item : menu->actions())
            if (!item->isSeparator() && item->isEnabled())
                enabledItems << (item->objectName().isEmpty() ? item->text() : item->objectName());
    // Revert to Saved waits for a file of the document's own.
    EXPECT_EQ(enabledItems, (QStringList{commandsDocumentString("FileClose"), commandsDocumentString("FileSave"),
                                         commandsDocumentString("FileSaveAs"), MyDocument::createNewGroupAction,
                                         MyDocument::startSequenceEditorAction, MyDocument::newBarcodesFromDataFileAction}));

    document.selectEntrys({three});
    QAction* duplicate = nullptr;
    for (QAction* item : entries->actions())
        if (item->objectName() == MyDocument::duplicateSelectedEntryAction)
            duplicate = item;
    ASSERT_TRUE(duplicate && duplicate->isEnabled());   // follows the selection without opening the menu
    // Triggering the item in the menu also covers its connection to the command, which a direct
    // call would miss.
    duplicate->trigger();
    EXPECT_EQ(shelf->subObjectNames(), (QStringList{"Box", "three", "three copy"}));
}

namespace {

// Opens one of the window's menus from its title in the menu bar, as a click does, and closes it
// again with Escape. Answers whether the item of that title was enabled while the menu showed.
bool itemWasEnabledInMenu(QWidget* window, const QString& menuTitle, const QString& itemTitle)
{
    auto* menuBar = window->findChild<QMenuBar*>();
    QAction* title = nullptr;
    for (QAction* candidate : menuBar->actions())
        if (candidate->text() == menuTitle)
            title = candidate;
    // An ASSERT cannot be used in a function that returns a value, so the failure is reported here
    // and the same condition is tested again to leave before the pointers are used.
    EXPECT_TRUE(title && title->menu()) << menuTitle.toStdString();
    if (!title || !title->menu())
        return false;
    QMenu* menu = title->menu();
    // Clicks the middle of the title's rectangle in the menu bar, so the menu opens on the same
    // way as for a user, with its preparation included.
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, menuBar->actionGeometry(title).center());
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, commandsWaitMilliseconds));
    bool enabled = false;
    // Kept apart from the enabled state, so that a missing item is reported as missing and not
    // taken for a disabled one.
    bool found = false;
    for (const QAction* item : menu->actions())
        if (item->text() == itemTitle) {
            found = true;
            enabled = item->isEnabled();
        }
    EXPECT_TRUE(found) << itemTitle.toStdString();
    // The menu must be gone before the function returns, or the caller's next keys would go to the
    // popup and not to the window. The item's state was read before this.
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, commandsWaitMilliseconds));
    return enabled;
}

} // namespace

// A menu's items show what can be done when the menu opens; their keys act whenever they can. Undo
// and Redo ask the undo manager as it is when they are pressed, also from a text field with no
// typing of its own to undo; Copy and Print follow the selection.
TEST_F(MyDocumentCommandsTest, KeysActOnceTheyCanAfterTheirMenuShowedThemGreyed)
{
    QWidget* window = document.window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const QString editMenu = commandsDocumentString("EditMenu");
    // Showing the menu first leaves both items greyed. A disabled QAction does not react to its
    // shortcut, so the keys below work only if the items are enabled again without another opening
    // of the menu.
    EXPECT_FALSE(itemWasEnabledInMenu(window, editMenu, commandsDocumentString("EditUndo")));
    EXPECT_FALSE(itemWasEnabledInMenu(window, editMenu, commandsDocumentString("EditRedo")));
    const KWTDataEntryPtr added = document.addNewBarcode(QStringLiteral("EAN13"));
    ASSERT_TRUE(added);
    // The new barcode has put the focus into the name field. That is the harder case, because a
    // line edit has an undo of its own for the same key.
    ASSERT_EQ(QApplication::focusWidget(), document.outlet(QStringLiteral("nameTextField")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(root()->subObjects(), (KWTDataEntryList{shelf, four}));
    // Redo must bring back the same object, not an equal one, as the list compares pointers.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(root()->subObjects(), (KWTDataEntryList{shelf, four, added}));

    const struct
    {
        const char* menuKey;
        const char* itemKey;
        int key;
        // Looks for the effect of the key: PDF data on the clipboard, or a print panel in the
        // window, which is closed again when found.
        std::function<bool()> hasActed;
    } rows[] = {
        {"EditMenu", "EditCopy", Qt::Key_C,
         [] { return QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/pdf")); }},
        {"FileMenu", "FilePrint", Qt::Key_P,
         [this] {
             auto* panel = document.window()->findChild<PrintPanel*>();
             if (panel)
                 panel->reject();
             return panel != nullptr;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.itemKey);
        // Plain text replaces what was on the clipboard, so PDF data found later must come from
        // this row's key.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        document.barcodeOutlineView()->clearSelection();
        document.barcodeOutlineView()->setFocus();
        EXPECT_FALSE(
            itemWasEnabledInMenu(window, commandsDocumentString(row.menuKey), commandsDocumentString(row.itemKey)));

        // The selection changes only after the menu has shown the item disabled and was closed,
        // which is the situation under test.
        document.selectEntrys({four});
        // Keeps the focus on the outline, since a text field would take Ctrl+C for its own text.
        document.barcodeOutlineView()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), row.key, Qt::ControlModifier);
        EXPECT_TRUE(row.hasActed());
    }
}
