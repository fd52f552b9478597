#include "Documents/MyDocument.h"

#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Batch/SequenceBatch.h"
#include "Bundle/Bundle.h"
#include "EntryFixtures.h"
#include "Outline/TRVOutlineModel.h"
#include "Outline/TRVOutlineView.h"
#include "ShownAlert.h"
#include "UserDefaults/UserDefaults.h"

#include <QCoreApplication>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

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
         {"", "e[N[x]],b"}},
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
            case S::Drag: {
                const std::unique_ptr<QDrag> drag = dragOf(document, step.names);
                ASSERT_NE(drag, nullptr);
                MyDocument* target = documents[step.target];
                if (step.where.name)
                    revealRows(target, named(target, QString::fromLatin1(step.where.name)));
                ASSERT_TRUE(drop(drag->mimeData(), target, step.where));
                break;
            }
            case S::Undo:
                ASSERT_TRUE(document->undoManager().canUndo());
                document->undoManager().undo();
                break;
            case S::Redo:
                ASSERT_TRUE(document->undoManager().canRedo());
                document->undoManager().redo();
                break;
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

// Empty when the entries changed from before to after as the change allows.
QString problemWithChange(const EntriesOfDocuments& before, const EntriesOfDocuments& after, EntriesChange change)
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
        if (const KWTDataEntry* gained = firstMissing(after, before))
            return gained->name() + QStringLiteral(" came into an open document");
    const KWTDataEntry* left = change == EntriesChange::Fewer ? partlyMoved(before, after)
        : change == EntriesChange::More                       ? partlyMoved(after, before)
                                                              : nullptr;
    if (left)
        return left->name() + QStringLiteral(" stayed while the entry holding it went or came");
    return {};
}

} // namespace

// Short random histories over two to four documents, taken through the windows' own commands:
// drags of one or more rows within and between documents, groups into groups and back, new
// barcodes, groups, duplicates and sequences, removals, undo and redo in any document, saving,
// closing and Revert to Saved. After every step each entry is in one place with a true parent
// link, and the entries that the open documents hold together change only as the step says: a
// move, its undo and its redo never change them.
TEST_F(MyDocumentDragAndDropTest, RandomHistoriesOfMovesBetweenDocumentsKeepEveryEntryInOnePlace)
{
    controller.setPanels(std::make_unique<DiscardingPanels>());
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    TRVAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(
        defaults, false, MyDocument::removeSelectedItemsAlertIdentifier);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    constexpr unsigned historyCount = 30;
    constexpr int stepsPerHistory = 40;
    for (unsigned seed = 1; seed <= historyCount; ++seed) {
        std::mt19937 random(seed);
        const auto below = [&random](qsizetype count) {
            return qsizetype(std::uniform_int_distribution<qsizetype>(0, count - 1)(random));
        };
        QStringList steps;
        QList<MyDocument*> open;
        QHash<const MyDocument*, QString> label;
        QHash<const MyDocument*, QString> savedFile; // of the open documents
        QStringList savedFiles; // of the closed ones
        int madeDocuments = 0;
        int madeEntries = 0;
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
            label.insert(document, name);
            open.append(document);
            steps << QStringLiteral("open %1: %2").arg(name, shape(*document->documentModel()->realDataRoot()));
        };
        for (qsizetype count = 2 + below(3); open.size() < count;)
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

        QString problem;
        for (int stepNumber = 0; stepNumber < stepsPerHistory && problem.isEmpty(); ++stepNumber) {
            MyDocument* document = open[below(open.size())];
            const QString name = label[document];
            const qsizetype choice = below(100);
            // The documents whose entries, counted together, change only as the step says: all
            // but the one that closes or reverts.
            QList<MyDocument*> counted = open;
            if (choice >= 92)
                counted.removeOne(document);
            const EntriesOfDocuments before = entriesOfDocuments(counted);
            EntriesChange change = EntriesChange::None;
            if (choice < 35) {
                const KWTDataEntryList dragged = pickEntries(document);
                MyDocument* target = below(3) == 0 ? document : open[below(open.size())];
                if (dragged.empty())
                    continue;
                document->selectEntrys(dragged);
                const std::unique_ptr<QDrag> drag = document->barcodeOutlineView()->dragOfSelectedItems();
                const KWTDataEntryList groups =
                    target->documentModel()->realDataRoot()->filteredFlatObjectTreeWithPredicate<KWTDataGroupEntry>(
                        [](const KWTDataEntry&) { return true; });
                const qsizetype pickedGroup = below(qsizetype(groups.size()) + 1);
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
                if (drag && target->outlineViewValidateDrop(drag->mimeData(), item, childIndex) == Qt::MoveAction)
                    target->outlineViewAcceptDrop(drag->mimeData(), item, childIndex);
                else
                    steps.back() += QStringLiteral(" (refused)");
            } else if (choice < 43) {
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
                        document->openTrees(), below(2) ? QStringLiteral("Sequence %1").arg(++madeEntries) : QString());
                }
            } else if (choice < 49) {
                const KWTDataEntryList picked = pickEntries(document);
                if (picked.empty())
                    continue;
                steps << QStringLiteral("remove %1 in %2").arg(namesOf(picked), name);
                document->selectEntrys(picked);
                document->removeSelectedEntry();
                change = EntriesChange::Fewer;
            } else if (choice < 87) {
                const bool undoes = choice < 73;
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
                undoes ? undoManager.undo() : undoManager.redo();
            } else if (choice < 92) {
                if (!savedFile.contains(document))
                    savedFile.insert(document, folder.filePath(QStringLiteral("%1.stvl").arg(name)));
                steps << QStringLiteral("save %1").arg(name);
                QString error;
                if (!document->saveToFile(savedFile[document], MyDocument::typeName, &error))
                    problem = QStringLiteral("not saved: ") + error;
            } else if (choice < 97) {
                steps << QStringLiteral("close %1").arg(name);
                if (!document->window()->close()) {
                    problem = QStringLiteral("the window did not close");
                    break;
                }
                open.removeOne(document);
                if (savedFile.contains(document))
                    savedFiles << savedFile.take(document);
                if (open.size() < 2 || below(2) == 0)
                    openNewDocument();
            } else {
                if (!savedFile.contains(document))
                    continue;
                steps << QStringLiteral("revert %1").arg(name);
                QString error;
                if (!document->revertDocumentToSaved(&error)) // what File > Revert does once the user agrees
                    problem = QStringLiteral("not reverted: ") + error;
            }
            if (!problem.isEmpty())
                break;
            QCoreApplication::sendPostedEvents();
            steps.back() += QStringLiteral(" -> ");
            for (MyDocument* shown : open)
                steps.back() +=
                    QStringLiteral("%1: %2; ").arg(label[shown], shape(*shown->documentModel()->realDataRoot()));
            problem = entriesOfDocuments(open).problem;
            if (problem.isEmpty())
                problem = problemWithChange(before, entriesOfDocuments(counted), change);
        }
        if (problem.isEmpty())
            problem = problemSavingAndReadingBack(open, folder.filePath(QStringLiteral("check.stvl")));
        EXPECT_EQ(problem, QString()) << "seed " << seed << ", steps:\n" << steps.join(QLatin1Char('\n')).toStdString();
        for (MyDocument* document : open)
            document->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString& fileName : savedFiles + savedFile.values())
            QFile::remove(fileName);
        if (!problem.isEmpty())
            break;
    }
    TRVAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(defaults);
}
