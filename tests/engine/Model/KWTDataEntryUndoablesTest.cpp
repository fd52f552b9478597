#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "UndoManager/UndoManager.h"

#include "RecordingDelegate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace KWTDataEntryUndoables;

namespace {

KWTDataEntryPtr named(const char* name)
{
    auto entry = KWTDataEntry::create<KWTDataEntry>();
    entry->setName(QString::fromLatin1(name));
    return entry;
}

// A document: a root with four children and a delegate, and its undo manager.
struct Document {
    UndoManager undoManager;
    RecordingDelegate delegate;
    KWTDataEntryPtr root = named("R");

    Document()
    {
        root->addObjects({named("A"), named("B"), named("C"), named("D")});
        root->setDelegate(&delegate);
    }
    QString children() const { return RecordingDelegate::names(root->subObjects()); }
};

} // namespace

TEST(KWTDataEntryUndoables, AddUndoRedoBringsBackTheSameEntryUnderTheSameName)
{
    Document document;
    const KWTDataEntryPtr entry = named("New");
    dataEntryAddEntry(document.undoManager, document.root, entry);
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
    dataEntryRemoveEntry(document.undoManager, document.root, third);
    EXPECT_EQ(document.children(), "A,B,D");
    document.undoManager.undo();
    EXPECT_EQ(document.children(), "A,B,C,D");
    EXPECT_EQ(document.root->indexOfObject(third.get()), 2);
}

TEST(KWTDataEntryUndoables, MultiEntryInsertUndoesByRangeAndRedoesTheSameObjects)
{
    Document document;
    const KWTDataEntryList run = {named("X"), named("Y"), named("Z")};
    dataEntryInsertEntrysAtIndex(document.undoManager, document.root, run, 1);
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
        dataEntryRemoveEntry(document.undoManager, document.root, entry);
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
    dataEntryAddEntrys(document.undoManager, document.root, {named("E"), named("F")});
    EXPECT_EQ(document.delegate.messages, QStringList({"insert E,F at 4 in R"}));
    document.undoManager.undo();
    EXPECT_EQ(document.children(), "A,B,C,D");
}

TEST(KWTDataEntryUndoables, RemovingANonChildRegistersNoStep)
{
    Document document;
    dataEntryRemoveEntry(document.undoManager, document.root, named("Stranger"));
    EXPECT_FALSE(document.undoManager.canUndo());
    EXPECT_EQ(document.children(), "A,B,C,D");
}
