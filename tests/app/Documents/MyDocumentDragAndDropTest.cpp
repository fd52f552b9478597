#include "Documents/MyDocument.h"

#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Batch/SequenceBatch.h"
#include "Bundle/Bundle.h"
#include "EntryFixtures.h"
#include "MyDocumentTestAccess.h"
#include "Outline/TRVOutlineModel.h"
#include "Outline/TRVOutlineView.h"
#include "ShownAlert.h"
#include "WindowMenuItem.h"
#include "UserDefaults/UserDefaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <utility>

using namespace EntryFixtures;

namespace {

// The tree as text: names, a group's members in brackets.
QString shape(const KWTDataEntry& entry)
{
    QStringList children;
    for (const KWTDataEntryPtr& child : entry.subObjects())
        children << (child->isAddOn() ? QString() : shape(*child));
    children.removeAll(QString());
    const QString members = children.join(QLatin1Char(','));
    return entry.parent() ? (entry.objectCount() ? entry.name() + QLatin1Char('[') + members + QLatin1Char(']') : entry.name()) : members;
}

// Answers Don't Save to the question of closing an edited document.
class DiscardingPanels : public DocumentPanels
{
public:
    mutable int questions = 0;

    QStringList runOpenPanel(QWidget*, const QStringList&) override { return {}; }
    QString runSavePanel(QWidget*, const QString&, const QStringList&) override { return {}; }
    SaveChangesAnswer askToSaveChanges(QWidget*, const QString&) override
    {
        ++questions;
        return SaveChangesAnswer::DontSave;
    }
    void presentError(QWidget*, const QString&, const QString&) override {}
};

// Where a drop is proposed: between rows (before the child at the index, or after the last one),
// onto a row, or onto the empty space below the rows.
struct DropPoint {
    enum Kind { Between, Onto, BelowRows } kind;
    const char* name;   // the parent for Between (null: the top level), the row for Onto
    int index = 0;
};

class MyDocumentDragAndDropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DocumentModel::registerClass();
        controller.registerDocumentType(MyDocument::documentType());
        controller.setAutosavingDelay(0);
    }

    MyDocument* newDocument(const KWTDataEntryList& entries)
    {
        auto* document = qobject_cast<MyDocument*>(controller.openUntitledDocumentAndDisplay(true, nullptr));
        document->documentModel()->realDataRoot()->addObjects(entries);
        for (const KWTDataEntryPtr& entry : entries)
            for (const KWTDataEntryPtr& inner : entry->filteredFlatObjectTreeWithPredicate<KWTDataGroupEntry>([](const KWTDataEntry&) { return true; }))
                document->barcodeOutlineView()->expand(document->outlineModel()->indexForItem(inner.get()));
        for (const KWTDataEntryPtr& entry : entries)
            document->barcodeOutlineView()->expand(document->outlineModel()->indexForItem(entry.get()));
        return document;
    }

    // Every entry of the document by name.
    static KWTDataEntryPtr named(MyDocument* document, const QString& name)
    {
        for (const KWTDataEntryPtr& entry : document->documentModel()->realDataRoot()->filteredFlatObjectTreeWithPredicate<KWTDataEntry>(
                 [&name](const KWTDataEntry& candidate) { return candidate.name() == name; }))
            return entry;
        return nullptr;
    }

    static QPoint pointOf(MyDocument* document, const DropPoint& drop)
    {
        TRVOutlineView* outline = document->barcodeOutlineView();
        TRVOutlineModel* model = document->outlineModel();
        if (drop.kind == DropPoint::BelowRows)
            return QPoint(outline->viewport()->width() / 2, outline->viewport()->height() - 2);
        if (drop.kind == DropPoint::Onto)
            return outline->visualRect(model->indexForItem(named(document, QString::fromLatin1(drop.name)).get())).center();
        const KWTDataEntryPtr parent = drop.name ? named(document, QString::fromLatin1(drop.name)) : document->documentModel()->realDataRoot();
        if (drop.index < parent->objectCount())
            return outline->visualRect(model->indexForItem(parent->objectAtIndex(drop.index).get())).topLeft() + QPoint(30, 1);
        return outline->visualRect(model->indexForItem(parent->subObjects().back().get())).bottomLeft() + QPoint(30, -1);
    }

    // Drags the document's selection (or the given pasteboard) over the target's outline and
    // drops it at the point; answers whether the drop was taken.
    static bool drop(const QMimeData* pasteboard, MyDocument* target, const DropPoint& where)
    {
        QWidget* viewport = target->barcodeOutlineView()->viewport();
        const QPoint point = pointOf(target, where);
        QDragEnterEvent enter(point, Qt::MoveAction, pasteboard, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(point, Qt::MoveAction, pasteboard, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QDropEvent dropped(point, Qt::MoveAction, pasteboard, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropped);
        EXPECT_EQ(move.isAccepted(), dropped.isAccepted());
        return dropped.isAccepted();
    }

    static std::unique_ptr<QDrag> dragOf(MyDocument* document, const QStringList& names)
    {
        KWTDataEntryList entries;
        for (const QString& name : names)
            entries.push_back(named(document, name));
        document->selectEntrys(entries);
        return document->barcodeOutlineView()->dragOfSelectedItems();
    }

    // Drags the named rows of the document to the point of the target's outline, its groups opened
    // down to the point first; answers whether the drop was taken.
    static bool dragRows(MyDocument* document, const QStringList& names, MyDocument* target, const DropPoint& where)
    {
        const std::unique_ptr<QDrag> drag = dragOf(document, names);
        if (!drag)
            return false;
        if (where.name)
            revealRows(target, named(target, QString::fromLatin1(where.name)));
        return drop(drag->mimeData(), target, where);
    }

    // Undo and Redo as the Edit menu runs them; false when there is nothing to undo or redo.
    static bool undoLatestStep(MyDocument* document)
    {
        if (!document->undoManager().canUndo())
            return false;
        document->undoManager().undo();
        return true;
    }
    static bool redoLatestStep(MyDocument* document)
    {
        if (!document->undoManager().canRedo())
            return false;
        document->undoManager().redo();
        return true;
    }

    static QString moveName() { return Bundle::mainBundle().localizedString(QStringLiteral("MoveEntryUndoName"), QStringLiteral("DocumentStrings")); }

    // Opens the groups from the top level down to the entry, the entry included, so that drops can
    // point at its row and at its members' rows.
    static void revealRows(MyDocument* document, const KWTDataEntryPtr& entry)
    {
        for (KWTDataEntryPtr node = entry; node && node->parent(); node = node->parent())
            document->barcodeOutlineView()->expand(document->outlineModel()->indexForItem(node.get()));
    }

    // Removes the entries as the window's Remove does, answering Yes when asked.
    static void removeAnsweringYes(MyDocument* document, const QStringList& names)
    {
        KWTDataEntryList entries;
        for (const QString& name : names)
            entries.push_back(named(document, name));
        document->selectEntrys(entries);
        document->removeSelectedEntry();
        if (document->documentModel()->containsEntry(entries.front().get())) { // asked, unless that is turned off
            TRVAlert* question = shownAlertOnWindow(*document->window(), 5000);
            ASSERT_NE(question, nullptr);
            question->buttons().front()->click(); // Yes
        }
    }

    DocumentController controller;
};

KWTDataEntryList flatTree()
{
    return {code128("1", "1"), code128("2", "2"), code128("3", "3"), code128("4", "4")};
}

KWTDataEntryList groupedTree()
{
    auto shelf = group("Shelf");
    shelf->addObjects({code128("1", "1"), code128("2", "2"), code128("3", "3"), code128("4", "4")});
    auto box = group("Box");
    auto inner = group("Inner");
    inner->addObject(code128("x", "x"));
    box->addObject(inner);
    return {shelf, box, code128("lone", "5")};
}

} // namespace

TEST_F(MyDocumentDragAndDropTest, DropsMoveRowsAsOneUndoableStepOrAreRefused)
{
    const struct {
        const char* name;
        KWTDataEntryList (*tree)();
        QStringList dragged;
        DropPoint where;
        const char* after;   // null: refused
    } cases[] = {
        {"the first of four to the end", flatTree, {"1"}, {DropPoint::Between, nullptr, 4}, "2,3,4,1"},
        {"the first between the third and the fourth", flatTree, {"1"}, {DropPoint::Between, nullptr, 3}, "2,3,1,4"},
        {"the last to the top", flatTree, {"4"}, {DropPoint::Between, nullptr, 0}, "4,1,2,3"},
        {"onto the top level itself", flatTree, {"1"}, {DropPoint::BelowRows, nullptr}, nullptr},
        {"the first two of a group to its end", groupedTree, {"1", "2"}, {DropPoint::Between, "Shelf", 4}, "Shelf[3,4,1,2],Box[Inner[x]],lone"},
        {"the last two of a group to its top", groupedTree, {"3", "4"}, {DropPoint::Between, "Shelf", 0}, "Shelf[3,4,1,2],Box[Inner[x]],lone"},
        {"onto a group, at its top", groupedTree, {"lone"}, {DropPoint::Onto, "Shelf"}, "Shelf[lone,1,2,3,4],Box[Inner[x]]"},
        {"onto a barcode", groupedTree, {"lone"}, {DropPoint::Onto, "1"}, nullptr},
        {"a group into itself", groupedTree, {"Box"}, {DropPoint::Onto, "Box"}, nullptr},
        {"a group into its subgroup", groupedTree, {"Box"}, {DropPoint::Onto, "Inner"}, nullptr},
        {"a group with its member moves the group only", groupedTree, {"Box", "Inner"}, {DropPoint::Between, nullptr, 0},
         "Box[Inner[x]],Shelf[1,2,3,4],lone"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        MyDocument* document = newDocument(row.tree());
        const QString before = shape(*document->documentModel()->realDataRoot());
        const std::unique_ptr<QDrag> drag = dragOf(document, row.dragged);
        ASSERT_NE(drag, nullptr);
        EXPECT_EQ(drag->mimeData()->formats(), QStringList{MyDocument::draggedType});
        EXPECT_TRUE(drag->mimeData()->data(MyDocument::draggedType).isEmpty());

        EXPECT_EQ(drop(drag->mimeData(), document, row.where), row.after != nullptr);
        EXPECT_EQ(shape(*document->documentModel()->realDataRoot()), row.after ? QString::fromLatin1(row.after) : before);
        if (row.after) {
            EXPECT_EQ(document->undoManager().undoActionName(), moveName());
            document->undoManager().undo();
            EXPECT_EQ(shape(*document->documentModel()->realDataRoot()), before);
            EXPECT_FALSE(document->undoManager().canUndo());
        }
        document->close();
    }
}

// The moved rows are the selection of the outline they were dropped in, and the inspector shows them.
TEST_F(MyDocumentDragAndDropTest, MovedRowsStaySelectedWhereTheyWereDropped)
{
    const struct {
        const char* name;
        bool fromAnotherDocument;
        QStringList dragged;
        DropPoint where;
        const char* after;
    } rows[] = {
        {"two rows within a document, onto a closed group", false, {"1", "2"}, {DropPoint::Onto, "Box"}, "Shelf[3,4],Box[1,2,Inner[x]],lone"},
        {"two rows from another document", true, {"a1", "a2"}, {DropPoint::Between, "Shelf", 1}, "Shelf[1,a1,a2,2,3,4],Box[Inner[x]],lone"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MyDocument* target = newDocument(groupedTree());
        target->barcodeOutlineView()->collapse(target->outlineModel()->indexForItem(named(target, "Box").get()));
        MyDocument* source = row.fromAnotherDocument ? newDocument({code128("a1", "1"), code128("a2", "2"), code128("a3", "3")}) : target;
        const std::unique_ptr<QDrag> drag = dragOf(source, row.dragged);
        ASSERT_TRUE(drop(drag->mimeData(), target, row.where));
        ASSERT_EQ(shape(*target->documentModel()->realDataRoot()), QString::fromLatin1(row.after));

        QStringList selected;
        for (const KWTDataEntryPtr& entry : target->selectedEntrys())
            selected << entry->name();
        EXPECT_EQ(selected, row.dragged);
        EXPECT_EQ(target->outlet<QLineEdit>(QStringLiteral("nameTextField"))->text(), row.dragged.back());
        if (source != target)
            source->close();
        target->close();
    }
}

TEST_F(MyDocumentDragAndDropTest, AMoveFromAnotherDocumentIsUndoneInTheTargetWhileTheSourceIsOpenOnly)
{
    MyDocument* source = newDocument({code128("a1", "1"), code128("a2", "2")});
    MyDocument* target = newDocument({code128("b1", "3")});
    const KWTDataEntryPtr sourceRoot = source->documentModel()->realDataRoot();
    const KWTDataEntryPtr targetRoot = target->documentModel()->realDataRoot();

    std::unique_ptr<QDrag> drag = dragOf(source, {"a1"});
    ASSERT_TRUE(drop(drag->mimeData(), target, {DropPoint::Between, nullptr, 1}));
    EXPECT_EQ(shape(*sourceRoot), "a2");
    EXPECT_EQ(shape(*targetRoot), "b1,a1");
    EXPECT_FALSE(source->undoManager().canUndo());
    target->undoManager().undo();
    EXPECT_EQ(shape(*sourceRoot), "a1,a2");
    EXPECT_EQ(shape(*targetRoot), "b1");

    // Again, and then the source closes: the row has no open document to go back to, so undoing
    // the move leaves it in the target.
    target->undoManager().redo();
    EXPECT_EQ(shape(*targetRoot), "b1,a1");
    source->close();
    target->undoManager().undo();
    EXPECT_EQ(shape(*sourceRoot), "a2");
    EXPECT_EQ(shape(*targetRoot), "b1,a1");
    EXPECT_FALSE(target->undoManager().canRedo());
}

TEST_F(MyDocumentDragAndDropTest, ClosingTheSourceOfAMoveKeepsTheTargetsOwnStepsUndoable)
{
    auto panels = std::make_unique<DiscardingPanels>();
    const DiscardingPanels* answers = panels.get();
    controller.setPanels(std::move(panels));
    MyDocument* target = newDocument({code128("a1", "1"), code128("a2", "2")});
    MyDocument* source = newDocument({code128("b1", "3"), code128("b2", "4")});
    const KWTDataEntryPtr targetRoot = target->documentModel()->realDataRoot();
    target->selectEntrys({});
    ASSERT_TRUE(target->addNewBarcode(QStringLiteral("Code128")));
    const QString newBarcode = targetRoot->subObjects().back()->name();
    std::unique_ptr<QDrag> drag = dragOf(source, {"b2"});
    ASSERT_TRUE(drop(drag->mimeData(), target, {DropPoint::Between, nullptr, 0}));
    drag.reset();
    ASSERT_EQ(shape(*targetRoot), "b2,a1,a2," + newBarcode);

    ASSERT_TRUE(source->canCloseDocument());
    EXPECT_EQ(answers->questions, 1);
    source->close();

    UndoManager& undoManager = target->undoManager();
    ASSERT_TRUE(undoManager.canUndo());
    EXPECT_EQ(undoManager.undoActionName(), moveName());
    undoManager.undo();   // the row's old document is closed: it stays
    EXPECT_EQ(shape(*targetRoot), "b2,a1,a2," + newBarcode);
    undoManager.undo();
    EXPECT_EQ(shape(*targetRoot), "b2,a1,a2");
    EXPECT_FALSE(undoManager.canUndo());
    undoManager.redo();
    EXPECT_EQ(shape(*targetRoot), "b2,a1,a2," + newBarcode);
    EXPECT_FALSE(undoManager.canRedo());
}

// A step updates each window it changes once, however many rows it moves and whichever history
// it belongs to: the drop of many rows reloads the source's outline and the target's once, so does
// its Undo, and a Don't Save that sends rows home reloads each document they go back to once. The
// rows that a step adds are revealed and the last one added is selected, as one addition after
// another would leave them; moved rows go back last first.
TEST_F(MyDocumentDragAndDropTest, AStepReloadsTheOutlineOfEachWindowItChangesOnce)
{
    controller.setPanels(std::make_unique<DiscardingPanels>());
    constexpr int movedRows = 200;
    auto big = group("Big");
    QStringList bigNames;
    for (int row = 0; row < movedRows; ++row) {
        bigNames << QStringLiteral("a%1").arg(row);
        big->addObject(code128(bigNames.back(), QStringLiteral("1")));
    }
    auto little = group("Little");
    little->addObjects({code128("c1", "1"), code128("c2", "2")});
    MyDocument* a = newDocument({big});
    MyDocument* b = newDocument({group("GB")});
    MyDocument* c = newDocument({little});
    QSignalSpy aReloads(a->outlineModel(), &QAbstractItemModel::modelReset);
    QSignalSpy bReloads(b->outlineModel(), &QAbstractItemModel::modelReset);
    QSignalSpy cReloads(c->outlineModel(), &QAbstractItemModel::modelReset);
    const auto reloads = [&] { return std::array<qsizetype, 3>{aReloads.count(), bReloads.count(), cReloads.count()}; };
    const auto clearReloads = [&] {
        for (QSignalSpy* spy : {&aReloads, &bReloads, &cReloads})
            spy->clear();
    };
    const auto selectedNames = [](MyDocument* document) {
        QStringList names;
        for (const KWTDataEntryPtr& entry : document->selectedEntrys())
            names << entry->name();
        return names;
    };

    ASSERT_TRUE(dragRows(a, bigNames, b, {DropPoint::Onto, "GB"}));
    EXPECT_EQ(reloads(), (std::array<qsizetype, 3>{1, 1, 0}));
    EXPECT_EQ(selectedNames(b), bigNames);

    clearReloads();
    b->undoManager().undo();
    EXPECT_EQ(reloads(), (std::array<qsizetype, 3>{1, 1, 0}));
    EXPECT_EQ(shape(*a->documentModel()->realDataRoot()), "Big[" + bigNames.join(QLatin1Char(',')) + "]");
    EXPECT_TRUE(a->barcodeOutlineView()->isExpanded(a->outlineModel()->indexForItem(big.get())));
    EXPECT_EQ(selectedNames(a), QStringList{"a0"});

    ASSERT_TRUE(dragRows(a, bigNames, b, {DropPoint::Onto, "GB"}));
    b->barcodeOutlineView()->scrollToTop(); // the moved rows are shown, below GB's row
    ASSERT_TRUE(dragRows(c, {"c1", "c2"}, b, {DropPoint::Onto, "GB"}));
    a->barcodeOutlineView()->collapseAll();
    clearReloads();
    ASSERT_TRUE(b->canCloseDocument());
    b->close();
    EXPECT_EQ(aReloads.count(), 1);
    EXPECT_EQ(cReloads.count(), 1);
    EXPECT_EQ(shape(*a->documentModel()->realDataRoot()), "Big[" + bigNames.join(QLatin1Char(',')) + "]");
    EXPECT_EQ(shape(*c->documentModel()->realDataRoot()), "Little[c1,c2]");
    EXPECT_TRUE(a->barcodeOutlineView()->isExpanded(a->outlineModel()->indexForItem(big.get())));
    EXPECT_EQ(selectedNames(a), QStringList{"a0"});
    EXPECT_EQ(selectedNames(c), QStringList{"c1"});
}

TEST_F(MyDocumentDragAndDropTest, ForeignDragsDropsIntoSearchResultsAndAddOnOnlySelectionsChangeNothing)
{
    auto withAddOn = KWTDataEntry::create<EAN13>();
    withAddOn->setName("ean");
    withAddOn->setContent("400638133393");
    withAddOn->setAddOnContent("12");
    MyDocument* document = newDocument({code128("1", "1"), code128("2", "2"), withAddOn});
    const QString before = shape(*document->documentModel()->realDataRoot());

    // The private type with empty data, as another process would offer it.
    QMimeData foreign;
    foreign.setData(MyDocument::draggedType, QByteArray());
    dragOf(document, {"1"});   // a drag of this document is under way
    EXPECT_FALSE(drop(&foreign, document, {DropPoint::Between, nullptr, 0}));

    const std::unique_ptr<QDrag> drag = dragOf(document, {"2"});
    document->setSearchString("1");
    EXPECT_FALSE(drop(drag->mimeData(), document, {DropPoint::Between, nullptr, 0}));

    document->setSearchString("12");
    ASSERT_EQ(document->outlineModel()->rowCount(), 1);
    document->barcodeOutlineView()->selectItems({document->outlineModel()->index(0, 0)}, false);
    ASSERT_TRUE(document->selectedEntrys().front()->isAddOn());
    EXPECT_EQ(document->barcodeOutlineView()->dragOfSelectedItems(), nullptr);
    EXPECT_EQ(shape(*document->documentModel()->realDataRoot()), before);
    EXPECT_FALSE(document->undoManager().canUndo());
}

namespace {

KWTDataEntryList groupOfThree(const QString& groupName, const QString& prefix)
{
    auto shelf = group(groupName);
    for (int number = 0; number < 3; ++number) {
        const QString name = prefix + QStringLiteral("00000%1").arg(number);
        shelf->addObject(code128(name, name));
    }
    return {shelf};
}

// Every entry of the documents is listed in exactly one place, its parent link names that place,
// and none of the entries the documents began with is missing.
void expectEachEntryInOnePlace(const QList<MyDocument*>& documents, qsizetype entryCount)
{
    QHash<const KWTDataEntry*, int> places;
    for (MyDocument* document : documents) {
        std::vector<const KWTDataEntry*> nodes{document->documentModel()->realDataRoot().get()};
        while (!nodes.empty()) {
            const KWTDataEntry* node = nodes.back();
            nodes.pop_back();
            for (const KWTDataEntryPtr& child : node->subObjects()) {
                EXPECT_EQ(child->parent().get(), node) << child->name().toStdString();
                if (++places[child.get()] == 1)
                    nodes.push_back(child.get());
                else
                    ADD_FAILURE() << child->name().toStdString() << " is listed in more than one place";
            }
        }
    }
    EXPECT_EQ(places.size(), entryCount);
}

} // namespace

// A move between documents records both of its steps in the target's history; the entry may move
// on through another document's history before that one is undone.
TEST_F(MyDocumentDragAndDropTest, UndoingAMoveAfterTheEntryMovedOnThroughAnotherDocumentTakesNothingElse)
{
    const struct {
        const char* name;
        QList<int> moveTargets;   // A000000 moves from document 0 into these documents' groups, in turn
        QStringList afterUndoInTheSecond;
    } rows[] = {
        {"there and back", {1, 0}, {"Small[A000000,A000001,A000002]", "Big[B000000,B000001,B000002]"}},
        {"on into a third document", {1, 2},
         {"Small[A000001,A000002]", "Big[B000000,B000001,B000002]", "Other[A000000,C000000,C000001,C000002]"}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QList<MyDocument*> documents = {newDocument(groupOfThree("Small", "A")), newDocument(groupOfThree("Big", "B"))};
        if (row.afterUndoInTheSecond.size() == 3)
            documents.append(newDocument(groupOfThree("Other", "C")));
        const qsizetype entryCount = 4 * documents.size();
        const char* groups[] = {"Small", "Big", "Other"};
        MyDocument* holder = documents[0];
        for (int target : row.moveTargets) {
            const std::unique_ptr<QDrag> drag = dragOf(holder, {"A000000"});
            ASSERT_TRUE(drop(drag->mimeData(), documents[target], {DropPoint::Onto, groups[target]}));
            holder = documents[target];
        }

        documents[1]->undoManager().undo();
        QStringList shapes;
        for (MyDocument* document : documents)
            shapes << shape(*document->documentModel()->realDataRoot());
        EXPECT_EQ(shapes, row.afterUndoInTheSecond);
        expectEachEntryInOnePlace(documents, entryCount);

        // Whatever is undone and redone after that, in whichever document, keeps every entry in one place.
        for (const bool undoes : {true, true, false, false, true, false}) {
            for (MyDocument* document : documents) {
                UndoManager& undoManager = document->undoManager();
                if (undoes ? !undoManager.canUndo() : !undoManager.canRedo())
                    continue;
                undoes ? undoManager.undo() : undoManager.redo();
                expectEachEntryInOnePlace(documents, entryCount);
            }
        }
        // The documents save, and read back as they are.
        for (qsizetype index = 0; index < documents.size(); ++index) {
            const QString fileName =
                folder.filePath(QStringLiteral("%1-%2.stvl").arg(row.moveTargets.back()).arg(index));
            QString error;
            ASSERT_TRUE(documents[index]->saveToFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
            MyDocument reread;
            ASSERT_TRUE(reread.readFromFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
            EXPECT_EQ(shape(*reread.documentModel()->realDataRoot()),
                      shape(*documents[index]->documentModel()->realDataRoot()));
        }
        for (MyDocument* document : documents)
            document->close();
    }
}

// A group removed after a move back still holds what came back into it: undoing the older move in
// the other document puts nothing into it a second time.
TEST_F(MyDocumentDragAndDropTest, AGroupRemovedAfterAMoveBackComesBackHoldingTheEntryOnce)
{
    MyDocument* first = newDocument(groupOfThree("Small", "A"));
    MyDocument* second = newDocument(groupOfThree("Big", "B"));
    std::unique_ptr<QDrag> drag = dragOf(first, {"A000000"});
    ASSERT_TRUE(drop(drag->mimeData(), second, {DropPoint::Onto, "Big"}));
    drag = dragOf(second, {"A000000"});
    ASSERT_TRUE(drop(drag->mimeData(), first, {DropPoint::Onto, "Small"}));
    drag.reset();

    first->selectEntrys({named(first, "Small")});
    first->removeSelectedEntry();
    if (first->documentModel()->realDataRoot()->objectCount() != 0) {   // asked, unless that is turned off
        TRVAlert* question = shownAlertOnWindow(*first->window(), 5000);
        ASSERT_NE(question, nullptr);
        question->buttons().front()->click();   // Yes
    }
    ASSERT_EQ(shape(*first->documentModel()->realDataRoot()), QString());

    second->undoManager().undo();
    first->undoManager().undo();
    EXPECT_EQ(shape(*first->documentModel()->realDataRoot()), QStringLiteral("Small[A000000,A000001,A000002]"));
    EXPECT_EQ(shape(*second->documentModel()->realDataRoot()), QStringLiteral("Big[B000000,B000001,B000002]"));
    expectEachEntryInOnePlace({first, second}, 8);
}

namespace {

// Entries written as the shape above: a name with brackets is a group holding what they list
// (empty brackets: an empty group), any other name a barcode.
KWTDataEntryList entriesFromShape(QStringView text)
{
    KWTDataEntryList entries;
    std::vector<KWTDataEntryPtr> openGroups;
    QString name;
    const auto place = [&](const KWTDataEntryPtr& entry) {
        if (openGroups.empty())
            entries.push_back(entry);
        else
            openGroups.back()->addObject(entry);
    };
    for (const QChar character : text.toString() + QLatin1Char(',')) {
        if (character == QLatin1Char('[')) {
            const KWTDataEntryPtr made = group(name);
            place(made);
            openGroups.push_back(made);
            name.clear();
        } else if (character == QLatin1Char(',') || character == QLatin1Char(']')) {
            if (!name.isEmpty())
                place(code128(name, name));
            name.clear();
            if (character == QLatin1Char(']'))
                openGroups.pop_back();
        } else {
            name += character;
        }
    }
    return entries;
}

// Every entry of the documents, each with the entries it holds. The problem names the first entry
// that is listed in more than one place or whose parent link names another place; empty when none.
struct EntriesOfDocuments
{
    QHash<const KWTDataEntry*, QList<const KWTDataEntry*>> heldEntries;
    QHash<const KWTDataEntry*, const KWTDataEntry*> parentOf;
    QString problem;
};

EntriesOfDocuments entriesOfDocuments(const QList<MyDocument*>& documents)
{
    EntriesOfDocuments found;
    for (MyDocument* document : documents) {
        std::vector<const KWTDataEntry*> nodes{document->documentModel()->realDataRoot().get()};
        while (!nodes.empty()) {
            const KWTDataEntry* node = nodes.back();
            nodes.pop_back();
            for (const KWTDataEntryPtr& child : node->subObjects()) {
                if (found.problem.isEmpty() && child->parent().get() != node)
                    found.problem = child->name() + QStringLiteral(" has a parent link to another place");
                if (found.heldEntries.contains(child.get())) {
                    if (found.problem.isEmpty())
                        found.problem = child->name() + QStringLiteral(" is listed in more than one place");
                    continue;
                }
                if (node != document->documentModel()->realDataRoot().get())
                    found.heldEntries[node].append(child.get());
                found.heldEntries.insert(child.get(), {});
                found.parentOf.insert(child.get(), node);
                nodes.push_back(child.get());
            }
        }
    }
    return found;
}

void expectEveryEntryInOnePlace(const QList<MyDocument*>& documents)
{
    EXPECT_EQ(entriesOfDocuments(documents).problem, QString());
}

// Each document writes a file that reads back as the document is; empty when all do.
QString problemSavingAndReadingBack(const QList<MyDocument*>& documents, const QString& fileName)
{
    for (MyDocument* document : documents) {
        QString error;
        if (!document->writeToFile(fileName, MyDocument::typeName, &error))
            return QStringLiteral("%1 was not written: %2").arg(document->displayName(), error);
        MyDocument reread;
        if (!reread.readFromFile(fileName, MyDocument::typeName, &error))
            return QStringLiteral("%1 did not read back: %2").arg(document->displayName(), error);
        const QString written = shape(*document->documentModel()->realDataRoot());
        const QString read = shape(*reread.documentModel()->realDataRoot());
        if (written != read)
            return QStringLiteral("%1 holds %2 but read back as %3").arg(document->displayName(), written, read);
    }
    return {};
}

// One step of a history that the user takes in the windows of several documents.
struct HistoryStep
{
    enum Kind { Drag, Undo, Redo, Save, Close, Remove, Revert } kind;
    int document; // where the step is taken; a drag's source
    QStringList names = {}; // the entries dragged or removed
    int target = -1; // the document a drag drops into
    DropPoint where = {DropPoint::Onto, nullptr};
};

} // namespace

// Histories of moves between documents, each document saved, closed or reverted as the user does
// it. After every step each entry is in one place with a true parent link and every open document
// saves and reads back as it is; in the end each entry is in an open document or in the file of
// the closed one that last held it.
TEST_F(MyDocumentDragAndDropTest, UndoAndRedoOfMovesBetweenDocumentsMoveEachEntryWholeOrLeaveIt)
{
    controller.setPanels(std::make_unique<DiscardingPanels>());
    using S = HistoryStep;
    const struct
    {
        const char* name;
        QStringList documents;
        std::vector<HistoryStep> steps;
        QStringList after; // each open document, or the saved file of a closed one
    } rows[] = {
        {"groups moved both ways, then redone",
         {"A0[a00,a01],A1[a10]", "B0[b00],B1[b10,b11]"},
         {{S::Drag, 1, {"B1"}, 0, {DropPoint::Onto, "A0"}},
          {S::Undo, 0},
          {S::Drag, 0, {"A0"}, 1, {DropPoint::Onto, "B1"}},
          {S::Redo, 0},
          {S::Save, 0},
          {S::Save, 1}},
         {"A1[a10]", "B0[b00],B1[A0[a00,a01],b10,b11]"}},
        {"a group moved out of its group, that group moved into it and on into another document, then undone",
         {"e[N[x]]", "b"},
         {{S::Drag, 0, {"N"}, 0, {DropPoint::Between, nullptr, 0}},
          {S::Drag, 0, {"e"}, 0, {DropPoint::Onto, "N"}},
          {S::Drag, 0, {"e"}, 1, {DropPoint::Between, nullptr, 0}},
          {S::Undo, 0},
          {S::Undo, 0},
          {S::Undo, 1},
          {S::Save, 0},
          {S::Save, 1}},
         {"e[N[x]]", "b"}},
        {"undone after the source closed",
         {"GA[A000000,A000001,A000002]", "GB[B000000,B000001,B000002]"},
         {{S::Drag, 0, {"A000000"}, 1, {DropPoint::Onto, "GB"}},
          {S::Save, 0},
          {S::Save, 1},
          {S::Close, 0},
          {S::Undo, 1},
          {S::Save, 1}},
         {"GA[A000001,A000002]", "GB[A000000,B000000,B000001,B000002]"}},
        {"undone after the source group moved on and its document closed",
         {"Big[A000000,A000001,A000002]", "Big[B000000,B000001,B000002]", "Big[C000000,C000001,C000002]"},
         {{S::Drag, 1, {"B000000"}, 2, {DropPoint::Onto, "Big"}},
          {S::Drag, 1, {"Big"}, 0, {DropPoint::Onto, "Big"}},
          {S::Save, 1},
          {S::Close, 1},
          {S::Undo, 2}},
         {"Big[Big[B000000,B000001,B000002],A000000,A000001,A000002]", "", "Big[C000000,C000001,C000002]"}},
        {"undone after the origin group was removed",
         {"G[X,Y]", "N[n]"},
         {{S::Drag, 0, {"X"}, 1, {DropPoint::Onto, "N"}}, {S::Remove, 0, {"G"}}, {S::Undo, 1}},
         {"", "N[X,n]"}},
        {"undone after the origin group moved into a document that closed",
         {"G[X]", "N[n]", "c"},
         {{S::Drag, 0, {"X"}, 1, {DropPoint::Onto, "N"}},
          {S::Drag, 0, {"G"}, 2, {DropPoint::Between, nullptr, 0}},
          {S::Save, 2},
          {S::Close, 2},
          {S::Undo, 1}},
         {"", "N[X,n]", "G,c"}},
        {"undone after the receiving group moved into a document that closed",
         {"G[X]", "N[n]", "c"},
         {{S::Drag, 0, {"X"}, 1, {DropPoint::Onto, "N"}},
          {S::Drag, 1, {"N"}, 2, {DropPoint::Between, nullptr, 0}},
          {S::Save, 2},
          {S::Close, 2},
          {S::Undo, 1}},
         {"G", "", "N[X,n],c"}},
        {"undone after the source was reverted to its saved file",
         {"G[X,Y]", "N[n]"},
         {{S::Save, 0}, {S::Drag, 0, {"X"}, 1, {DropPoint::Onto, "N"}}, {S::Revert, 0}, {S::Undo, 1}},
         {"G[X,Y]", "N[X,n]"}},
        {"two entries undone in one step, each one's old group inside the other",
         {"PX[X[x]],PY[Y[y]]", "N[n]", "c"},
         {{S::Drag, 0, {"X", "Y"}, 1, {DropPoint::Onto, "N"}},
          {S::Drag, 1, {"N"}, 2, {DropPoint::Between, nullptr, 0}},
          {S::Drag, 0, {"PX"}, 2, {DropPoint::Onto, "Y"}},
          {S::Drag, 0, {"PY"}, 2, {DropPoint::Onto, "X"}},
          {S::Undo, 1}},
         {"", "", "N[X[PY[Y[PX,y]],x],n],c"}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int fileNumber = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QList<MyDocument*> documents;
        for (const QString& tree : row.documents)
            documents.append(newDocument(entriesFromShape(tree)));
        QStringList savedFiles(documents.size());
        QList<bool> isOpen(documents.size(), true);
        for (size_t stepNumber = 0; stepNumber < row.steps.size(); ++stepNumber) {
            const HistoryStep& step = row.steps[stepNumber];
            SCOPED_TRACE(stepNumber);
            MyDocument* document = documents[step.document];
            QString error;
            switch (step.kind) {
            case S::Drag: ASSERT_TRUE(dragRows(document, step.names, documents[step.target], step.where)); break;
            case S::Undo: ASSERT_TRUE(undoLatestStep(document)); break;
            case S::Redo: ASSERT_TRUE(redoLatestStep(document)); break;
            case S::Save:
                if (savedFiles[step.document].isEmpty())
                    savedFiles[step.document] = folder.filePath(QStringLiteral("history-%1.stvl").arg(++fileNumber));
                ASSERT_TRUE(document->saveToFile(savedFiles[step.document], MyDocument::typeName, &error))
                    << error.toStdString();
                break;
            case S::Close:
                ASSERT_TRUE(document->window()->close());
                isOpen[step.document] = false;
                break;
            case S::Remove: removeAnsweringYes(document, step.names); break;
            case S::Revert:
                ASSERT_TRUE(document->revertDocumentToSaved(&error)) << error.toStdString(); // as File > Revert does
                break;
            }
            QList<MyDocument*> open;
            for (qsizetype index = 0; index < documents.size(); ++index)
                if (isOpen[index])
                    open.append(documents[index]);
            expectEveryEntryInOnePlace(open);
            EXPECT_EQ(problemSavingAndReadingBack(open, folder.filePath(QStringLiteral("check.stvl"))), QString());
        }
        QStringList after;
        for (qsizetype index = 0; index < documents.size(); ++index) {
            if (isOpen[index]) {
                after << shape(*documents[index]->documentModel()->realDataRoot());
                continue;
            }
            MyDocument reread;
            QString error;
            EXPECT_TRUE(reread.readFromFile(savedFiles[index], MyDocument::typeName, &error)) << error.toStdString();
            after << shape(*reread.documentModel()->realDataRoot());
        }
        EXPECT_EQ(after, row.after);
        for (qsizetype index = 0; index < documents.size(); ++index)
            if (isOpen[index])
                documents[index]->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

// How a step changes the entries that the open documents hold together.
enum class EntriesChange {
    None, // the same entries, wherever they are
    Fewer, // only entries go, each with all it held
    More, // only entries come, each with all it holds
};

QString documentStringOfKey(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
}

// What undoing (or, the other way round, redoing) the step of that name does to the entries.
std::optional<EntriesChange> changeOfUndoing(const QString& actionName)
{
    if (actionName == documentStringOfKey("MoveEntryUndoName"))
        return EntriesChange::None;
    for (const char* key : {"NewBarcodeUndoName", "NewGroupUndoName", "DuplicateGroupUndoName",
                            "DuplicateBarcodeUndoName", "DuplicateEntrysUndoName", "NewBarcodeSequenceUndoName"})
        if (actionName == documentStringOfKey(key))
            return EntriesChange::Fewer;
    for (const char* key : {"RemoveGroupUndoName", "RemoveBarcodeUndoName", "RemoveEntryUndoName"})
        if (actionName == documentStringOfKey(key))
            return EntriesChange::More;
    return std::nullopt;
}

EntriesChange reversed(EntriesChange change)
{
    return change == EntriesChange::Fewer ? EntriesChange::More
        : change == EntriesChange::More   ? EntriesChange::Fewer
                                          : EntriesChange::None;
}

// Empty when the entries changed from before to after as the change allows. Those that may come
// besides: what a move's undo took on along its way out of a removed group, with all it holds.
QString problemWithChange(const EntriesOfDocuments& before, const EntriesOfDocuments& after, EntriesChange change,
                          const QSet<const KWTDataEntry*>& mayCome = {})
{
    const auto firstMissing = [](const EntriesOfDocuments& from, const EntriesOfDocuments& in) -> const KWTDataEntry* {
        for (auto entry = from.heldEntries.cbegin(); entry != from.heldEntries.cend(); ++entry)
            if (!in.heldEntries.contains(entry.key()))
                return entry.key();
        return nullptr;
    };
    // An entry that went (or came) took (or brought) all it held (or holds).
    const auto partlyMoved = [](const EntriesOfDocuments& with,
                                const EntriesOfDocuments& without) -> const KWTDataEntry* {
        for (auto entry = with.heldEntries.cbegin(); entry != with.heldEntries.cend(); ++entry)
            if (!without.heldEntries.contains(entry.key()))
                for (const KWTDataEntry* held : entry.value())
                    if (without.heldEntries.contains(held))
                        return held;
        return nullptr;
    };
    if (change != EntriesChange::Fewer)
        if (const KWTDataEntry* lost = firstMissing(before, after))
            return lost->name() + QStringLiteral(" is in no open document any more");
    if (change != EntriesChange::More)
        for (auto entry = after.heldEntries.cbegin(); entry != after.heldEntries.cend(); ++entry)
            if (!before.heldEntries.contains(entry.key()) && !mayCome.contains(entry.key()))
                return entry.key()->name() + QStringLiteral(" came into an open document");
    const KWTDataEntry* left = change == EntriesChange::Fewer ? partlyMoved(before, after)
        : change == EntriesChange::More                       ? partlyMoved(after, before)
                                                              : nullptr;
    if (left)
        return left->name() + QStringLiteral(" stayed while the entry holding it went or came");
    return {};
}

// Empty when a document thrown away with its changes gave the other open documents back only
// entries that its tree held at some time, each into a group that a move or removal took it from
// (or inside another entry coming back), and of theirs took or moved only what its tree once held or
// its moves moved (or what lies inside such an entry), moved only into a group that a move or
// removal took it from. leaving: the entries of the document thrown away, before; everHeld: every
// entry its tree held after some step, and those that its unsaved moves moved.
QString problemWithDiscard(const EntriesOfDocuments& before, const EntriesOfDocuments& after,
                           const EntriesOfDocuments& leaving, const QSet<const KWTDataEntry*>& everHeld,
                           const QHash<const KWTDataEntry*, QSet<const KWTDataEntry*>>& movedOutOf)
{
    const auto isOfTheDocument = [&](const KWTDataEntry* entry) {
        for (; entry; entry = before.parentOf.value(entry))
            if (everHeld.contains(entry))
                return true;
        return false;
    };
    for (auto entry = before.parentOf.cbegin(); entry != before.parentOf.cend(); ++entry) {
        const bool isMoved = after.parentOf.contains(entry.key()) && after.parentOf.value(entry.key()) != entry.value();
        if ((!after.parentOf.contains(entry.key()) || isMoved) && !isOfTheDocument(entry.key()))
            return entry.key()->name()
                + (isMoved ? QStringLiteral(" moved in another document") : QStringLiteral(" left another document"));
        if (isMoved && !movedOutOf.value(entry.key()).contains(after.parentOf.value(entry.key())))
            return entry.key()->name() + QStringLiteral(" moved in another document into a group no move took it from");
    }
    for (auto entry = after.parentOf.cbegin(); entry != after.parentOf.cend(); ++entry) {
        if (before.parentOf.contains(entry.key()))
            continue;
        if (!everHeld.contains(entry.key()))
            return entry.key()->name() + QStringLiteral(" came from nowhere");
        // Within what comes back, the unwinding of the document's own steps may rearrange.
        const bool isInsideAReturningEntry = !before.parentOf.contains(entry.value()) && after.parentOf.contains(entry.value());
        if (!isInsideAReturningEntry && leaving.parentOf.value(entry.key()) != entry.value()
            && !movedOutOf.value(entry.key()).contains(entry.value()))
            return entry.key()->name() + QStringLiteral(" came into a group no move took it from");
    }
    return {};
}

// Answers the save question by document name (Don't Save unless told otherwise), Revert to the
// Revert question and to a file another program changed; keeps what it was asked and shown. With
// a save folder, the save panel names a new file there after the document.
class ScriptedPanels : public DocumentPanels
{
public:
    QHash<QString, SaveChangesAnswer> answers;
    QStringList asked;
    QStringList errors;
    QString saveFolder;
    QStringList filesToOpen; // what the open panel answers
    QString saveAs; // what the save panel answers, where set
    std::function<void()> whileAsked; // what the user does while the next save question is up

    QStringList runOpenPanel(QWidget*, const QStringList&) override { return filesToOpen; }
    QString runSavePanel(QWidget*, const QString& suggested, const QStringList&) override
    {
        if (!saveAs.isEmpty())
            return saveAs;
        if (saveFolder.isEmpty())
            return {};
        // A name no file has yet, as a user asked whether to replace one would choose: an untitled
        // document may have the name of one that closed.
        const QFileInfo name(suggested);
        QString path = QDir(saveFolder).filePath(name.fileName());
        for (int number = 2; QFileInfo::exists(path); ++number)
            path =
                QDir(saveFolder)
                    .filePath(QStringLiteral("%1 %2.%3").arg(name.completeBaseName()).arg(number).arg(name.suffix()));
        return path;
    }
    SaveChangesAnswer askToSaveChanges(QWidget*, const QString& displayName) override
    {
        asked << QStringLiteral("save ") + displayName;
        if (const std::function<void()> then = std::exchange(whileAsked, {}))
            then();
        return answers.value(displayName, SaveChangesAnswer::DontSave);
    }
    ChangedFileAnswer askToSaveOverChangedFile(QWidget*, const QString& displayName) override
    {
        asked << QStringLiteral("changed ") + displayName;
        return ChangedFileAnswer::Revert;
    }
    RevertAnswer askToRevertToSaved(QWidget*, const QString& displayName) override
    {
        asked << QStringLiteral("revert ") + displayName;
        return RevertAnswer::Revert;
    }
    void presentError(QWidget*, const QString& message, const QString&) override { errors << message; }
};

// The node that holds the entry now: the one its parent link names, if that lists it.
KWTDataEntryPtr nodeHolding(const KWTDataEntry& entry)
{
    const KWTDataEntryPtr parent = entry.parent();
    return parent && parent->indexOfObject(&entry) >= 0 ? parent : nullptr;
}

// What the document's outline lists that its tree does not, as the user would see it in the window
// after a step: the rows of the top level and of each group, in order. Empty when the outline lists
// the tree as it is. Rows are only compared, never asked about: a row the outline has kept too long
// may show an entry that has gone.
QString problemWithOutlineOf(MyDocument* document, const QString& label)
{
    const TRVOutlineModel* model = document->outlineModel();
    std::vector<std::pair<QModelIndex, KWTDataEntryPtr>> nodes{
        {QModelIndex(), document->documentModel()->realDataRoot()}};
    while (!nodes.empty()) {
        const auto [index, node] = nodes.back();
        nodes.pop_back();
        const QString where = index.isValid() ? node->name() : QStringLiteral("the top level");
        if (model->rowCount(index) != node->objectCount())
            return label
                + QStringLiteral("'s outline lists %1 rows in %2, which holds %3")
                      .arg(model->rowCount(index))
                      .arg(where)
                      .arg(node->objectCount());
        for (int row = 0; row < model->rowCount(index); ++row) {
            const KWTDataEntryPtr& child = node->subObjects()[size_t(row)];
            const QModelIndex childIndex = model->index(row, 0, index);
            if (TRVOutlineModel::itemForIndex(childIndex) != child.get())
                return label
                    + QStringLiteral("'s outline does not list %1 at row %2 of %3")
                          .arg(child->name())
                          .arg(row)
                          .arg(where);
            if (child->className() == QLatin1String("KWTDataGroupEntry"))
                nodes.emplace_back(childIndex, child);
        }
    }
    return {};
}

// One entry of a move as this test records it: the node it was dropped into, and the node at the
// other end (for a step Undo would take, where Undo puts it back; for a step Redo would take,
// where Redo takes it from); whether the drag brought it from another document.
struct RecordedMove
{
    KWTDataEntryPtr entry;
    std::weak_ptr<KWTDataEntry> otherEnd;
    std::weak_ptr<KWTDataEntry> dropNode;
    bool isFromAnotherDocument = false;
};

// A step of a document's history as this test records it: the entries a plain step made or
// removed, with the nodes it made or removed them in, or each entry of a move; numbered across
// all documents in the order the steps were recorded, as the undo managers number them.
struct RecordedStep
{
    bool isMove = false;
    QSet<const KWTDataEntry*> entries;
    std::vector<RecordedMove> moves;
    quint64 order = 0;
    std::vector<std::weak_ptr<KWTDataEntry>> nodes;
    quint64 userStep = 0; // the user's step it undoes or redoes, the same through every replay
};

// The nodes that hold (or, once removed, held) the entries and lie outside them.
std::vector<std::weak_ptr<KWTDataEntry>> nodesAbove(const QSet<const KWTDataEntry*>& entries)
{
    std::vector<std::weak_ptr<KWTDataEntry>> nodes;
    for (const KWTDataEntry* entry : entries)
        if (const KWTDataEntryPtr parent = entry->parent(); parent && !entries.contains(parent.get()))
            nodes.push_back(parent);
    return nodes;
}

} // namespace

// Short random histories over three or four documents at a time, taken through the windows' own
// commands: drags of one or more rows within and between documents, groups into groups and back,
// entries that a drag brought in dragged on into a third document, alone or inside their group, new
// barcodes, groups, duplicates and sequences, removals (now and then of a group inside a group, and
// then of that group), undo and redo in any document, saving, Save As to a new name, autosaving,
// closing with Save or Don't Save, File > Open of a closed document's file, Revert to Saved, and
// Quit with Save or Don't Save for each document; in the end every document closes. After every
// step each entry is in one place with a true parent link, and the entries that the open documents
// hold together change only as the step says: a move, its undo and its redo never change them; the
// undo of a creation or the redo of a removal takes out only entries that step made or removed, the
// undo of a removal or the redo of a creation brings back only those, or the step does nothing and
// leaves the menu. The undo of a move puts each entry back where the rules say, through documents
// that threw their changes away. Documents thrown away with their changes (since the saved point
// this test keeps itself) give the others back only entries of their own trees, each into a group
// that a move took it from, with every entry that the rules give back, and move nothing else of
// theirs; a document kept at Quit is saved as it then is, and one thrown away keeps its file.
TEST_F(MyDocumentDragAndDropTest, RandomHistoriesOfMovesBetweenDocumentsKeepEveryEntryInOnePlace)
{
    auto* panels = new ScriptedPanels;
    controller.setPanels(std::unique_ptr<DocumentPanels>(panels));
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    TRVAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(
        defaults, false, MyDocument::removeSelectedItemsAlertIdentifier);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An untitled document answered Save goes into the folder under its own name.
    panels->saveFolder = folder.path();
    using Answer = DocumentPanels::SaveChangesAnswer;
    constexpr unsigned historyCount = 120;
    // Past those, histories that found a fault once: a discard's undo of a removal that put an entry
    // into another document's removed group it never lay in (1099); a barcode an untitled document
    // began with, which its own drag had put into another document's group lying in it, brought back
    // into that group by the end of its Don't Save, which had sent it home and given the group back
    // (6113); a group that Quit's discard had sent into the tree of a document whose file held it,
    // taken into a kept document's group all the same as that document closed (5861); and two that
    // these checks took for a loss: an untitled document saved over the file of one that had closed
    // under its name (3041), and what a move's undo took on out of a removed group (3539).
    std::vector<unsigned> seeds(historyCount);
    std::iota(seeds.begin(), seeds.end(), 1u);
    seeds.insert(seeds.end(), {1099, 6113, 5861, 3041, 3539});
    constexpr int stepsPerHistory = 40;
    quint64 recordedSteps = 0;
    for (const unsigned seed : seeds) {
        std::mt19937 random(seed);
        const auto below = [&random](qsizetype count) {
            return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random));
        };
        QStringList steps;
        QList<MyDocument*> open;
        QHash<const MyDocument*, QString> label;
        QHash<const MyDocument*, QString> savedFile; // of the open documents
        QStringList savedFiles; // of the closed ones
        QHash<QString, QString> shapeInFile; // as this test saw each file written
        int madeDocuments = 0;
        int madeEntries = 0;
        // Run when the first document of a close or of Quit closes: every document is still there,
        // and what is thrown away has gone.
        std::function<void()> atFirstClose;
        QHash<const MyDocument*, QString> fileAtClose;
        // This test's own record for the check that nothing is lost: for each entry (by its unique
        // number) where it lay when its document's file last held it, or as its document was
        // opened (its origin), the user's steps since then that moved or removed it, and the step
        // that made it; and which of the user's steps stand (done, neither undone nor thrown away).
        struct EntryRecord
        {
            std::weak_ptr<KWTDataEntry> entry;
            QString name;
            std::weak_ptr<KWTDataEntry> origin;
            QSet<quint64> steps;
            quint64 madeBy = 0;
            bool wasOriginGone = false; // its origin left the open documents at some time since
            bool wasFiled = false; // some file held it, or it was read from one
        };
        QHash<quint64, EntryRecord> entryRecords;
        QHash<quint64, bool> isStanding;
        quint64 userSteps = 0;
        const auto recordOf = [&](const KWTDataEntryPtr& entry) -> EntryRecord& {
            EntryRecord& record = entryRecords[entry->uniqueNumber()];
            record.entry = entry;
            record.name = entry->name();
            return record;
        };
        // The document's file holds its tree as it is now.
        const auto noteOrigins = [&](MyDocument* shown) {
            for (const KWTDataEntryPtr& entry :
                 shown->documentModel()->realDataRoot()->filteredFlatObjectTreeWithPredicate<KWTDataEntry>(
                     [](const KWTDataEntry&) { return true; })) {
                EntryRecord& record = recordOf(entry);
                record.origin = nodeHolding(*entry);
                record.steps.clear();
                record.wasOriginGone = false;
                record.wasFiled = true;
            }
        };
        // Each document's tree, a new one at each reading of its file; the tree whose document last
        // wrote each file; the tree whose history each user step is in; and the drags that carried
        // each entry when they ran, itself or inside a group.
        QHash<const MyDocument*, quint64> treeOf;
        quint64 treesMade = 0;
        QHash<QString, quint64> writerOf;
        QHash<quint64, quint64> treeOfStep;
        QHash<quint64, QList<quint64>> carriedBy;
        const auto isOpenTree = [&](quint64 tree) {
            return std::any_of(open.cbegin(), open.cend(),
                               [&](const MyDocument* shown) { return treeOf.value(shown) == tree; });
        };
        // The groups that drags and removals took each entry out of, and where else the rule may
        // send an entry that a drag took out of a group (see below).
        QHash<const KWTDataEntry*, QSet<const KWTDataEntry*>> movedOutOf;
        // The groups of each file as this test saw it last written or read, by their paths of indexes,
        // and every group any tree held when writing or reading it.
        using GroupPaths = QHash<const KWTDataEntry*, QList<qsizetype>>;
        QHash<QString, GroupPaths> groupPathsOfFile;
        QHash<QString, QSet<const KWTDataEntry*>> groupsEverInFile;
        const auto groupPathsOf = [](const KWTDataEntry& root) {
            GroupPaths paths{{&root, {}}};
            std::function<void(const KWTDataEntry&, const QList<qsizetype>&)> walk = [&](const KWTDataEntry& node,
                                                                                          const QList<qsizetype>& path) {
                for (qsizetype index = 0; index < node.objectCount(); ++index) {
                    const KWTDataEntryPtr child = node.objectAtIndex(index);
                    if (!dynamic_cast<const KWTDataGroupEntry*>(child.get()))
                        continue;
                    const QList<qsizetype> childPath = path + QList<qsizetype>{index};
                    paths.insert(child.get(), childPath);
                    walk(*child, childPath);
                }
            };
            walk(root, {});
            return paths;
        };
        const auto noteGroupsInFile = [&](const QString& fileName, const GroupPaths& paths) {
            groupPathsOfFile.insert(fileName, paths);
            for (auto group = paths.cbegin(); group != paths.cend(); ++group)
                groupsEverInFile[fileName].insert(group.key());
        };
        // The document's file now holds its tree as it is.
        const auto noteWritten = [&](const MyDocument* shown, const QString& fileName) {
            shapeInFile.insert(fileName, shape(*shown->documentModel()->realDataRoot()));
            writerOf.insert(fileName, treeOf.value(shown));
            noteGroupsInFile(fileName, groupPathsOf(*shown->documentModel()->realDataRoot()));
        };
        // A window read the file again (File > Open, Revert): it stands in for the tree that last wrote
        // or read it, whose groups a discard may find on an entry's way. What a drag took out of one of
        // them may come into the reader's group at the same path, or to its top level.
        const auto noteReadAgain = [&](MyDocument* reader, const QString& fileName) {
            const GroupPaths old = groupPathsOfFile.value(fileName);
            const QSet<const KWTDataEntry*> ever = groupsEverInFile.value(fileName);
            KWTDataEntry& root = *reader->documentModel()->realDataRoot();
            const GroupPaths now = groupPathsOf(root);
            QHash<QList<qsizetype>, const KWTDataEntry*> byPath;
            for (auto group = now.cbegin(); group != now.cend(); ++group)
                byPath.insert(group.value(), group.key());
            for (QSet<const KWTDataEntry*>& from : movedOutOf) {
                QSet<const KWTDataEntry*> standIns;
                for (const KWTDataEntry* node : std::as_const(from)) {
                    if (const auto path = old.find(node); path != old.end())
                        standIns.insert(byPath.value(path.value(), &root));
                    if (ever.contains(node))
                        standIns.insert(&root);
                }
                from.unite(standIns);
            }
            noteGroupsInFile(fileName, now);
        };
        const auto noteOpened = [&](MyDocument* document, const QString& name) {
            QObject::connect(document, &Document::documentClosed, document, [&, document] {
                fileAtClose.insert(document, document->fileName());
                if (const std::function<void()> run = std::exchange(atFirstClose, nullptr))
                    run();
            });
            label.insert(document, name);
            treeOf.insert(document, ++treesMade);
            open.append(document);
            noteOrigins(document);
        };
        QString problem;
        const auto openNewDocument = [&] {
            const QString name = QStringLiteral("D%1").arg(++madeDocuments);
            KWTDataEntryList top;
            for (qsizetype item = 0, count = 1 + below(3); item < count; ++item) {
                if (below(4) == 0) {
                    top.push_back(code128(QStringLiteral("%1.%2").arg(name).arg(++madeEntries), QStringLiteral("1")));
                    continue;
                }
                auto made = group(QStringLiteral("%1.G%2").arg(name).arg(++madeEntries));
                for (qsizetype member = 0, members = below(4); member < members; ++member) {
                    if (below(3) == 0) {
                        auto inner = group(QStringLiteral("%1.G%2").arg(name).arg(++madeEntries));
                        for (qsizetype leaf = 0, leaves = below(3); leaf < leaves; ++leaf)
                            inner->addObject(
                                code128(QStringLiteral("%1.%2").arg(name).arg(++madeEntries), QStringLiteral("2")));
                        made->addObject(inner);
                    } else {
                        made->addObject(
                            code128(QStringLiteral("%1.%2").arg(name).arg(++madeEntries), QStringLiteral("3")));
                    }
                }
                top.push_back(made);
            }
            MyDocument* document = newDocument(top);
            noteOpened(document, name);
            steps << QStringLiteral("open %1: %2").arg(name, shape(*document->documentModel()->realDataRoot()));
        };
        // File > Open of a file whose document has closed, now and then in place of a new document. Not
        // one that Quit saved an untitled document into: another untitled one may take its name.
        const auto openFileAgainOrNewDocument = [&] {
            QStringList closedFiles = savedFiles;
            for (const QString& fileName : std::as_const(savedFile))
                closedFiles.removeAll(fileName);
            closedFiles.removeIf(
                [](const QString& fileName) { return QFileInfo(fileName).fileName().startsWith(u"Untitled"); });
            if (closedFiles.isEmpty() || below(2) == 0) {
                openNewDocument();
                return;
            }
            const QString fileName = closedFiles[below(closedFiles.size())];
            panels->filesToOpen = {fileName};
            controller.openDocument();
            panels->filesToOpen.clear();
            auto* document = qobject_cast<MyDocument*>(controller.documentForFileName(fileName));
            if (!document || open.contains(document)) {
                problem = QStringLiteral("%1 did not open").arg(QFileInfo(fileName).fileName());
                return;
            }
            const QString name = QStringLiteral("D%1").arg(++madeDocuments);
            noteOpened(document, name);
            noteReadAgain(document, fileName);
            savedFile.insert(document, fileName);
            steps << QStringLiteral("open %1 again as %2: %3")
                         .arg(QFileInfo(fileName).fileName(), name, shape(*document->documentModel()->realDataRoot()));
        };
        for (qsizetype count = 3 + below(2); open.size() < count;)
            openNewDocument();
        const auto entriesOf = [](MyDocument* document) {
            return document->documentModel()->realDataRoot()->filteredFlatObjectTreeWithPredicate<KWTDataEntry>(
                [](const KWTDataEntry&) { return true; });
        };
        const auto pickEntries = [&](MyDocument* document) {
            const KWTDataEntryList entries = entriesOf(document);
            KWTDataEntryList picked;
            if (!entries.empty())
                for (qsizetype count = 1 + below(3); qsizetype(picked.size()) < count;)
                    picked.push_back(entries[below(qsizetype(entries.size()))]);
            return picked;
        };
        const auto namesOf = [](const KWTDataEntryList& entries) {
            QStringList names;
            for (const KWTDataEntryPtr& entry : entries)
                names << entry->name();
            return names.join(QLatin1Char(','));
        };
        const auto documentOf = [&open](const KWTDataEntryPtr& node) -> MyDocument* {
            for (MyDocument* shown : open)
                if (node && node->rootObject() == shown->documentModel()->realDataRoot().get())
                    return shown;
            return nullptr;
        };

        // Each document's steps as its undo and redo stacks hold them.
        QHash<const MyDocument*, std::vector<RecordedStep>> undoRecords;
        QHash<const MyDocument*, std::vector<RecordedStep>> redoRecords;
        // How many of the oldest steps each document's file holds, by this test's own count: the
        // depth of its undo stack when the file was written, lowered by one for each step at or
        // below it that leaves the history, and to the current depth when a new step clears the
        // redo stack.
        QHash<const MyDocument*, qsizetype> savedPoint;
        const auto recordNewStep = [&](const MyDocument* recorder, RecordedStep record) {
            std::vector<RecordedStep>& records = undoRecords[recorder];
            savedPoint[recorder] = std::min(savedPoint.value(recorder), qsizetype(records.size()));
            record.order = ++recordedSteps;
            record.userStep = ++userSteps;
            isStanding.insert(record.userStep, true);
            treeOfStep.insert(record.userStep, treeOf.value(recorder));
            for (const RecordedMove& moved : record.moves)
                recordOf(moved.entry).steps.insert(record.userStep);
            records.push_back(std::move(record));
            redoRecords[recorder].clear();
        };
        // The open document's tree the node lies in, by true parent links; null where none.
        const auto openRootOf = [&open](const KWTDataEntry& node) -> const KWTDataEntry* {
            KWTDataEntryPtr kept;
            const KWTDataEntry* current = &node;
            while (const KWTDataEntryPtr parent = current->parent()) {
                if (parent->indexOfObject(current) < 0)
                    return nullptr;
                kept = parent;
                current = kept.get();
            }
            for (MyDocument* shown : open)
                if (shown->documentModel()->realDataRoot().get() == current)
                    return current;
            return nullptr;
        };
        // An entry whose every move and removal since its origin has been undone or thrown away,
        // whose maker stands and whose origin has lain in an open document ever since, outside it,
        // lies in an open document or in a file: nothing the user kept is lost.
        const auto problemWithLoss = [&]() -> QString {
            QSet<QString> namesInFiles;
            for (const QString& inFile : std::as_const(shapeInFile))
                for (const QString& entryName :
                     inFile.split(QRegularExpression(QStringLiteral("[\\[\\],]")), Qt::SkipEmptyParts))
                    namesInFiles.insert(entryName);
            for (auto record = entryRecords.begin(); record != entryRecords.end(); ++record) {
                const KWTDataEntryPtr entry = record->entry.lock();
                const KWTDataEntryPtr origin = record->origin.lock();
                record->wasOriginGone = record->wasOriginGone || !origin || !openRootOf(*origin);
                if (record->wasOriginGone || (entry && origin->isDescendantOfNode(entry.get()))
                    || (record->madeBy && !isStanding.value(record->madeBy)))
                    continue;
                const bool isKept = std::any_of(record->steps.cbegin(), record->steps.cend(),
                                                [&](quint64 step) { return isStanding.value(step); });
                if (isKept || (entry && openRootOf(*entry)) || namesInFiles.contains(record->name))
                    continue;
                return QStringLiteral(
                           "%1 is lost: every step that moved or removed it since it lay in %2 was undone or "
                           "thrown away, and it is in no open document and no file")
                    .arg(record->name, origin->parent() ? origin->name() : QStringLiteral("a top level"));
            }
            return {};
        };
        // The steps that a document throwing its changes away undoes: those after its saved point.
        const auto throwAwayStepsOf = [&](const MyDocument* shown) {
            const std::vector<RecordedStep>& records = undoRecords[shown];
            for (size_t index = size_t(std::max(savedPoint.value(shown), qsizetype(0))); index < records.size();
                 ++index)
                isStanding.insert(records[index].userStep, false);
        };
        // Whether a drag of the document's unsaved steps brought in an entry that has gone on into
        // another document.
        const auto passesEntriesOn = [&](MyDocument* shown) {
            const std::vector<RecordedStep>& records = undoRecords[shown];
            for (size_t index = size_t(savedPoint.value(shown)); index < records.size(); ++index)
                for (const RecordedMove& moved : records[index].moves)
                    if (const MyDocument* holder = documentOf(moved.entry);
                        moved.isFromAnotherDocument && holder && holder != shown)
                        return true;
            return false;
        };
        // Whether undoing the steps from the depth would take an entry out of its drop node back
        // into a document that has closed.
        const auto takesEntriesBackThroughClosed = [&](MyDocument* shown, qsizetype depth) {
            const std::vector<RecordedStep>& records = undoRecords[shown];
            for (size_t index = size_t(std::max(depth, qsizetype(0))); index < records.size(); ++index)
                for (const RecordedMove& moved : records[index].moves)
                    if (nodeHolding(*moved.entry) == moved.dropNode.lock() && !documentOf(moved.otherEnd.lock()))
                        return true;
            return false;
        };
        // Every entry each document's tree held after some step.
        QHash<const MyDocument*, QSet<const KWTDataEntry*>> everHeld;
        const auto noteHeldEntries = [&] {
            for (MyDocument* shown : open) {
                const EntriesOfDocuments held = entriesOfDocuments({shown});
                for (auto entry = held.parentOf.cbegin(); entry != held.parentOf.cend(); ++entry)
                    everHeld[shown].insert(entry.key());
            }
        };
        noteHeldEntries();
        const auto problemWithFile = [](const QString& fileName, const QString& expectedShape) -> QString {
            MyDocument reread;
            QString error;
            if (!reread.readFromFile(fileName, MyDocument::typeName, &error))
                return fileName + QStringLiteral(" did not read back: ") + error;
            const QString read = shape(*reread.documentModel()->realDataRoot());
            if (read != expectedShape)
                return QStringLiteral("%1 holds %2, not %3").arg(QFileInfo(fileName).fileName(), read, expectedShape);
            return {};
        };

        // In the end the user carries an entry from one document into a group of a second and on
        // into a third, alone or inside that group, and then closes every document, one by one or
        // by Quit.
        const bool quitsInTheEnd = below(3) != 0;
        MyDocument* carrier = nullptr;
        std::weak_ptr<KWTDataEntry> followingRemoval;
        for (int stepNumber = 0; (stepNumber < stepsPerHistory || !open.isEmpty()) && problem.isEmpty(); ++stepNumber) {
            const int endingStep = stepNumber - stepsPerHistory;
            const bool isEnding = endingStep >= 0;
            const bool carriesIntoAGroup = endingStep == 0 && open.size() >= 3;
            const bool carriesOn = endingStep == 1 && carrier;
            qsizetype choice = quitsInTheEnd ? 99 : 90;
            if (!isEnding)
                choice = below(100);
            else if (carriesIntoAGroup || carriesOn)
                choice = 0;
            // A group whose member the step before removed is removed in its turn.
            const KWTDataEntryPtr outerGroup = isEnding ? nullptr : std::exchange(followingRemoval, {}).lock();
            MyDocument* const outerHolder = outerGroup ? documentOf(outerGroup) : nullptr;
            if (outerHolder)
                choice = 41;
            const bool undoes = choice >= 47 && choice < 70;
            const bool closes = choice >= 89 && choice < 95;
            const bool reverts = choice >= 95 && choice < 98;
            const bool quits = choice >= 98;
            // Often a close or revert goes to a document that an entry passed through, and an Undo to
            // one whose latest step takes an entry back through documents that have closed, so that
            // ways back are kept and followed.
            const auto isFavoured = [&](MyDocument* shown) {
                if (closes || reverts)
                    return passesEntriesOn(shown) || takesEntriesBackThroughClosed(shown, savedPoint.value(shown));
                return undoes && takesEntriesBackThroughClosed(shown, qsizetype(undoRecords[shown].size()) - 1);
            };
            QList<MyDocument*> favoured;
            for (MyDocument* shown : std::as_const(open))
                if (isFavoured(shown))
                    favoured << shown;
            MyDocument* document =
                !favoured.isEmpty() && below(3) != 0 ? favoured[below(favoured.size())] : open[below(open.size())];
            if (carriesOn)
                document = std::exchange(carrier, nullptr);
            if (outerHolder)
                document = outerHolder;
            const QString name = label[document];
            if (reverts && !savedFile.contains(document))
                continue;
            // The documents that close or take another tree, and of those the ones whose changes
            // are thrown away: all but those that the user answers Save, when asked because their
            // window shows changes.
            QList<MyDocument*> leaving;
            if (quits)
                leaving = open;
            else if (closes || reverts)
                leaving = {document};
            QList<MyDocument*> throwingAway;
            QStringList questions;
            QStringList answers;
            panels->answers.clear();
            panels->asked.clear();
            for (MyDocument* shown : leaving) {
                const bool isAsked = !reverts && shown->window()->isWindowModified();
                // At Quit a document whose unsaved drags brought entries in is mostly thrown away,
                // the others mostly kept, so that what comes back often has a file to go to.
                bool bringsEntriesIn = false;
                for (size_t index = size_t(savedPoint.value(shown)); index < undoRecords[shown].size(); ++index)
                    for (const RecordedMove& moved : undoRecords[shown][index].moves)
                        bringsEntriesIn = bringsEntriesIn || moved.isFromAnotherDocument;
                bool saves = false;
                if (isAsked && !quits)
                    saves = below(3) == 0;
                else if (isAsked)
                    saves = bringsEntriesIn ? below(5) == 0 : below(4) != 0;
                if (isAsked) {
                    questions << QStringLiteral("save ") + shown->displayName();
                    answers << label[shown] + (saves ? QStringLiteral(" Save") : QStringLiteral(" Don't Save"));
                }
                panels->answers.insert(shown->displayName(), saves ? Answer::Save : Answer::DontSave);
                if (saves) // the file is written before anything is thrown away
                    savedPoint[shown] = qsizetype(undoRecords[shown].size());
                else if (!quits || isAsked)
                    throwingAway << shown;
            }
            // The documents whose entries, counted together, change only as the step says: all but
            // those that close or revert, at Quit all but those thrown away.
            QList<MyDocument*> counted = open;
            for (MyDocument* shown : quits ? throwingAway : leaving)
                counted.removeOne(shown);
            const EntriesOfDocuments before = entriesOfDocuments(counted);
            const EntriesOfDocuments leavingBefore = entriesOfDocuments(throwingAway);
            // What lies in the documents that a discard keeps open, for the check that it loses none
            // of it: each entry with its name and number, which outlive it.
            struct KeptOpen
            {
                std::weak_ptr<KWTDataEntry> entry;
                QString name;
                quint64 number = 0;
            };
            std::vector<KeptOpen> keptOpenBefore;
            QSet<quint64> treesThrownAway;
            for (const MyDocument* shown : std::as_const(throwingAway))
                treesThrownAway.insert(treeOf.value(shown));
            if (!throwingAway.isEmpty())
                for (MyDocument* shown : std::as_const(counted))
                    for (const KWTDataEntryPtr& entry : entriesOf(shown))
                        keptOpenBefore.push_back({entry, entry->name(), entry->uniqueNumber()});
            const EntriesOfDocuments ownBefore = entriesOfDocuments({document});
            QSet<const KWTDataEntry*> everHeldByLeaving;
            for (MyDocument* shown : std::as_const(throwingAway)) {
                everHeldByLeaving.unite(everHeld.value(shown));
                const std::vector<RecordedStep>& records = undoRecords[shown];
                for (size_t index = size_t(std::max(savedPoint.value(shown), qsizetype(0))); index < records.size();
                     ++index)
                    for (const RecordedMove& moved : records[index].moves) {
                        everHeldByLeaving.insert(moved.entry.get());
                        // Out of the open documents, in a group a removal keeps, it goes on along its
                        // way as the discard undoes the move, with all it holds now.
                        if (!before.heldEntries.contains(moved.entry.get()))
                            for (const KWTDataEntryPtr& below :
                                 moved.entry->filteredFlatObjectTreeWithPredicate<KWTDataEntry>(
                                     [](const KWTDataEntry&) { return true; }))
                                everHeldByLeaving.insert(below.get());
                    }
            }
            struct AtClose
            {
                bool isTaken = false;
                QString problem;
                EntriesOfDocuments counted;
                QHash<const MyDocument*, QString> shapes;
                QHash<const MyDocument*, GroupPaths> groupPaths;
            } atClose;
            EntriesChange change = EntriesChange::None;
            // The history that takes the step, and where its stacks stood.
            MyDocument* recorder = document;
            const qsizetype undoDepthBefore = document->undoManager().undoDepth();
            const qsizetype redoDepthBefore = document->undoManager().redoDepth();
            enum class Replay { None, Undo, Redo } replay = Replay::None;
            std::optional<RecordedStep> replayed;
            KWTDataEntryList holdersBeforeReplay;
            if (choice < 33) {
                KWTDataEntryList dragged = pickEntries(document);
                MyDocument* target = below(3) == 0 ? document : open[below(open.size())];
                // Often into a document that has undone steps its file holds: the drop clears them
                // from the history, and the saved point falls to where the history then stands.
                QList<MyDocument*> behindTheirFiles;
                for (MyDocument* shown : std::as_const(open))
                    if (savedPoint.value(shown) > qsizetype(undoRecords[shown].size()))
                        behindTheirFiles << shown;
                if (!behindTheirFiles.isEmpty() && below(2) == 0)
                    target = behindTheirFiles[below(behindTheirFiles.size())];
                if (carriesIntoAGroup) {
                    QList<MyDocument*> others = open;
                    others.removeOne(document);
                    target = others[below(others.size())];
                }
                // Often an entry that a drag brought in goes on into a third document, alone or
                // inside its group, so that ways back lead through several documents; or a group
                // that a plain step of this document made or removed entries in goes into another
                // document, so that the step's opposite may find it closed.
                std::vector<std::pair<KWTDataEntryPtr, MyDocument*>> carried;
                // An entry carried on in the end is one of the drag just before.
                const std::vector<RecordedStep>& ownRecords = undoRecords[document];
                for (size_t index = carriesOn ? ownRecords.size() - 1 : 0; index < ownRecords.size(); ++index)
                    for (const RecordedMove& moved : ownRecords[index].moves)
                        if (moved.isFromAnotherDocument && ownBefore.parentOf.contains(moved.entry.get()))
                            carried.emplace_back(moved.entry, documentOf(moved.otherEnd.lock()));
                for (const std::vector<RecordedStep>* records : {&undoRecords[document], &redoRecords[document]})
                    for (const RecordedStep& record : *records)
                        for (const std::weak_ptr<KWTDataEntry>& weakNode : record.nodes) {
                            const KWTDataEntryPtr node = weakNode.lock();
                            if (!carriesOn && node && ownBefore.parentOf.contains(node.get()))
                                carried.emplace_back(node, document);
                        }
                if (!carried.empty() && (carriesOn || below(3) != 0)) {
                    const auto& [entry, source] = carried[size_t(below(qsizetype(carried.size())))];
                    const KWTDataEntryPtr holder = nodeHolding(*entry);
                    const bool insideItsGroup = carriesOn ? quitsInTheEnd || below(2) == 0 : below(3) == 0;
                    dragged = {insideItsGroup && holder && holder->parent() ? holder : entry};
                    QList<MyDocument*> onward = open;
                    onward.removeOne(document);
                    if (onward.size() > 1)
                        onward.removeOne(source);
                    target = onward.isEmpty() ? document : onward[below(onward.size())];
                }
                if (dragged.empty())
                    continue;
                document->selectEntrys(dragged);
                const std::unique_ptr<QDrag> drag = document->barcodeOutlineView()->dragOfSelectedItems();
                const KWTDataEntryList groups =
                    target->documentModel()->realDataRoot()->filteredFlatObjectTreeWithPredicate<KWTDataGroupEntry>(
                        [](const KWTDataEntry&) { return true; });
                // An entry to be carried on goes into a group, which may then go on with it.
                const bool dropsIntoAGroup = carriesIntoAGroup && !groups.empty();
                const qsizetype pickedGroup = below(qsizetype(groups.size()) + (dropsIntoAGroup ? 0 : 1));
                const KWTDataEntryPtr node = pickedGroup < qsizetype(groups.size())
                    ? groups[pickedGroup]
                    : target->documentModel()->realDataRoot();
                const bool onto = node->parent() && below(2) == 0;
                const qsizetype childIndex = onto ? -1 : below(node->objectCount() + 1);
                const TRVOutlineDataSource::Item item = node->parent() ? node.get() : nullptr;
                steps << QStringLiteral("drag %1 from %2 %3 %4's %5 at %6")
                             .arg(namesOf(dragged), name, onto ? QStringLiteral("onto") : QStringLiteral("into"),
                                  label[target], node->parent() ? node->name() : QStringLiteral("top level"))
                             .arg(childIndex);
                recorder = target;
                const qsizetype targetDepthBefore = target->undoManager().undoDepth();
                QHash<const KWTDataEntry*, std::weak_ptr<KWTDataEntry>> fromOf;
                for (const KWTDataEntryPtr& entry : dragged)
                    fromOf.insert(entry.get(), nodeHolding(*entry));
                for (const KWTDataEntryPtr& entry : dragged)
                    if (const KWTDataEntryPtr parent = entry->parent())
                        movedOutOf[entry.get()].insert(parent.get());
                if (drag && target->outlineViewValidateDrop(drag->mimeData(), item, childIndex) == Qt::MoveAction)
                    target->outlineViewAcceptDrop(drag->mimeData(), item, childIndex);
                else
                    steps.back() += QStringLiteral(" (refused)");
                if (target->undoManager().undoDepth() > targetDepthBefore) {
                    RecordedStep record{true, {}, {}, 0, {}};
                    for (const KWTDataEntryPtr& entry : KWTDataEntry::minimumNodeCoverFromNodesInArray(dragged))
                        if (nodeHolding(*entry) == node)
                            record.moves.push_back({entry, fromOf.value(entry.get()), node, target != document});
                    QList<quint64> carried;
                    for (const RecordedMove& moved : record.moves) {
                        carried.append(moved.entry->uniqueNumber());
                        for (const KWTDataEntryPtr& entry :
                             moved.entry->filteredFlatObjectTreeWithPredicate<KWTDataEntry>(
                                 [](const KWTDataEntry&) { return true; }))
                            carried.append(entry->uniqueNumber());
                    }
                    recordNewStep(target, std::move(record));
                    for (const quint64 number : std::as_const(carried))
                        carriedBy[number].append(userSteps);
                    if (carriesIntoAGroup && target != document)
                        carrier = target;
                }
            } else if (choice < 41) {
                const KWTDataEntryList picked = pickEntries(document);
                document->selectEntrys(below(2) ? picked : KWTDataEntryList());
                change = EntriesChange::More;
                switch (below(4)) {
                case 0:
                    steps << QStringLiteral("new barcode in %1 by %2").arg(name, namesOf(document->selectedEntrys()));
                    document->addNewBarcode(QStringLiteral("Code128"));
                    break;
                case 1:
                    steps << QStringLiteral("new group in %1 by %2").arg(name, namesOf(document->selectedEntrys()));
                    document->createNewGroup();
                    break;
                case 2:
                    steps << QStringLiteral("duplicate %1 in %2").arg(namesOf(document->selectedEntrys()), name);
                    document->duplicateSelectedEntry();
                    break;
                default:
                    steps << QStringLiteral("sequence in %1").arg(name);
                    SequenceBatch::insertSequenceBarcodes(
                        document->undoManager(), document->documentModel()->realDataRoot(),
                        {code128(QStringLiteral("S%1").arg(++madeEntries), QStringLiteral("4")),
                         code128(QStringLiteral("S%1").arg(++madeEntries), QStringLiteral("5"))},
                        MyDocumentTestAccess::openTrees(*document),
                        below(2) ? QStringLiteral("Sequence %1").arg(++madeEntries) : QString());
                }
            } else if (choice < 47) {
                KWTDataEntryList picked = outerHolder ? KWTDataEntryList{outerGroup} : pickEntries(document);
                // Now and then a group inside a group, and then that group.
                const KWTDataEntryList innerGroups =
                    document->documentModel()->realDataRoot()->filteredFlatObjectTreeWithPredicate<KWTDataGroupEntry>(
                        [](const KWTDataEntry& entry) { return entry.parent() && entry.parent()->parent(); });
                if (!outerHolder && !innerGroups.empty() && below(3) == 0) {
                    picked = {innerGroups[size_t(below(qsizetype(innerGroups.size())))]};
                    followingRemoval = picked.front()->parent();
                }
                if (picked.empty())
                    continue;
                steps << QStringLiteral("remove %1 in %2").arg(namesOf(picked), name);
                // Throwing the removal away puts each entry back into the group it came from.
                for (const KWTDataEntryPtr& entry : picked)
                    if (const KWTDataEntryPtr parent = entry->parent())
                        movedOutOf[entry.get()].insert(parent.get());
                // What a drag took out of the removed groups while the removal stands comes to this
                // document's top level, where the user sees it.
                QSet<const KWTDataEntry*> removedGroups;
                for (const KWTDataEntryPtr& entry : picked) {
                    removedGroups.insert(entry.get());
                    for (const KWTDataEntryPtr& inner : entriesOf(document))
                        if (inner->isDescendantOfNode(entry.get()))
                            removedGroups.insert(inner.get());
                }
                for (QSet<const KWTDataEntry*>& from : movedOutOf)
                    if (from.intersects(removedGroups))
                        from.insert(document->documentModel()->realDataRoot().get());
                document->selectEntrys(picked);
                document->removeSelectedEntry();
                change = EntriesChange::Fewer;
            } else if (choice < 82) {
                UndoManager& undoManager = document->undoManager();
                if (undoes ? !undoManager.canUndo() : !undoManager.canRedo())
                    continue;
                const QString actionName = undoes ? undoManager.undoActionName() : undoManager.redoActionName();
                steps << QStringLiteral("%1 %2 in %3")
                             .arg(undoes ? QStringLiteral("undo") : QStringLiteral("redo"), actionName, name);
                const std::optional<EntriesChange> undoing = changeOfUndoing(actionName);
                if (!undoing) {
                    problem = QStringLiteral("a step of unknown kind");
                    break;
                }
                change = undoes ? *undoing : reversed(*undoing);
                std::vector<RecordedStep>& records = undoes ? undoRecords[document] : redoRecords[document];
                if (!records.empty()) {
                    replayed = records.back();
                    records.pop_back();
                    for (const RecordedMove& moved : replayed->moves)
                        holdersBeforeReplay.push_back(nodeHolding(*moved.entry));
                }
                replay = undoes ? Replay::Undo : Replay::Redo;
                undoes ? undoManager.undo() : undoManager.redo();
            } else if (choice < 87) {
                // Now and then Save As to a new name: the file the document had keeps what it held.
                if (savedFile.contains(document) && below(2) == 0) {
                    const QString fileName = folder.filePath(QStringLiteral("%1-%2.stvl").arg(name).arg(++madeEntries));
                    steps << QStringLiteral("save %1 as %2").arg(name, QFileInfo(fileName).fileName());
                    panels->saveAs = fileName;
                    if (!document->saveDocumentAs())
                        problem = QStringLiteral("not saved as ") + fileName;
                    panels->saveAs.clear();
                    if (!savedFiles.contains(savedFile[document]))
                        savedFiles << savedFile[document];
                    savedFile.insert(document, fileName);
                } else {
                    if (!savedFile.contains(document))
                        savedFile.insert(document, folder.filePath(QStringLiteral("%1.stvl").arg(name)));
                    steps << QStringLiteral("save %1").arg(name);
                    QString error;
                    if (!document->saveToFile(savedFile[document], MyDocument::typeName, &error))
                        problem = QStringLiteral("not saved: ") + error;
                }
                savedPoint[document] = qsizetype(undoRecords[document].size());
                noteWritten(document, savedFile[document]);
                noteOrigins(document);
            } else if (choice < 89) {
                steps << QStringLiteral("autosave");
                // Each document with a file whose window shows changes is written in place.
                for (MyDocument* shown : std::as_const(open)) {
                    if (!savedFile.contains(shown) || !shown->window()->isWindowModified())
                        continue;
                    savedPoint[shown] = qsizetype(undoRecords[shown].size());
                    noteWritten(shown, savedFile[shown]);
                    noteOrigins(shown);
                }
                controller.autosaveAllDocuments();
            } else if (closes || quits) {
                QStringList listed;
                for (MyDocument* shown : std::as_const(open))
                    listed << label[shown];
                steps << (quits ? QStringLiteral("quit, %1 listed, answering %2").arg(listed.join(QLatin1Char(',')))
                                : QStringLiteral("close %1 answering %2").arg(name))
                             .arg(answers.isEmpty() ? QStringLiteral("nothing") : answers.join(QLatin1Char(',')));
                atFirstClose = [&] {
                    atClose.isTaken = true;
                    atClose.problem = entriesOfDocuments(open).problem;
                    atClose.counted = entriesOfDocuments(counted);
                    for (MyDocument* shown : std::as_const(open)) {
                        atClose.shapes.insert(shown, shape(*shown->documentModel()->realDataRoot()));
                        atClose.groupPaths.insert(shown, groupPathsOf(*shown->documentModel()->realDataRoot()));
                    }
                };
                for (MyDocument* shown : std::as_const(leaving))
                    throwAwayStepsOf(shown);
                if (quits ? !controller.closeAllDocumentsWithReview() : !document->window()->close()) {
                    problem = QStringLiteral("not closed");
                    break;
                }
                atFirstClose = nullptr;
                if (!atClose.isTaken) {
                    problem = QStringLiteral("no document closed");
                    break;
                }
                if (panels->asked != questions)
                    problem = QStringLiteral("asked %1").arg(panels->asked.join(QStringLiteral(", ")));
                // A document kept is saved as it is when it closes; one thrown away keeps its file.
                for (MyDocument* shown : leaving) {
                    const QString fileName = fileAtClose.value(shown);
                    if (fileName.isEmpty())
                        continue;
                    const QString inFile =
                        throwingAway.contains(shown) ? shapeInFile.value(fileName) : atClose.shapes.value(shown);
                    if (problem.isEmpty())
                        problem = problemWithFile(fileName, inFile);
                    if (!throwingAway.contains(shown)) {
                        writerOf.insert(fileName, treeOf.value(shown));
                        noteGroupsInFile(fileName, atClose.groupPaths.value(shown));
                    }
                    shapeInFile.insert(fileName, inFile);
                    if (!savedFiles.contains(fileName))
                        savedFiles << fileName;
                    savedFile.remove(shown);
                }
                // As the event loop does in the application: the closed documents go.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                for (MyDocument* shown : leaving) {
                    undoRecords.remove(shown);
                    redoRecords.remove(shown);
                    savedPoint.remove(shown);
                    open.removeOne(shown);
                }
                if (quits && !isEnding) {
                    for (qsizetype count = 2 + below(3); open.size() < count && problem.isEmpty();)
                        openFileAgainOrNewDocument();
                } else if (!isEnding && (open.size() < 2 || below(2) == 0)) {
                    openFileAgainOrNewDocument();
                }
            } else {
                steps << QStringLiteral("revert %1").arg(name);
                QString error;
                throwAwayStepsOf(document);
                if (!document->revertDocumentToSaved(&error)) // what File > Revert does once the user agrees
                    problem = QStringLiteral("not reverted: ") + error;
                noteReadAgain(document, document->fileName());
                treeOf.insert(document, ++treesMade);
                noteOrigins(document);
                undoRecords.remove(document);
                redoRecords.remove(document);
                savedPoint.remove(document);
            }
            if (!problem.isEmpty())
                break;
            QCoreApplication::sendPostedEvents();
            steps.back() += QStringLiteral(" -> ");
            for (MyDocument* shown : std::as_const(open))
                steps.back() +=
                    QStringLiteral("%1: %2; ").arg(label[shown], shape(*shown->documentModel()->realDataRoot()));
            problem = atClose.isTaken ? atClose.problem : entriesOfDocuments(open).problem;
            const EntriesOfDocuments after = atClose.isTaken ? atClose.counted : entriesOfDocuments(counted);
            if (problem.isEmpty() && !leaving.isEmpty())
                problem = problemWithDiscard(before, after, leavingBefore, everHeldByLeaving, movedOutOf);
            else if (problem.isEmpty()) {
                // A move's undo takes its entries on along their ways out of a removed group that a
                // removal step keeps: they come back into the open documents with what they hold.
                QSet<const KWTDataEntry*> mayCome;
                if (replay == Replay::Undo && replayed && replayed->isMove)
                    for (size_t index = 0; index < replayed->moves.size(); ++index) {
                        const KWTDataEntryPtr& holder = holdersBeforeReplay[index];
                        const KWTDataEntryPtr& entry = replayed->moves[index].entry;
                        const bool isARoot = std::any_of(open.cbegin(), open.cend(), [&holder](MyDocument* shown) {
                            return shown->documentModel()->realDataRoot() == holder;
                        });
                        if (holder && !isARoot && !before.heldEntries.contains(holder.get())) {
                            mayCome.insert(entry.get());
                            for (const KWTDataEntryPtr& below :
                                 entry->filteredFlatObjectTreeWithPredicate<KWTDataEntry>(
                                     [](const KWTDataEntry&) { return true; }))
                                mayCome.insert(below.get());
                        }
                    }
                problem = problemWithChange(before, after, change, mayCome);
            }
            // A discard may send an entry of a tree it throws away back to a group it lay in since,
            // where an Undo or a return took it from, rather than lose it.
            for (auto entry = after.parentOf.cbegin(); entry != after.parentOf.cend(); ++entry)
                movedOutOf[entry.key()].insert(entry.value());
            noteHeldEntries();
            QSet<const KWTDataEntry*> changed;
            for (auto entry = before.heldEntries.cbegin(); entry != before.heldEntries.cend(); ++entry)
                if (!after.heldEntries.contains(entry.key()))
                    changed.insert(entry.key());
            for (auto entry = after.heldEntries.cbegin(); entry != after.heldEntries.cend(); ++entry)
                if (!before.heldEntries.contains(entry.key()))
                    changed.insert(entry.key());
            if (choice >= 33 && choice < 47 && recorder->undoManager().undoDepth() > undoDepthBefore) {
                recordNewStep(recorder, {false, changed, {}, 0, nodesAbove(changed)});
                for (const KWTDataEntry* entry : std::as_const(changed)) {
                    EntryRecord& record = recordOf(const_cast<KWTDataEntry*>(entry)->shared_from_this());
                    if (change == EntriesChange::More)
                        record.madeBy = userSteps;
                    else
                        record.steps.insert(userSteps);
                }
            }
            if (problem.isEmpty() && replay != Replay::None) {
                UndoManager& undoManager = document->undoManager();
                const bool leftTheMenu = replay == Replay::Undo ? undoManager.redoDepth() == redoDepthBefore
                                                                : undoManager.undoDepth() == undoDepthBefore;
                const bool isMove = replayed && replayed->isMove;
                // Undone, the user's step no longer stands; redone, it stands again if it did something.
                // One taken before an entry's origin that moves it takes it away from there; one that
                // removes an entry again or puts it back counts among the steps since its origin.
                if (replayed) {
                    isStanding.insert(replayed->userStep, replay == Replay::Redo && !leftTheMenu);
                    for (const KWTDataEntry* entry : std::as_const(changed))
                        if (EntryRecord& record = recordOf(const_cast<KWTDataEntry*>(entry)->shared_from_this());
                            record.madeBy != replayed->userStep)
                            record.steps.insert(replayed->userStep);
                    for (size_t index = 0; index < replayed->moves.size(); ++index) {
                        const KWTDataEntryPtr& entry = replayed->moves[index].entry;
                        EntryRecord& record = recordOf(entry);
                        if (nodeHolding(*entry) != holdersBeforeReplay[index]
                            && !record.steps.contains(replayed->userStep))
                            record.wasOriginGone = true;
                    }
                }
                if (leftTheMenu && !changed.isEmpty())
                    problem = QStringLiteral("the step changed entries and left the menu");
                if (problem.isEmpty() && !leftTheMenu && !isMove && changed.isEmpty())
                    problem = QStringLiteral("the step stayed in the menu but changed nothing in the open documents");
                for (const KWTDataEntry* entry : std::as_const(changed))
                    if (problem.isEmpty() && replayed && !isMove && !replayed->entries.contains(entry))
                        problem = entry->name() + QStringLiteral(" went or came, though the step did not make or remove it");
                if (leftTheMenu) {
                    // The step leaves the history: the file holds one step fewer if it held it.
                    const qsizetype stepDepth = replay == Replay::Undo ? undoDepthBefore : undoDepthBefore + 1;
                    if (stepDepth <= savedPoint.value(document))
                        --savedPoint[document];
                } else {
                    // The opposite moves the entries that went, each with the node it left or
                    // entered at the other end.
                    RecordedStep opposite{
                        isMove, changed, {}, ++recordedSteps, nodesAbove(changed), replayed ? replayed->userStep : 0};
                    for (size_t index = 0; replayed && index < replayed->moves.size(); ++index) {
                        RecordedMove moved = replayed->moves[index];
                        const KWTDataEntryPtr into = moved.dropNode.lock();
                        const KWTDataEntryPtr holderBefore = holdersBeforeReplay[index];
                        const KWTDataEntryPtr holderAfter = nodeHolding(*moved.entry);
                        const bool isWithinItsNode = into && moved.otherEnd.lock() == into;
                        const bool went = replay == Replay::Undo
                            ? into && holderBefore == into && (holderAfter != into || isWithinItsNode)
                            : into && holderAfter == into && (holderBefore != into || isWithinItsNode);
                        if (!went)
                            continue;
                        moved.otherEnd = replay == Replay::Undo ? holderAfter : holderBefore;
                        opposite.moves.push_back(std::move(moved));
                    }
                    (replay == Replay::Undo ? redoRecords : undoRecords)[document].push_back(std::move(opposite));
                }
            }
            // A discard loses nothing of the documents it keeps open: what lay in one lies in an open
            // document afterwards, or in a file as a tree no longer open wrote it (that of a document
            // that closed or read its file anew, whether or not the file was opened again since). Only
            // a new entry (no file held it) that a step of a document thrown away made may go with
            // what is thrown away, and only where no standing drag of a document kept open carried
            // it, itself or inside a group, when the drag ran.
            if (problem.isEmpty() && !keptOpenBefore.empty()) {
                QSet<QString> namesInClosedFiles;
                for (auto file = shapeInFile.cbegin(); file != shapeInFile.cend(); ++file)
                    if (!isOpenTree(writerOf.value(file.key())))
                        for (const QString& entryName :
                             file.value().split(QRegularExpression(QStringLiteral("[\\[\\],]")), Qt::SkipEmptyParts))
                            namesInClosedFiles.insert(entryName);
                const auto isCarriedByAStandingDragKeptOpen = [&](quint64 number) {
                    const QList<quint64> drags = carriedBy.value(number);
                    return std::any_of(drags.cbegin(), drags.cend(), [&](quint64 drag) {
                        return isStanding.value(drag) && isOpenTree(treeOfStep.value(drag));
                    });
                };
                for (const KeptOpen& kept : keptOpenBefore) {
                    const KWTDataEntryPtr entry = kept.entry.lock();
                    const EntryRecord record = entryRecords.value(kept.number);
                    const bool goesWithWhatIsThrownAway = record.madeBy && !record.wasFiled
                        && treesThrownAway.contains(treeOfStep.value(record.madeBy))
                        && !isCarriedByAStandingDragKeptOpen(kept.number);
                    if ((entry && openRootOf(*entry)) || namesInClosedFiles.contains(kept.name)
                        || goesWithWhatIsThrownAway)
                        continue;
                    problem = kept.name
                        + QStringLiteral(" lay in a document the discard kept open, and lies in no open document "
                                         "and in no closed document's file");
                    break;
                }
            }
            if (problem.isEmpty())
                problem = problemWithLoss();
            // Every window shows its document as the step left it, though the step's reactions
            // were held back until the step was over.
            if (problem.isEmpty() && UndoManager::processGroupingLevel() != 0)
                problem = QStringLiteral("a group stays open after the step");
            for (MyDocument* shown : std::as_const(open))
                if (problem.isEmpty() && shown->window())
                    problem = problemWithOutlineOf(shown, label[shown]);
            for (MyDocument* shown : std::as_const(open))
                if (problem.isEmpty()
                    && (qsizetype(undoRecords[shown].size()) != shown->undoManager().undoDepth()
                        || qsizetype(redoRecords[shown].size()) != shown->undoManager().redoDepth()))
                    problem = label[shown] + QStringLiteral("'s history is out of step with this test's record of it");
        }
        if (problem.isEmpty())
            problem = problemSavingAndReadingBack(open, folder.filePath(QStringLiteral("check.stvl")));
        EXPECT_EQ(problem, QString()) << "seed " << seed << ", steps:\n" << steps.join(QLatin1Char('\n')).toStdString();
        for (MyDocument* document : std::as_const(open))
            document->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString& fileName : savedFiles + savedFile.values())
            QFile::remove(fileName);
        if (!problem.isEmpty())
            break;
    }
    TRVAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(defaults);
}

namespace {

// One step of a row below, taken as the user takes it in the documents' windows.
struct UserStep
{
    enum Kind {
        Drag, // names from the document into the target at where
        Save, // the first time into "<letter>.stvl", so that the document is named by its letter
        SaveKey, // the window's Save, which asks when another program changed the file
        Autosave, // the controller's autosave of every document
        Close, // the window's close box; answer is the answer to the save question
        CloseWhileAsked, // the target's close box, answered Don't Save, while this one's save question is up
        Quit, // names: each document's answer, "Save" or "Don't Save"
        Revert, // File > Revert to Saved in the document's window, the target's window active
        Undo,
        Redo,
        UndoDoesNothing, // Undo leaves every document as it was and the step leaves the menu
        NewGroup, // with names selected; the group renamed to newName
        NewBarcode, // of className with names selected; the barcode renamed to newName
        Duplicate, // names; the copy renamed to newName and its members to newName-member
        Sequence, // two barcodes in a new group named newName
        AddOn, // the add-on newName typed for the barcode names[0]
        Remove,
        TouchFile, // another program writes the document's file anew, with the same content
        DeleteFile,
        OpenFile, // File > Open of the document's file; the document opened is the row's next one
    } kind;
    int document;
    QStringList names = {};
    int target = -1;
    DropPoint where = {DropPoint::Onto, nullptr};
    QString newName = {};
    DocumentPanels::SaveChangesAnswer answer = DocumentPanels::SaveChangesAnswer::DontSave;
    const char* className = "Code128";
};

} // namespace

// Throwing away a document's changes (Don't Save, Revert to Saved, the Revert answer of a Save,
// Quit) gives back to the other open documents what its moves since its last save brought in,
// and takes nothing else from them; the plain commands' opposites act only on what their step
// made or removed, in open documents. After each row every document shows, or its file holds
// when it is closed ("-" without one), what the user expects.
TEST_F(MyDocumentDragAndDropTest, DiscardingADocumentsChangesGivesBackWhatItsMovesBroughtAndTakesNothingElse)
{
    auto* panels = new ScriptedPanels;
    controller.setPanels(std::unique_ptr<DocumentPanels>(panels));
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    TRVAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(
        defaults, false, MyDocument::removeSelectedItemsAlertIdentifier);
    using S = UserStep;
    constexpr auto Save = DocumentPanels::SaveChangesAnswer::Save;
    const QString a0 = QStringLiteral("GA[A000000,A000001,A000002]");
    const QString b0 = QStringLiteral("GB[B000000,B000001,B000002]");
    const UserStep moveA0 = {S::Drag, 0, {"A000000"}, 1, {DropPoint::Onto, "GB"}};
    // A000000 carried on from B into C, and from C into D.
    const QString c0 = QStringLiteral("GC[C000000,C000001,C000002]");
    const QString d0 = QStringLiteral("GD[D000000,D000001,D000002]");
    const UserStep moveOnToC = {S::Drag, 1, {"A000000"}, 2, {DropPoint::Onto, "GC"}};
    const UserStep moveOnToD = {S::Drag, 2, {"A000000"}, 3, {DropPoint::Onto, "GD"}};
    const std::vector<UserStep> savedAndCarriedToC = {{S::Save, 0}, {S::Save, 1}, {S::Save, 2}, moveA0, moveOnToC, {S::SaveKey, 0}};
    const auto with = [](std::vector<UserStep> steps, const std::vector<UserStep>& more) {
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    const std::vector<UserStep> savedThree = {{S::Save, 0}, {S::Save, 1}, {S::Save, 2}};
    // Carried on from B into C, every document autosaved, then both drags undone.
    const std::vector<UserStep> carriedOnAutosavedAndUndone =
        with(savedThree, {moveA0, moveOnToC, {S::Autosave, 0}, {S::Undo, 2}, {S::Undo, 1}});
    const std::vector<UserStep> duplicateMemberIntoBAndCopyIntoC =
        with(savedThree,
             {{S::Duplicate, 0, {"P"}, -1, {}, "Pc"},
              {S::Drag, 0, {"Pc-y1"}, 1, {DropPoint::Onto, "BB"}},
              {S::Drag, 0, {"Pc"}, 2, {DropPoint::Onto, "CG"}}});
    const std::vector<UserStep> groupIntoBAndItsOldGroupRemoved = {
        {S::Save, 0},
        {S::Save, 1},
        {S::Drag, 0, {"r1", "r2"}, 1, {DropPoint::Onto, "N"}},
        {S::Drag, 0, {"G"}, 1, {DropPoint::Onto, "r1"}},
        {S::Remove, 0, {"GA"}}};
    const auto thenAClosedSavedBWithDontSaveAndCSaved = [](std::vector<UserStep> steps) {
        steps.insert(steps.end(), {{S::SaveKey, 0}, {S::Close, 0}, {S::Close, 1}, {S::SaveKey, 2}, {S::Close, 2}});
        return steps;
    };
    struct Row
    {
        std::string name;
        QStringList documents;
        std::vector<UserStep> steps;
        QStringList after;
        std::optional<QStringList> asked = std::nullopt;
        qsizetype errors = 0;
    };
    // x redone into H after H went on into C; A closed unsaved, so that its file holds x.
    const std::vector<UserStep> redoneIntoAGroupInCAndAClosed = {{S::Drag, 0, {"x"}, 1, {DropPoint::Onto, "H"}},
                                                                 {S::Undo, 1},
                                                                 {S::Drag, 1, {"H"}, 2, {DropPoint::Onto, "CB"}},
                                                                 {S::Redo, 1},
                                                                 {S::Close, 0}};
    // A new barcode x in C's CG dragged into B; Undo in C finds it gone.
    const std::vector<UserStep> madeInCMovedToBAndUndoneInC = {{S::Save, 0},
                                                               {S::Save, 1},
                                                               {S::NewBarcode, 0, {"CG"}, -1, {}, "x"},
                                                               {S::Drag, 0, {"x"}, 1, {DropPoint::Onto, "BB"}},
                                                               {S::UndoDoesNothing, 0}};
    std::vector<Row> rows = {
        // An entry carried on through documents that throw their changes away passes back
        // through each of them.
        {"carried on from B into C, A saved, B then C closed with Don't Save",
         {a0, b0, c0},
         with(savedAndCarriedToC, {{S::Close, 1}, {S::Close, 2}, {S::SaveKey, 0}, {S::Close, 0}}),
         {a0, b0, c0},
         QStringList{"save B", "save C"}},
        {"carried on from B into C, A saved, B then C reverted to their files",
         {a0, b0, c0},
         with(savedAndCarriedToC,
              {{S::Revert, 1}, {S::Revert, 2}, {S::SaveKey, 0}, {S::Close, 0}, {S::Close, 1}, {S::Close, 2}}),
         {a0, b0, c0}},
        {"carried on from B into C, B closed with Don't Save, then Undo in C",
         {a0, b0, c0},
         with(savedAndCarriedToC, {{S::Close, 1}, {S::Undo, 2}}),
         {a0, b0, c0}},
        {"carried on from B into C, B closed with Don't Save, then Undo and Redo in C",
         {a0, b0, c0},
         with(savedAndCarriedToC, {{S::Close, 1}, {S::Undo, 2}, {S::Redo, 2}}),
         {"GA[A000001,A000002]", b0, "GC[A000000,C000000,C000001,C000002]"}},
        // A way back that passes nothing on is left as it was: the other order of closing, a
        // document the user kept as it was.
        {"carried on from B into C, A saved, C then B closed with Don't Save",
         {a0, b0, c0},
         with(savedAndCarriedToC, {{S::Close, 2}, {S::Close, 1}, {S::SaveKey, 0}, {S::Close, 0}}),
         {a0, b0, c0}},
        // B saved without A000000, which C had carried on: C's discard sends it back along the way
        // it came by, past B's move, to A, the one document on it still open.
        {"carried on from B into C, B closed with Save, then C with Don't Save",
         {a0, b0, c0},
         with(savedAndCarriedToC, {{S::Close, 1, {}, -1, {}, {}, Save}, {S::Close, 2}, {S::SaveKey, 0}, {S::Close, 0}}),
         {a0, b0, c0}},
        {"carried on from B into C, A closed with Save, then B and C with Don't Save",
         {a0, b0, c0},
         with(savedAndCarriedToC, {{S::Close, 0, {}, -1, {}, {}, Save}, {S::Close, 1}, {S::Close, 2}}),
         {"GA[A000001,A000002]", b0, c0}},
        // A step the file holds that leaves the history lowers the saved point by one, and the
        // discard then undoes no step the file holds.
        {"a saved move that left the history, the receiver closed with Don't Save",
         {"GA[x,y,z]", "GB[b]", "GC[c]"},
         {{S::Save, 0},
          {S::Save, 1},
          {S::Save, 2},
          {S::Drag, 0, {"x"}, 1, {DropPoint::Onto, "GB"}},
          {S::Drag, 0, {"y"}, 1, {DropPoint::Onto, "GB"}},
          {S::Drag, 0, {"z"}, 1, {DropPoint::Onto, "GB"}},
          {S::Save, 1},
          {S::Drag, 1, {"y"}, 2, {DropPoint::Onto, "GC"}},
          {S::Undo, 1},
          {S::UndoDoesNothing, 1},
          {S::Redo, 1},
          {S::Close, 2},
          {S::Close, 1},
          {S::SaveKey, 0},
          {S::Close, 0}},
         {"GA", "GB[z,y,x,b]", "GC[c]"}},
        {"moved, the receiver closed with Don't Save",
         {a0, b0},
         {{S::Save, 0}, {S::Save, 1}, moveA0, {S::Close, 1}, {S::SaveKey, 0}, {S::Close, 0}},
         {a0, b0},
         QStringList{"save B"}},
        {"moved, the receiver reverted to its file",
         {a0, b0},
         {{S::Save, 0}, {S::Save, 1}, moveA0, {S::Revert, 1}, {S::SaveKey, 0}, {S::Close, 0}, {S::Close, 1}},
         {a0, b0},
         QStringList{"revert B"}},
        {"moved, the receiver's Save answered Revert for a file another program changed",
         {a0, b0},
         {{S::Save, 0},
          {S::Save, 1},
          moveA0,
          {S::TouchFile, 1},
          {S::SaveKey, 1},
          {S::SaveKey, 0},
          {S::Close, 0},
          {S::Close, 1}},
         {a0, b0},
         QStringList{"changed B"}},
        {"moved and saved, a second one moved, the receiver closed with Don't Save",
         {a0, b0},
         {{S::Save, 0},
          {S::Save, 1},
          moveA0,
          {S::Save, 0},
          {S::Save, 1},
          {S::Drag, 0, {"A000001"}, 1, {DropPoint::Onto, "GB"}},
          {S::Close, 1},
          {S::SaveKey, 0},
          {S::Close, 0}},
         {"GA[A000001,A000002]", "GB[A000000,B000000,B000001,B000002]"}},
        {"moved and removed in the receiver, which is closed with Don't Save",
         {a0, b0},
         {{S::Save, 0},
          {S::Save, 1},
          moveA0,
          {S::Remove, 1, {"A000000"}},
          {S::Close, 1},
          {S::SaveKey, 0},
          {S::Close, 0}},
         {a0, b0}},
        {"moved into an untitled receiver autosaved aside, closed with Don't Save",
         {a0, b0},
         {{S::Save, 0}, moveA0, {S::Autosave, 0}, {S::Close, 1}, {S::SaveKey, 0}, {S::Close, 0}},
         {a0, "-"}},
        {"moved, Quit saving the source and not the receiver",
         {a0, b0},
         {{S::Save, 0}, {S::Save, 1}, moveA0, {S::Quit, 0, {"Save", "Don't Save"}}},
         {a0, b0},
         QStringList{"save A", "save B"}},
        {"moved from a file into an untitled receiver, autosaved, Quit not saving the receiver",
         {a0, b0},
         {{S::Save, 0}, moveA0, {S::Autosave, 0}, {S::Quit, 0, {"Save", "Don't Save"}}},
         {a0, "-"},
         QStringList{"save Untitled 2"}},
        {"Revert in the first window's menu while the second is active",
         {a0, b0},
         {{S::Save, 0},
          {S::Save, 1},
          {S::NewGroup, 0, {}, -1, {}, "NA"},
          {S::NewGroup, 1, {}, -1, {}, "NB"},
          {S::Revert, 0, {}, 1}},
         {a0, b0 + ",NB"},
         QStringList{"revert A"}},
        {"a new group that received an entry in another document is not undone",
         {"P[p0]", "Z[z0]"},
         {{S::NewGroup, 0, {"P"}, -1, {}, "NG"},
          {S::Drag, 0, {"P"}, 1, {DropPoint::Onto, "Z"}},
          {S::Drag, 1, {"z0"}, 1, {DropPoint::Onto, "NG"}},
          {S::UndoDoesNothing, 0}},
         {"", "Z[P[p0,NG[z0]]]"}},
        {"a removal from a group that went into a document closed with Save is not undone",
         {"G[X,Y]", "c"},
         {{S::Save, 1},
          {S::Remove, 0, {"X"}},
          {S::Drag, 0, {"G"}, 1, {DropPoint::Between, nullptr, 0}},
          {S::Close, 1, {}, -1, {}, {}, Save},
          {S::UndoDoesNothing, 0}},
         {"", "G[Y],c"}},
        {"a removal from a group that went into a document closed with Don't Save is undone there",
         {"G[X,Y]", "c"},
         {{S::Save, 1},
          {S::Remove, 0, {"X"}},
          {S::Drag, 0, {"G"}, 1, {DropPoint::Between, nullptr, 0}},
          {S::Close, 1},
          {S::Undo, 0}},
         {"G[X,Y]", "c"}},
        {"a redo decides every entry before any moves",
         {"E1[e],O2[E2]", "N[n]"},
         {{S::Drag, 0, {"E1", "E2"}, 1, {DropPoint::Onto, "N"}},
          {S::Undo, 1},
          {S::Drag, 0, {"O2"}, 0, {DropPoint::Onto, "E1"}},
          {S::Redo, 1}},
         {"", "N[E1[O2,e],E2,n]"}},
        // Guards: what the user kept stays kept.
        {"moved, autosaved in place, the receiver closed without a question",
         {a0, b0},
         {{S::Save, 0}, {S::Save, 1}, moveA0, {S::Autosave, 0}, {S::Close, 1}},
         {"GA[A000001,A000002]", "GB[A000000,B000000,B000001,B000002]"},
         QStringList{}},
        {"one move saved, one undone, a new group, the receiver closed with Don't Save",
         {"GA[y,z]", "GB[b]"},
         {{S::Save, 0},
          {S::Save, 1},
          {S::Drag, 0, {"z"}, 1, {DropPoint::Onto, "GB"}},
          {S::Save, 1},
          {S::Drag, 0, {"y"}, 1, {DropPoint::Onto, "GB"}},
          {S::Undo, 1},
          {S::NewGroup, 1, {}, -1, {}, "NB"},
          {S::Close, 1}},
         {"GA[y]", "GB[z,b]"}},
        {"moved and saved, undone, the receiver closed with Don't Save",
         {a0, b0},
         {{S::Save, 0}, {S::Save, 1}, moveA0, {S::Save, 1}, {S::Undo, 1}, {S::Close, 1}},
         {a0, "GB[A000000,B000000,B000001,B000002]"}},
        {"the receiver's file removed, Revert fails and keeps its history",
         {a0, b0},
         {{S::Save, 0}, {S::Save, 1}, moveA0, {S::DeleteFile, 1}, {S::Revert, 1}, {S::Undo, 1}},
         {a0, b0},
         QStringList{"revert B"},
         1},
        {"a new barcode in a group that went to another document",
         {"a", "P[p]"},
         {{S::NewBarcode, 1, {"P"}, -1, {}, "nb"},
          {S::Drag, 1, {"P"}, 0, {DropPoint::Between, nullptr, 0}},
          {S::Close, 1}},
         {"P[p,nb],a", "-"}},
        {"an entry moved into a group that went on to another document",
         {"a", "N[n]", "x"},
         {{S::Drag, 2, {"x"}, 1, {DropPoint::Onto, "N"}},
          {S::Drag, 1, {"N"}, 0, {DropPoint::Between, nullptr, 0}},
          {S::Close, 1}},
         {"N[x,n],a", "-", ""}},
        {"an entry removed from a group that went on to another document",
         {"a", "Q[r,s]"},
         {{S::Remove, 1, {"r"}}, {S::Drag, 1, {"Q"}, 0, {DropPoint::Between, nullptr, 0}}, {S::Close, 1}},
         {"Q[r,s],a", "-"}},
        {"moved, the source closed with Save, the receiver with Don't Save",
         {a0, b0},
         {{S::Save, 0}, {S::Save, 1}, moveA0, {S::Close, 0, {}, -1, {}, {}, Save}, {S::Close, 1}},
         {"GA[A000001,A000002]", b0}},
        {"a new EAN-13 given an add-on is undone",
         {"G[g]"},
         {{S::NewBarcode, 0, {"G"}, -1, {}, "E", {}, "EAN13"}, {S::AddOn, 0, {"E"}, -1, {}, "12"}, {S::Undo, 0}},
         {"G[g]"}},
        {"a removal redone after an add-on was typed",
         {"G[g]"},
         {{S::NewBarcode, 0, {"G"}, -1, {}, "E", {}, "EAN13"},
          {S::Remove, 0, {"E"}},
          {S::Undo, 0},
          {S::AddOn, 0, {"E"}, -1, {}, "12"},
          {S::Redo, 0}},
         {"G[g]"}},
        {"a duplicate undone after one of its barcodes went to another document",
         {"G[g1,g2]", "b"},
         {{S::Duplicate, 0, {"G"}, -1, {}, "C"},
          {S::Drag, 0, {"C-g1"}, 1, {DropPoint::Between, nullptr, 0}},
          {S::Undo, 0}},
         {"G[g1,g2]", "C-g1,b"}},
        // The Undo of the Duplicate takes out the empty copy only: the barcode dragged out of it
        // and on into B is not one whose making was undone, and B's discard sends it back to C.
        {"a member of a duplicate dragged out of it and on into B, both Undos in C, B closed with Don't Save",
         {"CG[c0],P[y]", "BB[b0]"},
         {{S::Save, 0},
          {S::Save, 1},
          {S::Duplicate, 0, {"P"}, -1, {}, "Pc"},
          {S::Drag, 0, {"Pc-y"}, 0, {DropPoint::Onto, "CG"}},
          {S::Drag, 0, {"Pc-y"}, 1, {DropPoint::Onto, "BB"}},
          {S::UndoDoesNothing, 0},
          {S::Undo, 0},
          {S::Close, 1}},
         {"CG[Pc-y,c0],P[y]", "BB[b0]"}},
        // A's Don't Save throws away the making of the copy: C's drag carried Pc and Pc-y2, which stay.
        // Nothing of C's carried Pc-y1: closed first, A throws it away with the copy; closed after
        // B, whose discard returned Pc-y1 into Pc in C, A leaves it in C, whose window showed it.
        {"a member of a duplicate dragged into B and the copy into C, B then A closed with Don't Save",
         {"P[y1,y2]", "BB[b0]", "CG[c0]"},
         with(duplicateMemberIntoBAndCopyIntoC, {{S::Close, 1}, {S::Close, 0}}),
         {"P[y1,y2]", "BB[b0]", "CG[Pc[Pc-y1,Pc-y2],c0]"}},
        {"a member of a duplicate dragged into B and the copy into C, A then B closed with Don't Save",
         {"P[y1,y2]", "BB[b0]", "CG[c0]"},
         with(duplicateMemberIntoBAndCopyIntoC, {{S::Close, 0}, {S::Close, 1}}),
         {"P[y1,y2]", "BB[b0]", "CG[Pc[Pc-y2],c0]"}},
        {"a sequence in a new group undone", {"G[g]"}, {{S::Sequence, 0, {}, -1, {}, "Seq"}, {S::Undo, 0}}, {"G[g]"}},
        // Back and forth through one document: the way the newer move noted is the one followed.
        {"carried from B into C and back into B, then into A, B and A closed with Don't Save",
         {a0, b0, c0},
         with(savedAndCarriedToC,
              {{S::Drag, 2, {"A000000"}, 1, {DropPoint::Onto, "GB"}},
               {S::SaveKey, 0},
               {S::Drag, 1, {"A000000"}, 0, {DropPoint::Onto, "GA"}},
               {S::Close, 1},
               {S::Close, 0},
               {S::SaveKey, 2},
               {S::Close, 2}}),
         {"GA[A000001,A000002]", b0, "GC[A000000,C000000,C000001,C000002]"}},
        {"carried from B into C, back into B and on into D, A closed with Save, B and D with Don't Save",
         {a0, b0, c0, d0},
         {{S::Save, 0},
          {S::Save, 1},
          {S::Save, 2},
          {S::Save, 3},
          moveA0,
          moveOnToC,
          {S::Drag, 2, {"A000000"}, 1, {DropPoint::Onto, "GB"}},
          {S::SaveKey, 0},
          {S::Drag, 1, {"A000000"}, 3, {DropPoint::Onto, "GD"}},
          {S::Close, 0, {}, -1, {}, {}, Save},
          {S::Close, 1},
          {S::Close, 3},
          {S::SaveKey, 2},
          {S::Close, 2}},
         {"GA[A000001,A000002]", b0, "GC[A000000,C000000,C000001,C000002]", d0}},
        {"a group from E carried through B into C with an entry of A, B, C and E closed with Don't Save",
         {"A0[x0,a1]", "Big[b0]", "Big[c0]", "Big[H[h0]]"},
         {{S::Save, 0},
          {S::Save, 1},
          {S::Save, 2},
          {S::Save, 3},
          {S::Drag, 3, {"H"}, 1, {DropPoint::Onto, "Big"}},
          {S::Drag, 0, {"x0"}, 1, {DropPoint::Onto, "H"}},
          {S::Drag, 1, {"H"}, 2, {DropPoint::Onto, "Big"}},
          {S::SaveKey, 0},
          {S::Close, 1},
          {S::Close, 2},
          {S::Close, 3},
          {S::SaveKey, 0},
          {S::Close, 0}},
         {"A0[x0,a1]", "Big[b0]", "Big[c0]", "Big[H[h0]]"}},
        {"a group carried on, B closed with Don't Save, C saved, the group on into D, C and D closed with Don't Save",
         {"A0[x,a1]", "H[h0]", "Big[c0]", "Big[d0]"},
         {{S::Save, 0},
          {S::Save, 1},
          {S::Save, 2},
          {S::Save, 3},
          {S::Drag, 0, {"x"}, 1, {DropPoint::Onto, "H"}},
          {S::Drag, 1, {"H"}, 2, {DropPoint::Onto, "Big"}},
          {S::Close, 1},
          {S::SaveKey, 2},
          {S::Drag, 2, {"H"}, 3, {DropPoint::Onto, "Big"}},
          {S::Close, 2},
          {S::Close, 3},
          {S::SaveKey, 0},
          {S::Close, 0}},
         {"A0[a1]", "H[h0]", "Big[H[x,h0],c0]", "Big[d0]"}},
        // A plain Undo that found the entry gone on: the move it undid no longer counts.
        {"carried on from B into C, Undo in B, then Undo in C",
         {a0, b0, c0},
         with(savedAndCarriedToC, {{S::UndoDoesNothing, 1}, {S::Undo, 2}}),
         {a0, b0, c0}},
        {"carried on from B into C, Undo in B, then Undo and Redo in C",
         {a0, b0, c0},
         with(savedAndCarriedToC, {{S::UndoDoesNothing, 1}, {S::Undo, 2}, {S::Redo, 2}}),
         {"GA[A000001,A000002]", b0, "GC[A000000,C000000,C000001,C000002]"}},
        {"carried on from B into C, Undo in B, carried back into B and on into C, Undo in C",
         {a0, b0, c0},
         with(
             savedAndCarriedToC,
             {{S::UndoDoesNothing, 1}, {S::Drag, 2, {"A000000"}, 1, {DropPoint::Onto, "GB"}}, moveOnToC, {S::Undo, 2}}),
         {"GA[A000001,A000002]", "GB[A000000,B000000,B000001,B000002]", c0}},
        {"carried inside a group, B closed with Don't Save, then Undo in C",
         {"A0[x0,a1]", "H[h0]", "Big[c0]"},
         {{S::Save, 0},
          {S::Save, 1},
          {S::Save, 2},
          {S::Drag, 0, {"x0"}, 1, {DropPoint::Onto, "H"}},
          {S::Drag, 1, {"H"}, 2, {DropPoint::Onto, "Big"}},
          {S::Close, 1},
          {S::Undo, 2}},
         {"A0[x0,a1]", "H[h0]", "Big[H[h0],c0]"}},
        {"carried inside a group, B closed with Don't Save, then Undo and Redo in C",
         {"A0[x0,a1]", "H[h0]", "Big[c0]"},
         {{S::Save, 0},
          {S::Save, 1},
          {S::Save, 2},
          {S::Drag, 0, {"x0"}, 1, {DropPoint::Onto, "H"}},
          {S::Drag, 1, {"H"}, 2, {DropPoint::Onto, "Big"}},
          {S::Close, 1},
          {S::Undo, 2},
          {S::Redo, 2}},
         {"A0[a1]", "H[h0]", "Big[H[x0,h0],c0]"}},
        // Removed and put back in between.
        {"carried on from B into C, removed in C, B closed with Don't Save, the removal undone, C closed",
         {a0, b0, c0},
         with(
             savedAndCarriedToC,
             {{S::Remove, 2, {"A000000"}}, {S::Close, 1}, {S::Undo, 2}, {S::Close, 2}, {S::SaveKey, 0}, {S::Close, 0}}),
         {a0, b0, c0}},
        // Each entry is decided as it goes: G, dropped into r1, stays in it (its old group is
        // removed) and rides home with it, and r2 goes into G there.
        {"two barcodes and a group into B, the group's old group removed, two more drags, B closed with Don't Save",
         {"X[r1[k]],GA[G[r2]],y", "N[n0]"},
         with(groupIntoBAndItsOldGroupRemoved,
              {{S::Drag, 0, {"y"}, 0, {DropPoint::Onto, "X"}},
               {S::Drag, 1, {"n0"}, 1, {DropPoint::Between, nullptr, 0}},
               {S::Close, 1},
               {S::Undo, 0},
               {S::Undo, 0}}),
         {"X[r1[G[r2],k]],GA,y", "N[n0]"}},
        {"two barcodes and a group into B, the group's old group removed, B closed with Don't Save",
         {"X[r1[k]],GA[G[r2]],y", "N[n0]"},
         with(groupIntoBAndItsOldGroupRemoved, {{S::Close, 1}, {S::SaveKey, 0}, {S::Close, 0}}),
         {"X[r1[G[r2],k]],y", "N[n0]"}},
        // A discard takes nothing out of a document it keeps open that no file holds elsewhere.
        {"redone into a group that went on into C, A saved and closed, B closed with Don't Save",
         {"AB[x,a1]", "BB[H[h0]]", "CB[c0]"},
         thenAClosedSavedBWithDontSaveAndCSaved(with(savedThree,
                                                     {{S::Drag, 0, {"x"}, 1, {DropPoint::Onto, "H"}},
                                                      {S::Undo, 1},
                                                      {S::Drag, 1, {"H"}, 2, {DropPoint::Onto, "CB"}},
                                                      {S::Redo, 1}})),
         {"AB[a1]", "BB[H[h0]]", "CB[H[x,h0],c0]"}},
        {"removed in B, its group on into C, A saved and closed, B closed with Don't Save",
         {"AB[x,a1]", "BB[H[h0]]", "CB[c0]"},
         thenAClosedSavedBWithDontSaveAndCSaved(with(savedThree,
                                                     {{S::Drag, 0, {"x"}, 1, {DropPoint::Onto, "H"}},
                                                      {S::Remove, 1, {"x"}},
                                                      {S::Drag, 1, {"H"}, 2, {DropPoint::Onto, "CB"}}})),
         {"AB[a1]", "BB[H[h0]]", "CB[H[x,h0],c0]"}},
        // A file holds what it holds: A's file opened again and saved without x no longer holds it.
        {"redone into a group that went on into C, A closed, opened again and saved without x, B closed with Don't "
         "Save",
         {"AB[x,a1]", "BB[H[h0]]", "CB[c0]"},
         with(with(savedThree, redoneIntoAGroupInCAndAClosed),
              {{S::OpenFile, 0}, {S::Remove, 3, {"x"}}, {S::SaveKey, 3}, {S::Close, 1}}),
         {"AB[a1]", "BB[H[h0]]", "CB[H[x,h0],c0]", "AB[a1]"}},
        {"redone into a group that went on into untitled C, A closed, opened again and saved without x, untitled B "
         "closed with Don't Save",
         {"AB[x,a1]", "BB[H[h0]]", "CB[c0]"},
         with(with({{S::Save, 0}}, redoneIntoAGroupInCAndAClosed),
              {{S::OpenFile, 0}, {S::Remove, 3, {"x"}}, {S::SaveKey, 3}, {S::Close, 1}}),
         {"AB[a1]", "-", "CB[H[x,h0],c0]", "AB[a1]"}},
        // Opened again with x removed and not saved yet: the file holds x only until that document
        // saves, so x stays in C (a copy at worst), and the save that follows loses it nowhere.
        {"redone into a group that went on into C, A closed, opened again, x removed there unsaved, B closed with "
         "Don't Save, the reopened A saved",
         {"AB[x,a1]", "BB[H[h0]]", "CB[c0]"},
         with(with(savedThree, redoneIntoAGroupInCAndAClosed),
              {{S::OpenFile, 0}, {S::Remove, 3, {"x"}}, {S::Close, 1}, {S::SaveKey, 3}}),
         {"AB[a1]", "BB[H[h0]]", "CB[H[x,h0],c0]", "AB[a1]"}},
        // A saved without A000000, which B's Undo then put back into A: throwing A's changes away
        // sends it back into B's group, the newest place it lay in since A's file held it.
        {"moved, A saved, Undo in B, A closed with Don't Save",
         {a0, b0, c0},
         with(savedThree, {moveA0, {S::SaveKey, 0}, {S::Undo, 1}, {S::Close, 0}, {S::SaveKey, 1}}),
         {"GA[A000001,A000002]", "GB[A000000,B000000,B000001,B000002]", c0}},
        {"moved, both autosaved, Undo in B, A closed with Don't Save",
         {a0, b0, c0},
         with(savedThree, {moveA0, {S::Autosave, 0}, {S::Undo, 1}, {S::Close, 0}, {S::SaveKey, 1}}),
         {"GA[A000001,A000002]", "GB[A000000,B000000,B000001,B000002]", c0}},
        {"moved, A saved, Undo in B, A reverted",
         {a0, b0, c0},
         with(savedThree, {moveA0, {S::SaveKey, 0}, {S::Undo, 1}, {S::Revert, 0}, {S::SaveKey, 1}}),
         {"GA[A000001,A000002]", "GB[A000000,B000000,B000001,B000002]", c0}},
        {"moved, A saved, Undo in B, Quit not saving A and saving B",
         {a0, b0, c0},
         with(savedThree, {moveA0, {S::SaveKey, 0}, {S::Undo, 1}, {S::Quit, 0, {"Don't Save", "Save", "Save"}}}),
         {"GA[A000001,A000002]", "GB[A000000,B000000,B000001,B000002]", c0}},
        // Guard: dragged back by hand, A's discard gives it back to B as it is.
        {"moved, A saved, dragged back into A, A closed with Don't Save",
         {a0, b0, c0},
         with(savedThree,
              {moveA0,
               {S::SaveKey, 0},
               {S::Drag, 1, {"A000000"}, 0, {DropPoint::Onto, "GA"}},
               {S::Close, 0},
               {S::SaveKey, 1}}),
         {"GA[A000001,A000002]", "GB[A000000,B000000,B000001,B000002]", c0}},
        // Guard: opened again as it was, A's file still holds x.
        {"redone into a group that went on into C, A closed and opened again, B closed with Don't Save",
         {"AB[x,a1]", "BB[H[h0]]", "CB[c0]"},
         with(with(savedThree, redoneIntoAGroupInCAndAClosed), {{S::OpenFile, 0}, {S::Close, 1}}),
         {"AB[x,a1]", "BB[H[h0]]", "CB[H[h0],c0]", "AB[x,a1]"}},
        // An Undo that found nothing to take out throws nothing away later.
        {"a new barcode moved out of its group, Undo in its document, B closed with Don't Save",
         {"CG[c0]", "BB[]"},
         with(madeInCMovedToBAndUndoneInC, {{S::Close, 1}}),
         {"CG[c0,x]", "BB"}},
        {"a new barcode moved out of its group, Undo in its document and in B, the group into B, B closed with "
         "Don't Save",
         {"CG[c0]", "BB[]"},
         with(madeInCMovedToBAndUndoneInC,
              {{S::Undo, 1}, {S::Drag, 0, {"CG"}, 1, {DropPoint::Onto, "BB"}}, {S::Close, 1}}),
         {"CG[c0,x]", "BB"}},
        // An entry whose old group was removed after it left comes to the top level of the document
        // that removed the group, where the user sees it; undoing the removal brings the group back
        // as the user removed it.
        {"moved into B, its old group removed, B closed with Don't Save, the removal undone",
         {"P[x0,p1]", "Q[q0]"},
         {{S::Save, 0},
          {S::Save, 1},
          {S::Drag, 0, {"x0"}, 1, {DropPoint::Onto, "Q"}},
          {S::Remove, 0, {"P"}},
          {S::Close, 1},
          {S::Undo, 0},
          {S::SaveKey, 0},
          {S::Close, 0}},
         {"P[p1],x0", "Q[q0]"}},
        // Carried on from B into C, every document autosaved, then both drags undone within the
        // autosave's delay: A's discard brings A000000 back into B, and B's discard sends it on to
        // C, where C's Undo took it from.
        {"carried on from B into C, autosaved, Undo in C and B, A then B closed with Don't Save",
         {a0, b0, c0},
         with(carriedOnAutosavedAndUndone, {{S::Close, 0}, {S::Close, 1}, {S::SaveKey, 2}, {S::Close, 2}}),
         {"GA[A000001,A000002]", b0, "GC[A000000,C000000,C000001,C000002]"}},
        {"carried on from B into C, autosaved, Undo in C and B, A closed while B's question is up, B with Don't Save",
         {a0, b0, c0},
         with(carriedOnAutosavedAndUndone, {{S::CloseWhileAsked, 1, {}, 0}, {S::SaveKey, 2}, {S::Close, 2}}),
         {"GA[A000001,A000002]", b0, "GC[A000000,C000000,C000001,C000002]"},
         QStringList{"save B", "save A"}},
        // A000000 went into C; A was saved without it, changed and reverted. C's Revert, or its Don't
        // Save, sends it into the A that read the file again, to GA where it came from.
        {"moved into C, A saved, changed and reverted, then C reverted",
         {a0, b0, c0},
         {{S::Save, 0},
          {S::Save, 1},
          {S::Save, 2},
          {S::Drag, 0, {"A000000"}, 2, {DropPoint::Onto, "GC"}},
          {S::SaveKey, 0},
          {S::Drag, 0, {"A000002"}, 0, {DropPoint::Onto, "GA"}},
          {S::Revert, 0},
          {S::Revert, 2},
          {S::SaveKey, 0},
          {S::SaveKey, 2},
          {S::Close, 0},
          {S::Close, 2}},
         {a0, b0, c0}},
        {"moved into C, A saved, changed and reverted, then C closed with Don't Save",
         {a0, b0, c0},
         {{S::Save, 0},
          {S::Save, 1},
          {S::Save, 2},
          {S::Drag, 0, {"A000000"}, 2, {DropPoint::Onto, "GC"}},
          {S::SaveKey, 0},
          {S::Drag, 0, {"A000002"}, 0, {DropPoint::Onto, "GA"}},
          {S::Revert, 0},
          {S::Close, 2},
          {S::SaveKey, 0},
          {S::Close, 0}},
         {a0, b0, c0}},
        // a0 left GA before A removed GA and saved: C's discard puts it at A's top level, where the
        // user sees it, and A, changed by it, asks before it closes.
        {"moved into C, its old group removed in A and saved, C closed with Don't Save, then A",
         {"GA[a0,a1,a2]", "CG[c0]"},
         {{S::Save, 0},
          {S::Save, 1},
          {S::Drag, 0, {"a0"}, 1, {DropPoint::Onto, "CG"}},
          {S::SaveKey, 0},
          {S::Remove, 0, {"GA"}},
          {S::SaveKey, 0},
          {S::Close, 1},
          {S::Close, 0, {}, -1, {}, {}, Save}},
         {"a0", "CG[c0]"},
         QStringList{"save B", "save A"}},
    };
    // The same steps with the documents closed with Don't Save in each order, then the rest: every
    // order gives the same files.
    const auto addInEachOrder = [&rows](const std::string& name, const QStringList& documents,
                                        const std::vector<UserStep>& before, std::vector<std::vector<int>> orders,
                                        const std::vector<UserStep>& rest, const QStringList& after) {
        for (const std::vector<int>& order : orders) {
            std::vector<UserStep> steps = before;
            std::string closed = ", closed with Don't Save in the order";
            for (const int document : order) {
                steps.push_back({S::Close, document});
                closed += ' ';
                closed += char('A' + document);
            }
            steps.insert(steps.end(), rest.begin(), rest.end());
            rows.push_back({name + closed, documents, steps, after});
        }
    };
    const std::vector<std::vector<int>> bAndC = {{1, 2}, {2, 1}};
    const std::vector<UserStep> thenSaveA = {{S::SaveKey, 0}, {S::Close, 0}};
    // Carried on inside a group: the entry goes back when the document that holds the group last
    // throws its tree away, whatever the order.
    addInEachOrder("carried inside a group", {"A0[x0,a1]", "H[h0]", "Big[c0]"},
                   with(savedThree, {{S::Drag, 0, {"x0"}, 1, {DropPoint::Onto, "H"}},
                                     {S::Drag, 1, {"H"}, 2, {DropPoint::Onto, "Big"}}, {S::SaveKey, 0}}),
                   bAndC, thenSaveA, {"A0[x0,a1]", "H[h0]", "Big[c0]"});
    addInEachOrder("a group carried out of its group and that group into it", {"P[Q[q0,q1],p0]", "S[s0]", "Big[c0]"},
                   with(savedThree, {{S::Drag, 0, {"Q"}, 1, {DropPoint::Onto, "S"}},
                                     {S::Drag, 0, {"P"}, 1, {DropPoint::Onto, "Q"}},
                                     {S::Drag, 1, {"Q"}, 2, {DropPoint::Onto, "Big"}}, {S::SaveKey, 0}}),
                   bAndC, thenSaveA, {"P[Q[q0,q1],p0]", "S[s0]", "Big[c0]"});
    // A group whose move stands takes the entry with it.
    addInEachOrder("a group carried through B and E into C with an entry of A",
                   {"A0[x0,a1]", "H[h0]", "Big[e0]", "Big[c0]"},
                   {{S::Save, 0}, {S::Save, 1}, {S::Save, 2}, {S::Save, 3},
                    {S::Drag, 0, {"x0"}, 1, {DropPoint::Onto, "H"}}, {S::Drag, 1, {"H"}, 2, {DropPoint::Onto, "Big"}},
                    {S::Drag, 2, {"H"}, 3, {DropPoint::Onto, "Big"}}, {S::SaveKey, 0}},
                   {{1, 3}, {3, 1}}, {{S::SaveKey, 0}, {S::SaveKey, 2}, {S::Close, 0}, {S::Close, 2}},
                   {"A0[a1]", "H[h0]", "Big[H[x0,h0],e0]", "Big[c0]"});
    // A plain Undo that found the entry gone on: the move it undid no longer counts.
    addInEachOrder("carried on from B into C, Undo in B, A saved", {a0, b0, c0},
                   with(savedAndCarriedToC, {{S::UndoDoesNothing, 1}, {S::SaveKey, 0}}), bAndC, thenSaveA,
                   {a0, b0, c0});
    // The old group went on too: G goes back into P wherever P is, and with it into A.
    addInEachOrder("a group carried into B, one of its members moved out of it there, the group on into C",
                   {"P[G[g0],p0]", "Big[b0]", "Big[c0]"},
                   with(savedThree, {{S::Drag, 0, {"P"}, 1, {DropPoint::Onto, "Big"}},
                                     {S::Drag, 1, {"G"}, 1, {DropPoint::Onto, "Big"}},
                                     {S::Drag, 1, {"P"}, 2, {DropPoint::Onto, "Big"}}, {S::SaveKey, 0}}),
                   bAndC, thenSaveA, {"P[G[g0],p0]", "Big[b0]", "Big[c0]"});
    // An entry whose old group went into C and was removed there comes back into it, whatever the
    // order, and with it into A.
    addInEachOrder("moved into B, its old group into C and removed there, A saved",
                   {"A0[a00,a01],A1[a10]", "B0[b00],B1[b10,b11]", "C0[c00,c01],C1[c10]"},
                   with(savedThree,
                        {{S::Drag, 0, {"a00"}, 1, {DropPoint::Onto, "B0"}},
                         {S::Drag, 0, {"A0"}, 2, {DropPoint::Onto, "C0"}},
                         {S::Remove, 2, {"A0"}},
                         {S::SaveKey, 0}}),
                   bAndC, thenSaveA, {"A0[a00,a01],A1[a10]", "B0[b00],B1[b10,b11]", "C0[c00,c01],C1[c10]"});
    // Carried on from B into C and from C into D, B, C and D then closed with Don't Save in every
    // order: A000000 is back in A.
    std::array<int, 3> closingOrder = {1, 2, 3};
    do {
        std::vector<UserStep> steps = {{S::Save, 0}, {S::Save, 1}, {S::Save, 2}, {S::Save, 3}, moveA0, moveOnToC, moveOnToD, {S::SaveKey, 0}};
        std::string name = "carried on to D, closed with Don't Save in the order";
        for (const int document : closingOrder) {
            steps.push_back({S::Close, document});
            name += ' ';
            name += char('A' + document);
        }
        steps.insert(steps.end(), {{S::SaveKey, 0}, {S::Close, 0}});
        rows.push_back({name, {a0, b0, c0, d0}, steps, {a0, b0, c0, d0}});
    } while (std::next_permutation(closingOrder.begin(), closingOrder.end()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        panels->asked.clear();
        panels->errors.clear();
        panels->answers.clear();
        QList<MyDocument*> documents;
        for (const QString& tree : row.documents)
            documents.append(newDocument(entriesFromShape(tree)));
        QList<bool> isOpen(documents.size(), true);
        const auto letter = [](qsizetype index) { return QString(QChar(char16_t(u'A' + index))); };
        // The file each document was saved to, or opened from.
        QStringList fileOf;
        for (qsizetype index = 0; index < documents.size(); ++index)
            fileOf.append(folder.filePath(letter(index) + QStringLiteral(".stvl")));
        for (size_t stepNumber = 0; stepNumber < row.steps.size(); ++stepNumber) {
            const UserStep& step = row.steps[stepNumber];
            SCOPED_TRACE(stepNumber);
            MyDocument* document = documents[step.document];
            QString error;
            switch (step.kind) {
            case S::Drag: ASSERT_TRUE(dragRows(document, step.names, documents[step.target], step.where)); break;
            case S::Save: {
                const QString fileName = document->fileName().isEmpty()
                    ? folder.filePath(letter(step.document) + QStringLiteral(".stvl"))
                    : document->fileName();
                ASSERT_TRUE(document->saveToFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
                break;
            }
            case S::SaveKey: document->saveDocument(); break;
            case S::Autosave: controller.autosaveAllDocuments(); break;
            case S::Close:
                panels->answers.insert(document->displayName(), step.answer);
                ASSERT_TRUE(document->window()->close());
                isOpen[step.document] = false;
                break;
            case S::CloseWhileAsked: {
                MyDocument* other = documents[step.target];
                panels->answers.insert(document->displayName(), step.answer);
                panels->answers.insert(other->displayName(), DocumentPanels::SaveChangesAnswer::DontSave);
                bool isOtherClosed = false;
                panels->whileAsked = [other, &isOtherClosed] { isOtherClosed = other->window()->close(); };
                ASSERT_TRUE(document->window()->close());
                ASSERT_TRUE(isOtherClosed);
                isOpen[step.document] = false;
                isOpen[step.target] = false;
                break;
            }
            case S::Quit:
                for (qsizetype index = 0; index < step.names.size(); ++index)
                    panels->answers.insert(documents[index]->displayName(),
                                           step.names[index] == QStringLiteral("Save")
                                               ? DocumentPanels::SaveChangesAnswer::Save
                                               : DocumentPanels::SaveChangesAnswer::DontSave);
                ASSERT_TRUE(controller.closeAllDocumentsWithReview());
                isOpen.fill(false);
                break;
            case S::Revert: {
                if (step.target >= 0) {
                    documents[step.target]->window()->activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(documents[step.target]->window()));
                }
                QAction* revert = windowMenuItem(*document->window(), "FileRevert");
                ASSERT_NE(revert, nullptr);
                revert->trigger();
                break;
            }
            case S::Undo: ASSERT_TRUE(undoLatestStep(document)); break;
            case S::Redo: ASSERT_TRUE(redoLatestStep(document)); break;
            case S::UndoDoesNothing: {
                ASSERT_TRUE(document->undoManager().canUndo());
                const auto shapesOfOpenDocuments = [&] {
                    QStringList shapes;
                    for (qsizetype index = 0; index < documents.size(); ++index)
                        if (isOpen[index])
                            shapes << shape(*documents[index]->documentModel()->realDataRoot());
                    return shapes;
                };
                const QStringList before = shapesOfOpenDocuments();
                const bool couldRedo = document->undoManager().canRedo();
                document->undoManager().undo();
                const QStringList after = shapesOfOpenDocuments();
                EXPECT_EQ(after, before);
                EXPECT_EQ(document->undoManager().canRedo(), couldRedo) << "the step did not leave the menu";
                break;
            }
            case S::NewGroup:
            case S::NewBarcode: {
                KWTDataEntryList selection;
                for (const QString& name : step.names)
                    selection.push_back(named(document, name));
                document->selectEntrys(selection);
                const KWTDataEntryPtr made = step.kind == S::NewGroup
                    ? document->createNewGroup()
                    : document->addNewBarcode(QString::fromLatin1(step.className));
                ASSERT_NE(made, nullptr);
                made->setName(step.newName);
                break;
            }
            case S::Duplicate: {
                const KWTDataEntryPtr original = named(document, step.names.front());
                document->selectEntrys({original});
                document->duplicateSelectedEntry();
                const KWTDataEntryPtr copy = original->parent()->subObjects().back();
                ASSERT_NE(copy, original);
                copy->setName(step.newName);
                for (const KWTDataEntryPtr& member : copy->subObjects())
                    member->setName(step.newName + QLatin1Char('-') + member->name());
                break;
            }
            case S::Sequence:
                SequenceBatch::insertSequenceBarcodes(document->undoManager(),
                                                      document->documentModel()->realDataRoot(),
                                                      {code128(QStringLiteral("s1"), QStringLiteral("1")),
                                                       code128(QStringLiteral("s2"), QStringLiteral("2"))},
                                                      MyDocumentTestAccess::openTrees(*document), step.newName);
                break;
            case S::AddOn: {
                auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(named(document, step.names.front()));
                ASSERT_NE(barcode, nullptr);
                barcode->setAddOnContent(step.newName);
                ASSERT_NE(barcode->addOn(), nullptr);
                break;
            }
            case S::Remove: removeAnsweringYes(document, step.names); break;
            case S::TouchFile: {
                QFile file(document->fileName());
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                const QByteArray content = file.readAll();
                file.close();
                ASSERT_TRUE(QFile::remove(document->fileName()));
                QFile anew(document->fileName());
                ASSERT_TRUE(anew.open(QIODevice::WriteOnly));
                anew.write(content);
                break;
            }
            case S::DeleteFile: ASSERT_TRUE(QFile::remove(document->fileName())); break;
            case S::OpenFile: {
                const QString fileName = folder.filePath(letter(step.document) + QStringLiteral(".stvl"));
                panels->filesToOpen = {fileName};
                controller.openDocument();
                panels->filesToOpen.clear();
                auto* opened = qobject_cast<MyDocument*>(controller.documentForFileName(fileName));
                ASSERT_NE(opened, nullptr);
                ASSERT_FALSE(documents.contains(opened));
                documents.append(opened);
                isOpen.append(true);
                fileOf.append(fileName);
                break;
            }
            }
            QList<MyDocument*> open;
            for (qsizetype index = 0; index < documents.size(); ++index)
                if (isOpen[index])
                    open.append(documents[index]);
            expectEveryEntryInOnePlace(open);
        }
        QStringList after;
        for (qsizetype index = 0; index < documents.size(); ++index) {
            if (isOpen[index]) {
                after << shape(*documents[index]->documentModel()->realDataRoot());
                continue;
            }
            const QString& fileName = fileOf[index];
            MyDocument reread;
            QString error;
            after << (reread.readFromFile(fileName, MyDocument::typeName, &error)
                          ? shape(*reread.documentModel()->realDataRoot())
                          : QStringLiteral("-"));
        }
        EXPECT_EQ(after, row.after);
        if (row.asked) {
            EXPECT_EQ(panels->asked, *row.asked);
        }
        EXPECT_EQ(panels->errors.size(), row.errors);
        for (qsizetype index = 0; index < documents.size(); ++index)
            if (isOpen[index])
                documents[index]->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TRVAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(defaults);
}

// Quit with every answer set after an entry was carried from A through B into C, with the documents
// listed in the order A, B, C and in the order A, C, B: the order makes no difference to the files,
// the entry is in at least one file, and with A saved and B and C not, in A's. The same for an
// entry carried on inside a group.
TEST_F(MyDocumentDragAndDropTest, QuitGivesBackWhatWasCarriedThroughDocumentsWhateverTheirOrder)
{
    auto* panels = new ScriptedPanels;
    controller.setPanels(std::unique_ptr<DocumentPanels>(panels));
    struct Carry
    {
        const char* name;
        std::array<const char*, 3> trees;   // A's, B's and C's
        const char* carried;
        // Dragged from A onto B's row, then from B onto C's row.
        std::array<const char*, 2> dragged;
        std::array<const char*, 2> onto;
        // Undo in B afterwards, which finds the entry gone on.
        bool isUndoneInB = false;
    };
    const Carry carries[] = {
        {"a barcode",
         {"GA[A000000,A000001,A000002]", "GB[B000000,B000001,B000002]", "GC[C000000,C000001,C000002]"},
         "A000000",
         {"A000000", "A000000"},
         {"GB", "GC"}},
        {"a barcode inside a group", {"GA[x,a]", "H[h]", "GC[c]"}, "x", {"x", "H"}, {"H", "GC"}},
        {"a barcode whose move into B was undone",
         {"GA[A000000,A000001,A000002]", "GB[B000000,B000001,B000002]", "GC[C000000,C000001,C000002]"},
         "A000000",
         {"A000000", "A000000"},
         {"GB", "GC"},
         true},
    };
    using Answer = DocumentPanels::SaveChangesAnswer;
    for (const Carry& carry : carries) {
        SCOPED_TRACE(carry.name);
        for (int answers = 0; answers < 8; ++answers) {
            // Bit 0 for A, 1 for B, 2 for C: set for Save.
            const auto answerFor = [answers](int letter) { return (answers >> letter & 1) ? Answer::Save : Answer::DontSave; };
            SCOPED_TRACE(QStringLiteral("A %1, B %2, C %3")
                             .arg(answers & 1 ? "Save" : "Don't Save", answers & 2 ? "Save" : "Don't Save",
                                  answers & 4 ? "Save" : "Don't Save")
                             .toStdString());
            std::optional<QStringList> filesOfFirstOrder;
            // C listed before A too: a close of C while A, thrown away too, is still listed.
            for (const std::array<int, 3>& order :
                 {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 1}, std::array<int, 3>{2, 1, 0}}) {
                SCOPED_TRACE(QStringLiteral("listed %1, %2, %3")
                                 .arg(QChar(u'A' + order[0]), QChar(u'A' + order[1]), QChar(u'A' + order[2]))
                                 .toStdString());
                QTemporaryDir folder;
                ASSERT_TRUE(folder.isValid());
                const auto fileOf = [&folder](int letter) { return folder.filePath(QChar(u'A' + letter) + QStringLiteral(".stvl")); };
                std::array<MyDocument*, 3> documents{};
                panels->answers.clear();
                for (const int letter : order) {
                    documents[letter] = newDocument(entriesFromShape(QString::fromLatin1(carry.trees[letter])));
                    QString error;
                    ASSERT_TRUE(documents[letter]->saveToFile(fileOf(letter), MyDocument::typeName, &error));
                    panels->answers.insert(documents[letter]->displayName(), answerFor(letter));
                }
                ASSERT_TRUE(dragRows(documents[0], {carry.dragged[0]}, documents[1], {DropPoint::Onto, carry.onto[0]}));
                ASSERT_TRUE(dragRows(documents[1], {carry.dragged[1]}, documents[2], {DropPoint::Onto, carry.onto[1]}));
                if (carry.isUndoneInB) {
                    ASSERT_TRUE(undoLatestStep(documents[1]));
                    ASSERT_FALSE(documents[1]->undoManager().canRedo());
                }
                ASSERT_TRUE(controller.closeAllDocumentsWithReview());
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ASSERT_TRUE(controller.documents().isEmpty());

                QStringList files;
                int filesHoldingTheEntry = 0;
                for (int letter = 0; letter < 3; ++letter) {
                    MyDocument reread;
                    QString error;
                    ASSERT_TRUE(reread.readFromFile(fileOf(letter), MyDocument::typeName, &error));
                    files << shape(*reread.documentModel()->realDataRoot());
                    if (named(&reread, QString::fromLatin1(carry.carried)))
                        ++filesHoldingTheEntry;
                }
                EXPECT_GE(filesHoldingTheEntry, 1) << files.join(QStringLiteral("; ")).toStdString();
                if (answers == 1) {
                    EXPECT_EQ(files.front(), QString::fromLatin1(carry.trees[0]));
                }
                if (filesOfFirstOrder) {
                    EXPECT_EQ(files, *filesOfFirstOrder);
                }
                filesOfFirstOrder = files;
            }
        }
    }
}

// Quit closes the documents it throws away before it saves any other. A save may ask something (here
// whether to overwrite a file another program changed), and its question waits in an event loop of
// its own, where the user can still drag into the other windows: one into a document whose changes
// are gone would take the entry with it.
TEST_F(MyDocumentDragAndDropTest, QuitClosesWhatItThrowsAwayBeforeASaveCanAskAnything)
{
    class DraggingPanels : public ScriptedPanels
    {
    public:
        std::function<void()> whileAsked;
        ChangedFileAnswer askToSaveOverChangedFile(QWidget*, const QString& displayName) override
        {
            asked << QStringLiteral("changed ") + displayName;
            whileAsked();
            return ChangedFileAnswer::SaveAnyway;
        }
    };
    auto* panels = new DraggingPanels;
    controller.setPanels(std::unique_ptr<DocumentPanels>(panels));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Listed U, A, B. U gets u0 back from B, which Quit throws away; U's file changed meanwhile, so
    // its save asks, after A was saved.
    MyDocument* u = newDocument(entriesFromShape(u"GU[u0]"));
    MyDocument* a = newDocument(entriesFromShape(u"GA[x,a1]"));
    const QPointer<MyDocument> b = newDocument(entriesFromShape(u"GB[b0]"));
    const QString uFile = folder.filePath(QStringLiteral("U.stvl"));
    const QString aFile = folder.filePath(QStringLiteral("A.stvl"));
    QString error;
    for (const auto& [document, fileName] :
         {std::pair{u, uFile}, {a, aFile}, {b.data(), folder.filePath(QStringLiteral("B.stvl"))}})
        ASSERT_TRUE(document->saveToFile(fileName, MyDocument::typeName, &error)) << error.toStdString();
    ASSERT_TRUE(dragRows(u, {QStringLiteral("u0")}, b, {DropPoint::Onto, "GB"}));
    ASSERT_TRUE(u->saveToFile(uFile, MyDocument::typeName, &error));
    ASSERT_TRUE(dragRows(a, {QStringLiteral("a1")}, a, {DropPoint::Between, nullptr, 1}));
    {
        QFile file(uFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        file.close();
        ASSERT_TRUE(QFile::remove(uFile));
        QFile anew(uFile);
        ASSERT_TRUE(anew.open(QIODevice::WriteOnly));
        anew.write(content);
    }
    panels->answers.insert(QStringLiteral("A"), DocumentPanels::SaveChangesAnswer::Save);
    panels->answers.insert(QStringLiteral("B"), DocumentPanels::SaveChangesAnswer::DontSave);
    bool wasBOpen = true;
    panels->whileAsked = [&] {
        wasBOpen = b && controller.documents().contains(b.data());
        if (wasBOpen)
            dragRows(a, {QStringLiteral("x")}, b, {DropPoint::Onto, "GB"});
    };
    ASSERT_TRUE(controller.closeAllDocumentsWithReview());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(panels->asked, QStringList({"save A", "save B", "changed U"}));
    EXPECT_FALSE(wasBOpen);
    MyDocument reread;
    ASSERT_TRUE(reread.readFromFile(aFile, MyDocument::typeName, &error)) << error.toStdString();
    EXPECT_EQ(shape(*reread.documentModel()->realDataRoot()), QStringLiteral("GA[x],a1"));
    ASSERT_TRUE(reread.readFromFile(uFile, MyDocument::typeName, &error)) << error.toStdString();
    EXPECT_EQ(shape(*reread.documentModel()->realDataRoot()), QStringLiteral("GU[u0]"));
}

// A move holds the group its entry came from weakly: once the source document is closed and gone,
// nothing keeps its tree, and the move's undo leaves the entry where it is.
TEST_F(MyDocumentDragAndDropTest, AMoveKeepsNoClosedSourceTreeAlive)
{
    controller.setPanels(std::make_unique<DiscardingPanels>());
    MyDocument* source = newDocument(entriesFromShape(u"GA[A000000,A000001]"));
    MyDocument* target = newDocument(entriesFromShape(u"GB[B000000]"));
    const std::weak_ptr<KWTDataEntry> sourceGroup = named(source, QStringLiteral("GA"));
    {
        const std::unique_ptr<QDrag> drag = dragOf(source, {QStringLiteral("A000000")});
        ASSERT_TRUE(drop(drag->mimeData(), target, {DropPoint::Onto, "GB"}));
    }
    ASSERT_TRUE(source->window()->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(sourceGroup.expired());
    ASSERT_TRUE(target->undoManager().canUndo());
    target->undoManager().undo();
    EXPECT_EQ(shape(*target->documentModel()->realDataRoot()), QStringLiteral("GB[A000000,B000000]"));
    EXPECT_FALSE(target->undoManager().canUndo());
    EXPECT_FALSE(target->undoManager().canRedo());
    target->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
