#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "UndoManager/UndoManager.h"

#include "RecordingDelegate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

using namespace KWTDataEntryUndoables;

namespace {

KWTDataEntryPtr named(const char* name)
{
    auto entry = KWTDataEntry::create<KWTDataEntry>();
    entry->setName(QString::fromLatin1(name));
    return entry;
}

// The roots of the documents that are open, as the application knows them.
std::vector<const KWTDataEntry*> openRoots;

const OpenTrees openDocuments = [](const KWTDataEntry& root) {
    return std::find(openRoots.begin(), openRoots.end(), &root) != openRoots.end() ? TreeAccess::Open
                                                                                   : TreeAccess::Closed;
};

// A document: a root with four children and a delegate, and its undo manager; open while it lives.
struct Document {
    UndoManager undoManager;
    RecordingDelegate delegate;
    KWTDataEntryPtr root = named("R");

    Document()
    {
        root->addObjects({named("A"), named("B"), named("C"), named("D")});
        root->setDelegate(&delegate);
        openRoots.push_back(root.get());
    }
    ~Document() { std::erase(openRoots, root.get()); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    QString children() const { return RecordingDelegate::names(root->subObjects()); }
};

} // namespace

TEST(KWTDataEntryUndoables, AddUndoRedoBringsBackTheSameEntryUnderTheSameName)
{
    Document document;
    const KWTDataEntryPtr entry = named("New");
    dataEntryAddEntry(document.undoManager, document.root, entry, openDocuments);
    document.undoManager.setActionName("New Barcode");
    EXPECT_EQ(document.children(), "A,B,C,D,New");

    document.undoManager.undo();
    EXPECT_EQ(document.children(), "A,B,C,D");
    EXPECT_EQ(document.undoManager.redoActionName(), "New Barcode");
    document.undoManager.redo();
    EXPECT_EQ(document.children(), "A,B,C,D,New");
    EXPECT_EQ(document.root->objectAtIndex(4), entry);
    EXPECT_EQ(document.undoManager.undoActionName(), "New Barcode");
}

TEST(KWTDataEntryUndoables, RemovedEntryReturnsAtItsIndex)
{
    Document document;
    const KWTDataEntryPtr third = document.root->objectAtIndex(2);
    dataEntryRemoveEntry(document.undoManager, document.root, third, openDocuments);
    EXPECT_EQ(document.children(), "A,B,D");
    document.undoManager.undo();
    EXPECT_EQ(document.children(), "A,B,C,D");
    EXPECT_EQ(document.root->indexOfObject(third.get()), 2);
}

TEST(KWTDataEntryUndoables, MultiEntryInsertUndoesByRangeAndRedoesTheSameObjects)
{
    Document document;
    const KWTDataEntryList run = {named("X"), named("Y"), named("Z")};
    dataEntryInsertEntrysAtIndex(document.undoManager, document.root, run, 1, openDocuments);
    document.undoManager.setActionName("Paste");
    EXPECT_EQ(document.children(), "A,X,Y,Z,B,C,D");

    document.delegate.clear();
    document.undoManager.undo();
    EXPECT_EQ(document.children(), "A,B,C,D");
    EXPECT_EQ(document.delegate.messages, QStringList({"remove range 1+3 (X,Y,Z) from R"}));

    document.delegate.clear();
    document.undoManager.redo();
    EXPECT_EQ(document.delegate.messages, QStringList({"insert X,Y,Z at 1 in R"}));
    EXPECT_EQ(document.root->objectsInRange({1, 3}), run);
    EXPECT_EQ(document.undoManager.undoActionName(), "Paste");
}

TEST(KWTDataEntryUndoables, GroupedRemovalUndoesInOneStepInOriginalOrder)
{
    Document document;
    const KWTDataEntryList selection = {document.root->objectAtIndex(1), document.root->objectAtIndex(2)};
    document.undoManager.beginUndoGrouping();
    for (const KWTDataEntryPtr& entry : selection)
        dataEntryRemoveEntry(document.undoManager, document.root, entry, openDocuments);
    document.undoManager.setActionName("Remove Entries");
    document.undoManager.endUndoGrouping();
    EXPECT_EQ(document.children(), "A,D");

    document.undoManager.undo();
    EXPECT_EQ(document.children(), "A,B,C,D");
    EXPECT_FALSE(document.undoManager.canUndo());
    document.undoManager.redo();
    EXPECT_EQ(document.children(), "A,D");
    document.undoManager.undo();
    EXPECT_EQ(document.children(), "A,B,C,D");
    EXPECT_EQ(document.root->objectAtIndex(1), selection[0]);
}

TEST(KWTDataEntryUndoables, AddEntrysAppendsAfterTheCurrentChildren)
{
    Document document;
    dataEntryAddEntrys(document.undoManager, document.root, {named("E"), named("F")}, openDocuments);
    EXPECT_EQ(document.delegate.messages, QStringList({"insert E,F at 4 in R"}));
    document.undoManager.undo();
    EXPECT_EQ(document.children(), "A,B,C,D");
}

TEST(KWTDataEntryUndoables, RemovingANonChildRegistersNoStep)
{
    Document document;
    dataEntryRemoveEntry(document.undoManager, document.root, named("Stranger"), openDocuments);
    EXPECT_FALSE(document.undoManager.canUndo());
    EXPECT_EQ(document.children(), "A,B,C,D");
}

// Two histories reach into one tree, as a move between documents makes them: the first document's
// step is undone after the second document's history has moved its entries on.
TEST(KWTDataEntryUndoables, AnUndoLeavesEntriesThatMovedOnWhereTheyAre)
{
    using Entries = std::array<KWTDataEntryPtr, 2>;   // X and Y, new for each row
    struct Row {
        const char* name;
        // Runs the first document's step, then the second document's moves.
        std::function<void(Document& first, Document& second, const Entries& xy)> steps;
        QString firstAfterUndo;
        QString secondAfterUndo;
        QStringList messages;   // what the first document hears of the undo
    };
    const auto moveToSecond = [](Document& second, const KWTDataEntryPtr& entry) {
        dataEntryRemoveEntry(second.undoManager, entry->parent(), entry, openDocuments);
        dataEntryAddEntry(second.undoManager, second.root, entry, openDocuments);
    };
    const Row rows[] = {
        {"an insertion whose entry moved on",
         [&](Document& first, Document& second, const Entries& xy) {
             dataEntryInsertEntrysAtIndex(first.undoManager, first.root, {xy[0]}, 0, openDocuments);
             moveToSecond(second, xy[0]);
         },
         "A,B,C,D", "A,B,C,D,X", {}},
        {"an insertion of a run whose second entry moved on",
         [&](Document& first, Document& second, const Entries& xy) {
             dataEntryInsertEntrysAtIndex(first.undoManager, first.root, {xy[0], xy[1]}, 1, openDocuments);
             moveToSecond(second, xy[1]);
         },
         "A,B,C,D", "A,B,C,D,Y", {"remove X from R"}},
        {"a removal whose entry is held elsewhere",
         [&](Document& first, Document& second, const Entries&) {
             const KWTDataEntryPtr b = first.root->objectAtIndex(1);
             dataEntryRemoveEntry(first.undoManager, first.root, b, openDocuments);
             dataEntryAddEntry(second.undoManager, second.root, b, openDocuments);
         },
         "A,C,D", "A,B,C,D,B", {}},
        {"a removal from a node that has fewer children now",
         [&](Document& first, Document& second, const Entries&) {
             dataEntryRemoveEntry(first.undoManager, first.root, first.root->objectAtIndex(3), openDocuments);
             moveToSecond(second, first.root->objectAtIndex(0));
             moveToSecond(second, first.root->objectAtIndex(0));
         },
         "C,D", "A,B,C,D,A,B", {"add D to R"}},
        // X was removed from A; since then X went into the second document, A moved into X there,
        // and X was removed: X going back into A would make a cycle.
        {"a removal from a node that has moved into the entry",
         [&](Document& first, Document& second, const Entries& xy) {
             const KWTDataEntryPtr a = first.root->objectAtIndex(0);
             a->addObject(xy[0]);
             dataEntryRemoveEntry(first.undoManager, a, xy[0], openDocuments);
             dataEntryAddEntry(second.undoManager, second.root, xy[0], openDocuments);
             dataEntryRemoveEntry(second.undoManager, first.root, a, openDocuments);
             dataEntryAddEntry(second.undoManager, xy[0], a, openDocuments);
             dataEntryRemoveEntry(second.undoManager, second.root, xy[0], openDocuments);
         },
         "B,C,D", "A,B,C,D", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Document first;
        Document second;
        const Entries xy = {named("X"), named("Y")};
        row.steps(first, second, xy);
        first.delegate.clear();
        first.undoManager.undo();
        EXPECT_EQ(first.children(), row.firstAfterUndo);
        EXPECT_EQ(second.children(), row.secondAfterUndo);
        EXPECT_EQ(first.delegate.messages, row.messages);
    }
}
