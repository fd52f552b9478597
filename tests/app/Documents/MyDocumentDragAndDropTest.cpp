#include "Documents/MyDocument.h"

#include "Barcodes/Symbologies/EAN13.h"
#include "Bundle/Bundle.h"
#include "EntryFixtures.h"
#include "Outline/TRVOutlineModel.h"
#include "Outline/TRVOutlineView.h"
#include "ShownAlert.h"

#include <QCoreApplication>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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

    static QString moveName() { return Bundle::mainBundle().localizedString(QStringLiteral("MoveEntryUndoName"), QStringLiteral("DocumentStrings")); }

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

TEST_F(MyDocumentDragAndDropTest, AMoveFromAnotherDocumentIsUndoneInTheTargetEvenAfterTheSourceHasClosed)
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

    // Again, and then the source closes: its tree is gone, so undoing the move only takes the
    // row out of the target.
    target->undoManager().redo();
    EXPECT_EQ(shape(*targetRoot), "b1,a1");
    source->close();
    target->undoManager().undo();
    EXPECT_EQ(shape(*sourceRoot), "a2");
    EXPECT_EQ(shape(*targetRoot), "b1");
    target->undoManager().redo();
    EXPECT_EQ(shape(*targetRoot), "b1,a1");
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
    undoManager.undo();
    EXPECT_EQ(shape(*targetRoot), "a1,a2," + newBarcode);
    undoManager.undo();
    EXPECT_EQ(shape(*targetRoot), "a1,a2");
    EXPECT_FALSE(undoManager.canUndo());
    undoManager.redo();
    EXPECT_EQ(shape(*targetRoot), "a1,a2," + newBarcode);
    undoManager.redo();
    EXPECT_EQ(shape(*targetRoot), "b2,a1,a2," + newBarcode);
    EXPECT_FALSE(undoManager.canRedo());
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
