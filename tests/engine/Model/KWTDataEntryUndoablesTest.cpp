#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "NotificationCenter/NotificationCenter.h"
#include "UndoManager/UndoManager.h"

#include "RecordingDelegate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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

// A file as a test names it: its path, and its identity as the test's own count of its writes.
FileStamp fileStamp(const QString& path, qint64 writes = 0)
{
    FileStamp stamp{path, {}};
    stamp.identity.size = writes;
    return stamp;
}

// The entries an outline such as "A[x,y],B" names, read from the position on: names of letters and
// digits, a group's members in brackets after its name.
KWTDataEntryList entriesOfOutline(const QString& outline, qsizetype& position)
{
    KWTDataEntryList entries;
    while (position < outline.size() && outline.at(position) != u']') {
        const qsizetype nameStart = position;
        while (position < outline.size() && outline.at(position).isLetterOrNumber())
            ++position;
        const KWTDataEntryPtr entry = named(outline.mid(nameStart, position - nameStart).toLatin1().constData());
        if (position < outline.size() && outline.at(position) == u'[') {
            ++position;
            entry->addObjects(entriesOfOutline(outline, position));
            ++position;   // the closing bracket
        }
        entries.push_back(entry);
        if (position < outline.size() && outline.at(position) == u',')
            ++position;
    }
    return entries;
}

// The same notation for what the node holds now.
QString outlineOf(const KWTDataEntry& node)
{
    QStringList parts;
    for (const KWTDataEntryPtr& child : node.subObjects())
        parts.append(child->objectCount() == 0 ? child->name()
                                               : child->name() + u'[' + outlineOf(*child) + u']');
    return parts.join(u',');
}

// A document: a root holding the entries of an outline, a delegate, and its undo manager; open while
// it lives.
struct Document {
    UndoManager undoManager;
    RecordingDelegate delegate;
    KWTDataEntryPtr root = named("R");

    explicit Document(const QString& outline = QStringLiteral("A,B,C,D"))
    {
        qsizetype position = 0;
        root->addObjects(entriesOfOutline(outline, position));
        root->setDelegate(&delegate);
        openRoots.push_back(root.get());
    }
    ~Document() { std::erase(openRoots, root.get()); }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    QString children() const { return RecordingDelegate::names(root->subObjects()); }
    QString outline() const { return outlineOf(*root); }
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

namespace {

// While set, the document with this root throws its changes away: the other open documents' trees
// take back only what a move brought from them.
const KWTDataEntry* discardingRoot = nullptr;

const OpenTrees openWhileDiscarding = [](const KWTDataEntry& root) {
    const TreeAccess access = openDocuments(root);
    return access == TreeAccess::Open && discardingRoot && &root != discardingRoot ? TreeAccess::ReturnsOnly : access;
};

KWTDataEntryPtr entryNamed(const KWTDataEntry& node, const QString& name)
{
    for (const KWTDataEntryPtr& child : node.subObjects()) {
        if (child->name() == name)
            return child;
        if (KWTDataEntryPtr found = entryNamed(*child, name))
            return found;
    }
    return nullptr;
}

// The one entry an outline such as "G[g]" names.
KWTDataEntryPtr entryOfOutline(const char* outline)
{
    qsizetype position = 0;
    return entriesOfOutline(QString::fromLatin1(outline), position).front();
}

// Two documents whose histories reach into each other's trees; the second's history records the
// step each row is about. Either fixture may go, as a closed document's does.
struct TwoDocuments {
    std::optional<Document> first;
    std::optional<Document> second;

    TwoDocuments(const char* firstOutline, const char* secondOutline)
    {
        first.emplace(QString::fromLatin1(firstOutline));
        second.emplace(QString::fromLatin1(secondOutline));
    }
    // The entry of that name in either tree; every name in a row is unique.
    KWTDataEntryPtr entry(const char* name) const
    {
        for (const std::optional<Document>* document : {&first, &second})
            if (*document)
                if (KWTDataEntryPtr found = entryNamed(*(*document)->root, QString::fromLatin1(name)))
                    return found;
        ADD_FAILURE() << "no entry " << name;
        return nullptr;
    }
    void move(Document& history, const KWTDataEntryPtr& node, std::initializer_list<const char*> names,
              qsizetype index) const
    {
        KWTDataEntryList entries;
        for (const char* name : names)
            entries.push_back(entry(name));
        dataEntryMoveEntrysToIndex(history.undoManager, node, entries, index, openWhileDiscarding);
    }
    static QString outline(const std::optional<Document>& document)
    {
        return document ? document->outline() : QStringLiteral("closed");
    }
};

struct HistoryRow {
    const char* name;
    const char* first;   // the outlines the documents start with
    const char* second;
    std::function<void(TwoDocuments&)> steps;
    const char* firstAfter;   // "closed" where the fixture went
    const char* secondAfter;
    bool canUndo;   // the second document's history afterwards: a step that did nothing is gone
    bool canRedo;
};

void runHistoryRows(std::span<const HistoryRow> rows)
{
    for (const HistoryRow& row : rows) {
        SCOPED_TRACE(row.name);
        TwoDocuments documents(row.first, row.second);
        row.steps(documents);
        discardingRoot = nullptr;
        EXPECT_EQ(TwoDocuments::outline(documents.first), QString::fromLatin1(row.firstAfter));
        EXPECT_EQ(TwoDocuments::outline(documents.second), QString::fromLatin1(row.secondAfter));
        EXPECT_EQ(documents.second->undoManager.canUndo(), row.canUndo);
        EXPECT_EQ(documents.second->undoManager.canRedo(), row.canRedo);
    }
}

} // namespace

TEST(KWTDataEntryUndoables, AMoveGoesBackAndAgainWholeForEachEntryThatMay)
{
    const HistoryRow rows[] = {
        {"within one tree, undone", "", "A[x,y],B,C",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("A"), {"y", "C"}, 0);
             d.second->undoManager.undo();
         },
         "", "A[x,y],B,C", false, true},
        {"within one tree, redone", "", "A[x,y],B,C",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("A"), {"y", "C"}, 0);
             d.second->undoManager.undo();
             d.second->undoManager.redo();
         },
         "", "A[y,C,x],B", true, false},
        // The drop's index counts the entries taken out before it; the run is the order given.
        {"within one node in reverse order, undone", "", "A,B,C,D",
         [](TwoDocuments& d) {
             d.move(*d.second, d.second->root, {"D", "A"}, 2);
             d.second->undoManager.undo();
         },
         "", "A,B,C,D", false, true},
        {"within one node in reverse order, redone", "", "A,B,C,D",
         [](TwoDocuments& d) {
             d.move(*d.second, d.second->root, {"D", "A"}, 2);
             d.second->undoManager.undo();
             d.second->undoManager.redo();
         },
         "", "B,D,A,C", true, false},
        // Out of the groups' order, from two groups, one entry named twice: each index counts what
        // left its group before it, and the run keeps the order given.
        {"from two groups out of their order, undone", "", "A[a,b,c,d],B[e,f],T[t]",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("T"), {"c", "f", "a", "c", "e", "d"}, 1);
             d.second->undoManager.undo();
         },
         "", "A[a,b,c,d],B[e,f],T[t]", false, true},
        {"from two groups out of their order, redone", "", "A[a,b,c,d],B[e,f],T[t]",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("T"), {"c", "f", "a", "c", "e", "d"}, 1);
             d.second->undoManager.undo();
             d.second->undoManager.redo();
         },
         "", "A[b],B,T[t,c,f,a,e,d]", true, false},
        {"between two trees, undone", "A[x],B", "P,Q[z]",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("Q"), {"x", "B"}, 1);
             d.second->undoManager.undo();
         },
         "A[x],B", "P,Q[z]", false, true},
        {"between two trees, redone", "A[x],B", "P,Q[z]",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("Q"), {"x", "B"}, 1);
             d.second->undoManager.undo();
             d.second->undoManager.redo();
         },
         "A", "P,Q[z,x,B]", true, false},
        {"undone after the old nodes' document closed", "A[x],B", "P,Q",
         [](TwoDocuments& d) {
             d.move(*d.second, d.second->root, {"x", "B"}, 2);
             d.first.reset();
             d.second->undoManager.undo();
         },
         "closed", "P,Q,x,B", false, false},
        {"undone after the old nodes' tree stopped being open", "A[x],B", "P,Q",
         [](TwoDocuments& d) {
             d.move(*d.second, d.second->root, {"x", "B"}, 2);
             std::erase(openRoots, d.first->root.get());
             d.second->undoManager.undo();
         },
         "A", "P,Q,x,B", false, false},
        {"undone with one old node's tree closed: the other entry goes back alone", "A[x]", "P,Q",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("Q"), {"x", "P"}, 0);
             std::erase(openRoots, d.first->root.get());
             d.second->undoManager.undo();
         },
         "A", "P,Q[x]", false, true},
        {"redone after the drop's node moved inside the entry", "A[x],B", "P,Q",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("Q"), {"A"}, 0);
             d.second->undoManager.undo();
             d.move(*d.first, d.entry("A"), {"Q"}, 1);
             d.second->undoManager.redo();
         },
         "A[x,Q],B", "P", false, false},
        // Deciding each entry while the others go would find O2 gone into N with E1 and leave E2 in it.
        {"redone after one entry's old node moved into another entry", "E1[e],O2[E2]", "N[n]",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("N"), {"E1", "E2"}, 0);
             d.second->undoManager.undo();
             d.move(*d.first, d.entry("E1"), {"O2"}, 0);
             d.second->undoManager.redo();
         },
         "", "N[E1[O2,e],E2,n]", true, false},
        // While the second document throws its changes away, each entry goes back into the node it
        // came from, y too, whose old node went into the first document after the move.
        {"undone while discarding: an entry follows its old node into another tree", "A[x]", "P,Q[y]",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("P"), {"x", "y"}, 0);
             d.move(*d.first, d.first->root, {"Q"}, 1);
             discardingRoot = d.second->root.get();
             d.second->undoManager.undo();
         },
         "A[x],Q[y]", "P", false, true},
    };
    runHistoryRows(rows);
}

TEST(KWTDataEntryUndoables, AnOppositeActsOnlyOnTheStepsOwnEntriesInOpenTrees)
{
    const HistoryRow rows[] = {
        {"undoing an insertion of a group that has since received an entry", "A", "P",
         [](TwoDocuments& d) {
             dataEntryAddEntry(d.second->undoManager, d.second->root, named("G"), openDocuments);
             d.move(*d.first, d.entry("G"), {"A"}, 0);
             d.second->undoManager.undo();
         },
         "", "P,G[A]", false, false},
        {"undoing an insertion of a group whose member has since received an entry", "A", "P",
         [](TwoDocuments& d) {
             dataEntryAddEntry(d.second->undoManager, d.second->root, entryOfOutline("G[h]"), openDocuments);
             d.move(*d.first, d.entry("h"), {"A"}, 0);
             d.second->undoManager.undo();
         },
         "", "P,G[h[A]]", false, false},
        {"undoing an insertion of a group that an entry has since left", "A", "P",
         [](TwoDocuments& d) {
             dataEntryInsertEntryAtIndex(d.second->undoManager, d.second->root, entryOfOutline("G[g]"), 0,
                                         openDocuments);
             d.move(*d.first, d.first->root, {"g"}, 1);
             d.second->undoManager.undo();
         },
         "A,g", "P", false, true},
        {"undoing an insertion of a barcode that has since been given an add-on", "", "P",
         [](TwoDocuments& d) {
             const auto barcode = KWTDataEntry::create<EAN13>();
             barcode->setName(QStringLiteral("E"));
             dataEntryAddEntry(d.second->undoManager, d.second->root, barcode, openDocuments);
             barcode->setAddOnContent(QStringLiteral("12"));
             EXPECT_TRUE(barcode->hadAddOn());
             d.second->undoManager.undo();
         },
         "", "P", false, true},
        {"redoing a removal of an entry that has since received an entry", "A", "P[x]",
         [](TwoDocuments& d) {
             dataEntryRemoveEntry(d.second->undoManager, d.entry("P"), d.entry("x"), openDocuments);
             d.second->undoManager.undo();
             d.move(*d.first, d.entry("x"), {"A"}, 0);
             d.second->undoManager.redo();
         },
         "", "P[x[A]]", false, false},
        {"undoing a removal from a node in an open tree", "A[x],B", "P",
         [](TwoDocuments& d) {
             dataEntryRemoveEntry(d.second->undoManager, d.entry("A"), d.entry("x"), openDocuments);
             d.second->undoManager.undo();
         },
         "A[x],B", "P", false, true},
        {"undoing a removal from a node whose tree has closed", "A[x],B", "P",
         [](TwoDocuments& d) {
             dataEntryRemoveEntry(d.second->undoManager, d.entry("A"), d.entry("x"), openDocuments);
             std::erase(openRoots, d.first->root.get());
             d.second->undoManager.undo();
         },
         "A,B", "P", false, false},
        {"redoing an insertion into a node whose tree has closed", "A", "P",
         [](TwoDocuments& d) {
             dataEntryAddEntry(d.second->undoManager, d.entry("A"), named("G"), openDocuments);
             d.second->undoManager.undo();
             std::erase(openRoots, d.first->root.get());
             d.second->undoManager.redo();
         },
         "A", "P", false, false},
    };
    runHistoryRows(rows);
}

// Another document's step drops an entry into the middle of the run that a drop or an insertion put
// into a group; the run's entries may also lie in another order since. Undoing the first step takes
// every entry of the run out, wherever it lies: a drop's go back in their old order, and the Redo of
// an insertion's Undo puts each back where it lay.
TEST(KWTDataEntryUndoables, TheUndoOfABrokenRunTakesOutEveryEntryOfIt)
{
    const auto insertRun = [](TwoDocuments& d) {
        KWTDataEntryList run;
        for (const char* name : {"n1", "n2", "n3", "n4", "n5"})
            run.push_back(named(name));
        dataEntryInsertEntrysAtIndex(d.second->undoManager, d.entry("Q"), run, 1, openDocuments);
    };
    const HistoryRow rows[] = {
        {"a drop, another entry dropped into it", "A[a,b,c,d,e],x", "Q[q]",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("Q"), {"a", "b", "c", "d", "e"}, 1);
             d.move(*d.first, d.entry("Q"), {"x"}, 3);
             d.second->undoManager.undo();
         },
         "A[a,b,c,d,e]", "Q[q,x]", false, true},
        {"a drop out of its group's order, broken and reordered", "A[a,b,c,d,e],x,y", "Q[q]",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("Q"), {"d", "a", "e", "b"}, 1);
             d.move(*d.first, d.entry("Q"), {"x"}, 3);
             d.move(*d.first, d.entry("Q"), {"b", "y"}, 1);
             d.second->undoManager.undo();
         },
         "A[a,b,c,d,e]", "Q[q,y,x]", false, true},
        {"an insertion, another entry dropped into it", "x", "Q[q]",
         [&](TwoDocuments& d) {
             insertRun(d);
             d.move(*d.first, d.entry("Q"), {"x"}, 3);
             d.second->undoManager.undo();
         },
         "", "Q[q,x]", false, true},
        {"an insertion broken, undone and redone", "x", "Q[q]",
         [&](TwoDocuments& d) {
             insertRun(d);
             d.move(*d.first, d.entry("Q"), {"x"}, 3);
             d.second->undoManager.undo();
             d.second->undoManager.redo();
         },
         "", "Q[q,n1,n2,x,n3,n4,n5]", true, false},
        {"an insertion broken and reordered, undone and redone", "x", "Q[q]",
         [&](TwoDocuments& d) {
             insertRun(d);
             d.move(*d.first, d.entry("Q"), {"n4", "x"}, 1);
             d.second->undoManager.undo();
             EXPECT_EQ(d.second->outline(), "Q[q,x]");
             d.second->undoManager.redo();
         },
         "", "Q[q,n4,x,n1,n2,n3,n5]", true, false},
    };
    runHistoryRows(rows);
}

// One entry out of each of several groups, in another order than the groups', dropped as one
// selection onto another document's group: its Undo and Redo leave the trees as moving the entries
// one at a time, and undoing and redoing those moves, does; also where the first document has moved
// one of the groups on since, within its tree or into the other document's.
TEST(KWTDataEntryUndoables, AMoveOutOfManyGroupsUndoesAndRedoesAsMovesOneAtATimeDo)
{
    struct Row
    {
        const char* name;
        // What the first document's history does after the drop.
        std::function<void(TwoDocuments&)> between;
    };
    const Row rows[] = {
        {"nothing between", [](TwoDocuments&) {}},
        {"a group moved into another", [](TwoDocuments& d) { d.move(*d.first, d.entry("G5"), {"G2"}, 0); }},
        {"a group moved into the other document", [](TwoDocuments& d) { d.move(*d.first, d.entry("Q"), {"G4"}, 0); }},
    };
    const std::initializer_list<const char*> selection = {"b3", "a1", "b5", "a2", "b4"};
    // The outlines of both documents after the drop, its Undo and its Redo.
    const auto outlinesOf = [&](const Row& row, bool isOneMove) {
        TwoDocuments d("G1[a1,b1],G2[a2,b2],G3[a3,b3],G4[a4,b4],G5[a5,b5]", "Q[q]");
        const auto outlines = [&d] { return d.first->outline() + u'|' + d.second->outline(); };
        if (isOneMove) {
            d.move(*d.second, d.entry("Q"), selection, 1);
        } else {
            qsizetype index = 1;
            for (const char* name : selection)
                d.move(*d.second, d.entry("Q"), {name}, index++);
        }
        row.between(d);
        QStringList taken{outlines()};
        const size_t steps = isOneMove ? 1 : selection.size();
        for (size_t step = 0; step < steps; ++step)
            d.second->undoManager.undo();
        taken.append(outlines());
        for (size_t step = 0; step < steps; ++step)
            d.second->undoManager.redo();
        taken.append(outlines());
        return taken;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outlinesOf(row, true), outlinesOf(row, false));
    }
}

// A closed document's tree goes with its fixture even while another history's step names one of its
// nodes; the step then does nothing, leaves the history and lets go of its entries. Only a removal's
// step holds its entry meanwhile: no other node holds it. An inserted entry goes with the tree.
TEST(KWTDataEntryUndoables, AStepKeepsNoNodeAliveAndThenDoesNothing)
{
    struct Row {
        const char* name;
        std::function<void(TwoDocuments&, const KWTDataEntryPtr& a, const KWTDataEntryPtr& x)> step;
        bool stepHoldsEntry;
    };
    const Row rows[] = {
        {"a removal from the node",
         [](TwoDocuments& d, const KWTDataEntryPtr& a, const KWTDataEntryPtr& x) {
             a->addObject(x);
             dataEntryRemoveEntry(d.second->undoManager, a, x, openDocuments);
         },
         true},
        {"an insertion into the node",
         [](TwoDocuments& d, const KWTDataEntryPtr& a, const KWTDataEntryPtr& x) {
             dataEntryAddEntry(d.second->undoManager, a, x, openDocuments);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TwoDocuments documents("A", "P");
        std::weak_ptr<KWTDataEntry> a = documents.entry("A");
        std::weak_ptr<KWTDataEntry> x;
        {
            const KWTDataEntryPtr entry = named("x");
            x = entry;
            row.step(documents, a.lock(), entry);
        }
        documents.first.reset();
        EXPECT_TRUE(a.expired());
        EXPECT_EQ(!x.expired(), row.stepHoldsEntry);
        documents.second->undoManager.undo();
        EXPECT_EQ(documents.second->outline(), "P");
        EXPECT_FALSE(documents.second->undoManager.canRedo());
        EXPECT_TRUE(x.expired());
    }
}

// An entry that a step put into its tree and that went on into a document that closed goes with
// that document's tree: the step can never reach it again, so it keeps only its number. Its undo then
// does nothing and leaves the history.
TEST(KWTDataEntryUndoables, AStepKeepsNoEntryAliveThatWentOnIntoAClosedTree)
{
    struct Row {
        const char* name;
        // Takes the step of the middle document's history and carries its entry on into the last
        // document; answers the entry.
        std::function<KWTDataEntryPtr(Document& first, Document& middle, Document& last)> steps;
    };
    const Row rows[] = {
        {"a sequence made in one document and moved into another",
         [](Document&, Document& middle, Document& last) {
             const KWTDataEntryPtr sequence = entryOfOutline("S[s1,s2,s3]");
             dataEntryAddEntry(middle.undoManager, middle.root, sequence, openDocuments);
             dataEntryMoveEntrysToIndex(last.undoManager, last.root, {sequence}, 0, openDocuments);
             return sequence;
         }},
        {"a group moved from one document through another into a third",
         [](Document& first, Document& middle, Document& last) {
             const KWTDataEntryPtr group = first.root->objectAtIndex(0);
             dataEntryMoveEntrysToIndex(middle.undoManager, middle.root, {group}, 0, openDocuments);
             dataEntryMoveEntrysToIndex(last.undoManager, last.root, {group}, 0, openDocuments);
             return group;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto first = std::make_unique<Document>(QStringLiteral("G[g1,g2],F"));
        Document middle(QStringLiteral("M"));
        auto last = std::make_unique<Document>(QStringLiteral("L"));
        std::weak_ptr<KWTDataEntry> carried = row.steps(*first, middle, *last);
        std::weak_ptr<KWTDataEntry> member = carried.lock()->objectAtIndex(0);
        first.reset();
        last.reset();
        EXPECT_TRUE(carried.expired());
        EXPECT_TRUE(member.expired());
        ASSERT_TRUE(middle.undoManager.canUndo());
        middle.undoManager.undo();
        EXPECT_EQ(middle.outline(), "M");
        EXPECT_FALSE(middle.undoManager.canUndo());
        EXPECT_FALSE(middle.undoManager.canRedo());
    }
}

namespace {

// Documents named by letters whose histories reach into each other's trees, saved and closed with
// Don't Save as the application does it: the steps of those closed together (one, or several at
// Quit) undone newest first across them, their trees then thrown away and what those still hold of
// the others given back, and the documents closed.
class LetteredDocuments
{
public:
    // Each document as read from its file; one named by a small letter is untitled, what it holds
    // made with it, by no step, and held by no file.
    explicit LetteredDocuments(std::initializer_list<std::pair<char, const char*>> outlines)
    {
        for (const auto& [letter, outline] : outlines) {
            m_open[letter] = std::make_unique<Document>(QString::fromLatin1(outline));
            if (std::islower(static_cast<unsigned char>(letter)))
                continue;
            noteSavedTree(*m_open[letter]->root, stampOf(letter));
            m_files[letter] = m_open[letter]->outline();
        }
    }
    // File > Open of a closed document's file: its tree read anew, the file unchanged.
    void openAgain(char letter)
    {
        m_open[letter] = std::make_unique<Document>(m_files.at(letter));
        noteSavedTree(*m_open[letter]->root, stampOf(letter));
    }
    // Another program writes the file of a closed document, with the same content.
    void rewriteFile(char letter) { ++m_writes[letter]; }
    // How many entries the ends of the discards so far have had to bring back.
    size_t broughtBack() const { return m_broughtBack; }
    KWTDataEntryPtr entry(const char* name) const
    {
        for (const auto& [letter, document] : m_open)
            if (KWTDataEntryPtr found = entryNamed(*document->root, QString::fromLatin1(name)))
                return found;
        ADD_FAILURE() << "no entry " << name;
        return nullptr;
    }
    // The history's drag of the entries onto the node.
    void move(char history, std::initializer_list<const char*> names, const char* node)
    {
        KWTDataEntryList entries;
        for (const char* name : names)
            entries.push_back(entry(name));
        dataEntryMoveEntrysToIndex(m_open.at(history)->undoManager, entry(node), entries, 0, treesSeenBy(history));
    }
    void move(char history, const char* name, const char* node) { move(history, {name}, node); }
    // The history's drag of the entry to the end of its own document's top level.
    void moveToTop(char history, const char* name)
    {
        const KWTDataEntryPtr& root = m_open.at(history)->root;
        dataEntryMoveEntrysToIndex(m_open.at(history)->undoManager, root, {entry(name)}, root->objectCount(),
                                   treesSeenBy(history));
    }
    // A new entry made in the node, or at the document's top level where no node is named; at the
    // node's end, or at the index given.
    void insert(char history, const char* outline, const char* node = nullptr, qsizetype index = -1)
    {
        Document& document = *m_open.at(history);
        const KWTDataEntryPtr into = node ? entry(node) : document.root;
        dataEntryInsertEntryAtIndex(document.undoManager, into, entryOfOutline(outline),
                                    index < 0 ? into->objectCount() : index, treesSeenBy(history));
    }
    // Duplicate: a copy of the entry, named with a "c" after each name, made at the end of its
    // group, as the entry commands make it.
    void duplicate(char history, const char* name)
    {
        const KWTDataEntryPtr original = entry(name);
        const KWTDataEntryPtr copy = original->copy();
        const std::function<void(const KWTDataEntryPtr&)> rename = [&rename](const KWTDataEntryPtr& each) {
            each->setName(each->name() + u'c');
            for (const KWTDataEntryPtr& inner : each->subObjects())
                rename(inner);
        };
        rename(copy);
        dataEntryAddEntry(m_open.at(history)->undoManager, original->parent(), copy, treesSeenBy(history));
    }
    void remove(char history, const char* name)
    {
        KWTDataEntryPtr removed = entryNamed(*m_open.at(history)->root, QString::fromLatin1(name));
        if (!removed)
            removed = entry(name);
        dataEntryRemoveEntry(m_open.at(history)->undoManager, removed->parent(), removed, treesSeenBy(history));
    }
    void undo(char history) { m_open.at(history)->undoManager.undo(); }
    void redo(char history) { m_open.at(history)->undoManager.redo(); }
    void save(char letter)
    {
        Document& document = *m_open.at(letter);
        document.undoManager.noteSavedPoint();
        ++m_writes[letter];
        noteSavedTree(*document.root, stampOf(letter));
        m_files[letter] = document.outline();
    }
    void closeWithSave(char letter)
    {
        save(letter);
        m_open.erase(letter);
    }
    // standIn, where given, runs once the trees are given back and before the discard's end checks
    // what it keeps, as a rule that lost entries would leave them.
    void closeWithDontSave(const std::vector<char>& letters, const std::function<void()>& standIn = {})
    {
        discard(letters, standIn);
        for (const char letter : letters)
            m_open.erase(letter);
        m_thrownAway.clear();
    }
    // Revert to Saved: the changes thrown away, then the file read anew into a new tree.
    void revert(char letter)
    {
        discard({letter}, {});
        noteFileReadAnew(*m_open.at(letter)->root);
        m_open[letter] = std::make_unique<Document>(m_files.at(letter));
        noteSavedTree(*m_open[letter]->root, stampOf(letter));
        m_thrownAway.clear();
    }
    // What the document shows, or its file once it is closed.
    QString outline(char letter) const
    {
        const auto file = m_files.find(letter);
        return m_open.contains(letter) ? m_open.at(letter)->outline()
            : file == m_files.end()    ? QString()
                                       : file->second;
    }

private:
    FileStamp stampOf(char letter) const
    {
        const auto writes = m_writes.find(letter);
        return fileStamp(QString(QLatin1Char(letter)) + m_folder, writes == m_writes.end() ? 0 : writes->second);
    }
    // The steps of the documents undone newest first across them, their trees then thrown away and
    // what those still hold of the others given back, and the discard's end.
    void discard(const std::vector<char>& letters, const std::function<void()>& standIn)
    {
        std::vector<KWTDataEntryPtr> keptRoots;
        std::vector<KWTDataEntryPtr> thrownAwayRoots;
        for (const auto& [letter, document] : m_open)
            (isIn(letters, letter) ? thrownAwayRoots : keptRoots).push_back(document->root);
        DiscardCheck check(keptRoots, thrownAwayRoots, [this](const FileStamp& file) {
            return file.identity == stampOf(file.path.front().toLatin1()).identity;
        });
        std::vector<UndoManager*> histories;
        for (const char letter : letters) {
            m_discarding.push_back(letter);
            histories.push_back(&m_open.at(letter)->undoManager);
        }
        UndoManager::undoStepsAfterSavedPoints(histories);
        m_thrownAway = std::exchange(m_discarding, {});
        for (const char letter : letters)
            giveBackEntriesOfThrownAwayTree(*m_open.at(letter)->root, treesSeenBy(letter));
        if (standIn)
            standIn();
        m_broughtBack += check.keepWhatWouldBeLost(treesSeenBy(letters.front()));
    }
    bool isIn(const std::vector<char>& letters, char letter) const
    {
        return std::find(letters.begin(), letters.end(), letter) != letters.end();
    }
    OpenTrees treesSeenBy(char history) const
    {
        const auto ownTree = [this, history]() -> KWTDataEntryPtr {
            const auto document = m_open.find(history);
            return document == m_open.end() ? nullptr : document->second->root;
        };
        const auto access = [this, history](const KWTDataEntry& root) {
            for (const auto& [letter, document] : m_open) {
                if (document->root.get() != &root)
                    continue;
                if (isIn(m_thrownAway, letter))
                    return TreeAccess::ThrownAway;
                if (!isIn(m_discarding, history))
                    return TreeAccess::Open;
                return letter == history ? TreeAccess::ThrowingAway : TreeAccess::ReturnsOnly;
            }
            return TreeAccess::Closed;
        };
        return {access, ownTree};
    }

    // Each set of documents keeps its files in a folder of its own, as the files of a session are.
    const QString m_folder = QStringLiteral("@%1").arg(++s_sets);
    static inline int s_sets = 0;
    std::map<char, std::unique_ptr<Document>> m_open;
    std::map<char, QString> m_files;
    std::map<char, qint64> m_writes;
    std::vector<char> m_discarding;
    std::vector<char> m_thrownAway;
    size_t m_broughtBack = 0;
};

} // namespace

// x goes from A into B, on into C, which is saved, back into B and on into D. Whichever order B and D
// throw their changes away in, or together, x ends in C, whose move stands: undoing B's second move
// finds it gone on, and its way back leads to C, not to where B's first move took it from.
TEST(KWTDataEntryUndoables, AnEntryCarriedBackAndForthThroughOneDocumentEndsWhereTheLatestStandingMovePutIt)
{
    for (const std::vector<std::vector<char>>& closes :
         {std::vector<std::vector<char>>{{'D'}, {'B'}}, {{'B'}, {'D'}}, {{'B', 'D'}}, {{'D', 'B'}}}) {
        SCOPED_TRACE(closes.size() == 1 ? "together" : closes.front().front() == 'D' ? "D, then B" : "B, then D");
        LetteredDocuments documents({{'A', "GA[x,a1]"}, {'B', "GB[b0]"}, {'C', "GC[c0]"}, {'D', "GD[d0]"}});
        documents.move('B', "x", "GB");
        documents.move('C', "x", "GC");
        documents.save('C');
        documents.move('B', "x", "GB");
        documents.move('D', "x", "GD");
        for (const std::vector<char>& letters : closes)
            documents.closeWithDontSave(letters);
        EXPECT_EQ(documents.outline('A'), "GA[a1]");
        EXPECT_EQ(documents.outline('C'), "GC[x,c0]");
        EXPECT_EQ(documents.outline('B'), "GB[b0]");
        EXPECT_EQ(documents.outline('D'), "GD[d0]");
    }
}

// B's discard sends r1 home, and r2 into G, which B's own move had put into r1: G's way leads into a
// group that A has removed, so G stays in r1 and rides home with it, and r2's end is checked as r2
// goes. Nothing reads a node that has gone, and each entry is in A once.
TEST(KWTDataEntryUndoables, ADiscardChecksEachEndAsTheEntryGoes)
{
    for (const bool withLaterDrags : {true, false}) {
        SCOPED_TRACE(withLaterDrags ? "with two later drags" : "without them");
        LetteredDocuments documents({{'A', "X[r1[k]],GA[G[r2]],y"}, {'B', "N[n0]"}});
        documents.move('B', {"r1", "r2"}, "N");
        documents.move('B', "G", "r1");
        documents.remove('A', "GA");
        if (withLaterDrags) {
            documents.move('A', "y", "X");
            documents.moveToTop('B', "n0");
        }
        documents.closeWithDontSave({'B'});
        EXPECT_EQ(documents.outline('A'), withLaterDrags ? "X[r1[G[r2],k],y]" : "X[r1[G[r2],k]],y");
        if (withLaterDrags)
            documents.undo('A');
        documents.undo('A');
        EXPECT_EQ(documents.outline('A'), "X[r1[G[r2],k]],GA,y");
    }
}

// An entry whose way back ends where no open tree and no file holds it stays in the document that
// holds it, though a discard's undo finds it there: taking it out would lose it.
TEST(KWTDataEntryUndoables, ADiscardLeavesInAnotherDocumentWhatNoFileHoldsAtTheEndOfItsWay)
{
    struct Row
    {
        const char* name;
        std::function<void(LetteredDocuments&)> steps;
        char holder;
        const char* after;
        bool isGroupInC = false; // H starts in C rather than in B
    };
    const auto carriedOnInsideH = [](LetteredDocuments& documents) {
        documents.move('B', "x", "H");
        documents.undo('B');
        documents.move('C', "H", "CB");
        documents.redo('B');
    };
    const Row rows[] = {
        {"redone into a group that went on, its source saved and closed",
         [&](LetteredDocuments& documents) {
             carriedOnInsideH(documents);
             documents.closeWithSave('A');
             documents.closeWithDontSave({'B'});
         },
         'C', "CB[H[x,h0],c0]"},
        {"removed, its group gone on, its source saved and closed",
         [](LetteredDocuments& documents) {
             documents.move('B', "x", "H");
             documents.remove('B', "x");
             documents.move('C', "H", "CB");
             documents.closeWithSave('A');
             documents.closeWithDontSave({'B'});
         },
         'C', "CB[H[x,h0],c0]"},
        {"its old group removed in its source, which is saved",
         [&](LetteredDocuments& documents) {
             carriedOnInsideH(documents);
             documents.remove('A', "AB");
             documents.save('A');
             documents.closeWithDontSave({'B'});
         },
         'C', "CB[H[x,h0],c0]"},
        {"a group sent home holding what B dropped into it from a source saved and closed",
         [](LetteredDocuments& documents) {
             documents.move('B', "H", "BB");
             documents.move('B', "x", "H");
             documents.closeWithSave('A');
             documents.closeWithDontSave({'B'});
         },
         'C', "CB[H[x,h0],c0]", true},
        // Guards: the source open, the holder saved since. With the source open too, x stays in C,
        // which showed it when B's discard began: a window loses nothing it showed.
        {"the source left open",
         [&](LetteredDocuments& documents) {
             carriedOnInsideH(documents);
             documents.closeWithDontSave({'B'});
         },
         'C', "CB[H[x,h0],c0]"},
        {"the holder saved before the discard",
         [&](LetteredDocuments& documents) {
             carriedOnInsideH(documents);
             documents.closeWithSave('A');
             documents.save('C');
             documents.closeWithDontSave({'B'});
         },
         'C', "CB[H[x,h0],c0]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LetteredDocuments documents({{'A', "AB[x,a1]"},
                                     {'B', row.isGroupInC ? "BB[b0]" : "BB[H[h0]]"},
                                     {'C', row.isGroupInC ? "CB[H[h0],c0]" : "CB[c0]"}});
        row.steps(documents);
        EXPECT_EQ(documents.outline(row.holder), row.after);
    }
}

// x went from D into B's N, N on into E, and N's old group P was removed in B; E's undo leaves N
// in E. B's discard then finds x in E: it stays there unless D's file, as last read, still holds it.
TEST(KWTDataEntryUndoables, AnEntryWhoseWayEndsInAClosedFileLeavesAnotherDocumentOnlyWhileThatFileHoldsIt)
{
    for (const bool isSourceSaved : {true, false}) {
        SCOPED_TRACE(isSourceSaved ? "D closed with Save" : "D closed with Don't Save");
        LetteredDocuments documents({{'B', "GB[P[N[n0]]]"}, {'D', "GD[x,d0]"}, {'E', "GE[e0]"}});
        documents.move('B', "x", "N");
        if (isSourceSaved)
            documents.closeWithSave('D');
        else
            documents.closeWithDontSave({'D'});
        documents.move('E', "N", "GE");
        documents.remove('B', "P");
        documents.undo('E');
        documents.closeWithDontSave({'B'});
        EXPECT_EQ(documents.outline('E'), isSourceSaved ? "GE[N[x,n0],e0]" : "GE[N[n0],e0]");
        EXPECT_EQ(documents.outline('D'), isSourceSaved ? "GD[d0]" : "GD[x,d0]");
    }
}

// What a discard put back into another document and gives back again once it is over stays there
// when it lay there before any of the discarding document's moves.
TEST(KWTDataEntryUndoables, TheGiveBackLeavesWhatLayInAnotherDocumentBeforeTheDiscardsMoves)
{
    LetteredDocuments documents({{'A', "G7"}, {'B', "G11"}, {'C', "c0"}});
    documents.move('B', "G7", "G11");
    documents.closeWithSave('A');
    documents.undo('B');
    documents.moveToTop('C', "G11");
    documents.moveToTop('C', "G7");
    documents.moveToTop('B', "G11");
    documents.closeWithDontSave({'C'});
    EXPECT_EQ(documents.outline('B'), "G11[G7]");
}

// U's discard sends qd back into tc in V, where a move of U that it undoes later had carried it, and
// its give-back then sends qd on home into Q along the way of T's move, which T's discard has undone.
// What that give-back noted ends with U's discard. Q's file was saved without qd, so Q's own discard
// later sends qd to tc, the newest place it lay in since that file last held it that is still open,
// rather than lose it with Q's tree.
TEST(KWTDataEntryUndoables, ALaterDiscardFindsNoNoteOfAnEarlierOnesGiveBack)
{
    LetteredDocuments documents({{'Q', "qd,q0"}, {'T', "ta[tc[t0]]"}, {'U', "ub[u0],u1"}, {'V', "vd[v0]"}});
    documents.move('T', "qd", "tc");
    documents.save('Q');
    documents.move('U', "ta", "u1");
    documents.move('U', "qd", "ub");
    documents.move('V', "ta", "vd");
    documents.closeWithDontSave({'T'});
    documents.closeWithDontSave({'U'});
    ASSERT_EQ(documents.outline('Q'), "qd,q0");
    ASSERT_EQ(documents.outline('V'), "vd[ta[tc[t0]],v0]");
    documents.closeWithDontSave({'Q'});
    EXPECT_EQ(documents.outline('V'), "vd[ta[tc[qd,t0]],v0]");
}

// An entry left in a tree thrown away whose old group lies in another document's removal comes to
// that document's top level, where the user sees it: it had left the group before the removal, which
// the user made without it. Whichever document closes first, the files agree.
TEST(KWTDataEntryUndoables, AnEntryWhoseOldGroupWasRemovedAfterItLeftComesToThatDocumentsTopLevel)
{
    {
        SCOPED_TRACE("two documents");
        LetteredDocuments documents({{'A', "P[x0,p1]"}, {'B', "Q[q0]"}});
        documents.move('B', "x0", "Q");
        documents.remove('A', "P");
        documents.closeWithDontSave({'B'});
        EXPECT_EQ(documents.outline('A'), "x0");
        documents.undo('A');
        EXPECT_EQ(documents.outline('A'), "P[p1],x0");
    }
    std::vector<QString> files;
    for (const std::vector<char>& order : {std::vector<char>{'B', 'C'}, std::vector<char>{'C', 'B'}}) {
        SCOPED_TRACE(order.front() == 'B' ? "B, then C" : "C, then B");
        LetteredDocuments documents(
            {{'A', "A0[a00,a01],A1[a10]"}, {'B', "B0[b00],B1[b10,b11]"}, {'C', "C0[c00,c01],C1[c10]"}});
        documents.move('B', "a00", "B0");
        documents.move('C', "A0", "C0");
        documents.remove('C', "A0");
        documents.save('A');
        for (const char letter : order)
            documents.closeWithDontSave({letter});
        documents.save('A');
        files.push_back(documents.outline('A'));
        EXPECT_TRUE(files.back().contains(QStringLiteral("A0[a00,a01]"))) << files.back().toStdString();
    }
    EXPECT_EQ(files.front(), files.back());
}

// A barcode made in a group that then went through documents that throw their changes away goes
// with those changes, whichever closes first; one made elsewhere and moved into the group too.
TEST(KWTDataEntryUndoables, ANewEntryGoesWithTheChangesThatMadeItWhateverTheOrder)
{
    struct Row
    {
        const char* name;
        std::function<void(LetteredDocuments&)> make;
    };
    const Row rows[] = {
        {"made in the group", [](LetteredDocuments& documents) { documents.insert('C', "x", "G"); }},
        {"made at the top level and moved into the group",
         [](LetteredDocuments& documents) {
             documents.insert('C', "x");
             documents.move('C', "x", "G");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const std::vector<char>& order : {std::vector<char>{'C', 'B'}, std::vector<char>{'B', 'C'}}) {
            SCOPED_TRACE(order.front() == 'B' ? "B, then C" : "C, then B");
            LetteredDocuments documents({{'A', "G[g0],a1"}, {'B', "b0"}, {'C', "c0"}});
            documents.moveToTop('C', "G");
            row.make(documents);
            documents.moveToTop('B', "G");
            for (const char letter : order)
                documents.closeWithDontSave({letter});
            EXPECT_EQ(documents.outline('A'), "G[g0],a1");
        }
    }
}

// x went from A into B's H, which went on into C; B's move was undone and redone. A read its file
// anew (Revert), which shows x again. B's discard leaves x in C: a document kept open holds the
// file's copy, so the file counts as holding x no more, and taking x out could lose it.
TEST(KWTDataEntryUndoables, AFileReadAnewNoLongerCountsAsHoldingWhatLeftIt)
{
    LetteredDocuments documents({{'A', "P[x]"}, {'B', "BB[H[h0]]"}, {'C', "CB[c0]"}});
    documents.move('B', "x", "H");
    documents.undo('B');
    documents.move('C', "H", "CB");
    documents.redo('B');
    documents.revert('A');
    documents.closeWithDontSave({'B'});
    EXPECT_EQ(documents.outline('C'), "CB[H[x,h0],c0]");
    EXPECT_EQ(documents.outline('A'), "P[x]");
}

// x's way from the tree C throws away ends where A's file, saved without x, no longer holds it; VA,
// a place on the way, went on into D. x goes there rather than be lost with C's tree, in either
// order of the closes.
TEST(KWTDataEntryUndoables, AnEntryOfATreeThrownAwayGoesToTheNewestOpenPlaceOnItsWayRatherThanBeLost)
{
    for (const std::vector<char>& order : {std::vector<char>{'B', 'C'}, std::vector<char>{'C', 'B'}}) {
        SCOPED_TRACE(order.front() == 'B' ? "B, then C" : "C, then B");
        LetteredDocuments documents({{'A', "A0[x,a1]"}, {'B', "VA"}, {'C', "T0"}, {'D', "W0"}});
        documents.move('B', "x", "VA");
        documents.move('C', "x", "T0");
        documents.move('D', "VA", "W0");
        documents.closeWithSave('A');
        for (const char letter : order)
            documents.closeWithDontSave({letter});
        EXPECT_EQ(documents.outline('D'), "W0[VA[x]]");
    }
}

// zc went from Z into Y's yd and on into X; yd went back into Z, which removed the group holding it
// when zc no longer lay in it. X's discard puts zc at Z's top level rather than into the removed group,
// and Y's discard leaves it there; Z's undo of the removal brings the group back without it.
TEST(KWTDataEntryUndoables, AnUndoTakesItsEntriesOutOfARemovedGroupAlongTheirWays)
{
    LetteredDocuments documents({{'X', "x0"}, {'Y', "yd[y0]"}, {'Z', "za[zc],ze[z0]"}});
    documents.move('Y', "zc", "yd");
    documents.moveToTop('X', "zc");
    documents.move('Z', "yd", "ze");
    documents.remove('Z', "ze");
    documents.closeWithDontSave({'X'});
    documents.closeWithDontSave({'Y'});
    EXPECT_EQ(documents.outline('Z'), "zc,za");
    documents.undo('Z');
    EXPECT_EQ(documents.outline('Z'), "zc,ze[yd[y0],z0],za");
}

// The end of a discard keeps what the documents it keeps open held, and what it put into them, though
// the rule had sent every returning entry nowhere and lost a group of theirs: a stand-in for the rule
// takes them out before the end of a discard of three documents together. It gives what the rule gives.
TEST(KWTDataEntryUndoables, TheEndOfADiscardKeepsWhatTheRuleWouldLose)
{
    for (const bool withStandIn : {true, false}) {
        SCOPED_TRACE(withStandIn ? "every returning entry sent nowhere" : "the rule");
        LetteredDocuments documents(
            {{'A', "GA[a0,a1,a2]"}, {'B', "GB[b0]"}, {'C', "GC[c0]"}, {'D', "GD[d0]"}, {'E', "GE[e0]"}});
        documents.move('B', "a0", "GB");
        documents.move('C', "a1", "GC");
        documents.move('D', "e0", "GD");
        const auto sendNowhere = [&documents] {
            for (const char* name : {"a0", "a1", "e0", "GA"}) {
                const KWTDataEntryPtr entry = documents.entry(name);
                entry->parent()->removeObject(entry);
            }
        };
        documents.closeWithDontSave({'B', 'C', 'D'}, withStandIn ? std::function<void()>(sendNowhere) : nullptr);
        EXPECT_EQ(documents.outline('A'), "GA[a0,a1,a2]");
        EXPECT_EQ(documents.outline('E'), "GE[e0]");
        EXPECT_EQ(documents.broughtBack(), withStandIn ? 4U : 0U);
    }
}

// x went from A into B's H, which went on into C, and B's Redo put x back there. A closed; its file
// holds x only while nobody writes the file again: reading it into a new tree leaves it as it is.
TEST(KWTDataEntryUndoables, AFileHoldsWhatItHoldsNotWhatATreeReadFromIt)
{
    struct Row
    {
        const char* name;
        std::function<void(LetteredDocuments&)> afterClose;
        const char* inC;
    };
    const Row rows[] = {
        {"opened again, x removed and saved",
         [](LetteredDocuments& documents) {
             documents.openAgain('A');
             documents.remove('A', "x");
             documents.save('A');
         },
         "CB[H[x,h0],c0]"},
        {"rewritten by another program while closed", [](LetteredDocuments& documents) { documents.rewriteFile('A'); },
         "CB[H[x,h0],c0]"},
        // Guard: the file holds x, and its new tree shows it.
        {"opened again unchanged", [](LetteredDocuments& documents) { documents.openAgain('A'); }, "CB[H[h0],c0]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LetteredDocuments documents({{'A', "AB[x,a1]"}, {'B', "BB[H[h0]]"}, {'C', "CB[c0]"}});
        documents.move('B', "x", "H");
        documents.undo('B');
        documents.move('C', "H", "CB");
        documents.redo('B');
        documents.closeWithDontSave({'A'});
        row.afterClose(documents);
        documents.closeWithDontSave({'B'});
        EXPECT_EQ(documents.outline('C'), row.inC);
    }
}

// x made in C's CG went into B, and C's Undo found nothing to take out: that Undo made nothing
// undone, so x is C's like any other barcode there once B's Undo, or B's discard, sends it back.
TEST(KWTDataEntryUndoables, AnUndoOfANewBarcodeThatTookNothingOutChangesNothing)
{
    for (const bool isBUndone : {true, false}) {
        SCOPED_TRACE(isBUndone ? "B's Undo, then CG dragged into B" : "B closed after C's Undo");
        LetteredDocuments documents({{'C', "CG[c0]"}, {'B', "BB"}});
        documents.insert('C', "x", "CG");
        documents.move('B', "x", "BB");
        documents.undo('C');
        if (isBUndone) {
            documents.undo('B');
            EXPECT_EQ(documents.outline('C'), "CG[c0,x]");
            documents.moveToTop('B', "CG");
        }
        documents.closeWithDontSave({'B'});
        EXPECT_EQ(documents.outline('C'), "CG[c0,x]");
    }
}

// a0 went from A into B's BB, A was saved without it, and B's Undo put it back into A: a discard of A
// sends it back to BB, the newest place it lay in since A's file last held it that is still open,
// as B's drag left it, rather than lose it with A's tree.
TEST(KWTDataEntryUndoables, WhatAnUndoPutBackIntoATreeThrownAwayGoesToTheNewestOpenPlaceItLayInSince)
{
    struct Row
    {
        const char* name;
        const char* a;
        const char* moved;
        std::function<void(LetteredDocuments&)> afterUndo;
        const char* inB;
        const char* inA;
    };
    const auto closeA = [](LetteredDocuments& documents) { documents.closeWithDontSave({'A'}); };
    const Row rows[] = {
        {"A closed with Don't Save", "AB[a0,a1,a2]", "a0", closeA, "BB[a0,b0,b1]", "AB[a1,a2]"},
        {"A reverted", "AB[a0,a1,a2]", "a0", [](LetteredDocuments& documents) { documents.revert('A'); },
         "BB[a0,b0,b1]", "AB[a1,a2]"},
        {"a group with its barcodes, A closed", "AB[G[g0,g1],a1]", "G", closeA, "BB[G[g0,g1],b0,b1]", "AB[a1]"},
        {"a0 removed in A after the Undo, A closed", "AB[a0,a1,a2]", "a0",
         [](LetteredDocuments& documents) {
             documents.remove('A', "a0");
             documents.closeWithDontSave({'A'});
         },
         "BB[a0,b0,b1]", "AB[a1,a2]"},
        // BB itself removed in B after a0 left it: a0 comes to B's top level, and B's Undo of the
        // removal brings BB back beside it.
        {"BB removed in B after the Undo, A closed, then Undo in B", "AB[a0,a1,a2]", "a0",
         [](LetteredDocuments& documents) {
             documents.remove('B', "BB");
             documents.closeWithDontSave({'A'});
             documents.undo('B');
         },
         "BB[b0,b1],a0", "AB[a1,a2]"},
        // Guards: dragged back by hand, A's discard gives it back to B; both thrown away together, it
        // goes with them, no file holding it.
        {"dragged back into A by hand, A closed", "AB[a0,a1,a2]", "a0",
         [](LetteredDocuments& documents) {
             documents.redo('B');
             documents.move('A', "a0", "AB");
             documents.closeWithDontSave({'A'});
         },
         "BB[a0,b0,b1]", "AB[a1,a2]"},
        {"A and B closed together with Don't Save", "AB[a0,a1,a2]", "a0",
         [](LetteredDocuments& documents) {
             documents.closeWithDontSave({'A', 'B'});
         },
         "BB[b0,b1]", "AB[a1,a2]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LetteredDocuments documents({{'A', row.a}, {'B', "BB[b0,b1]"}, {'C', "c0"}});
        documents.move('B', row.moved, "BB");
        documents.save('A');
        documents.undo('B');
        row.afterUndo(documents);
        EXPECT_EQ(documents.outline('B'), row.inB);
        EXPECT_EQ(documents.outline('A'), row.inA);
        EXPECT_EQ(documents.outline('C'), "c0");
    }
}

// mf went from M into O's lb and on into J's jg; O's Undo found it gone on, and M was saved without
// it. J's discard returns mf into M (its way ends there): M's discard then sends it to lb, the newest
// place on its way that is open, in whichever order the two close.
TEST(KWTDataEntryUndoables, AnEntryReturnedIntoATreeLaterThrownAwayGoesOnAlongTheWayItCameBy)
{
    for (const bool isJFirst : {true, false}) {
        SCOPED_TRACE(isJFirst ? "J, then M" : "M, then J");
        LetteredDocuments documents({{'M', "me[mf[mg]],m0"}, {'O', "lb"}, {'J', "jg"}});
        documents.move('O', "mf", "lb");
        documents.move('J', "mf", "jg");
        documents.undo('O');
        documents.save('M');
        documents.closeWithDontSave({isJFirst ? 'J' : 'M'});
        documents.closeWithDontSave({isJFirst ? 'M' : 'J'});
        EXPECT_EQ(documents.outline('O'), "lb[mf[mg]]");
    }
}

// A barcode made after its document's save, whose making that document's Don't Save throws away,
// goes with the changes where a discard finds it in a tree thrown away or where that discard put it,
// unless a standing move of a document kept open carried it: n2, carried into Q's G and back into P,
// G then carried into R; and n20, made inside n18 in B and carried into F, n18 then carried into D,
// which keeps n18. Where it already lay in a document kept open when a discard began, that document
// keeps it: a window that shows it loses nothing it showed, so the order of the closes decides (n2
// returned into R by P's discard stays through Q's; n20 returned into D by F's stays through B's).
TEST(KWTDataEntryUndoables, ANewBarcodeWhoseMakingADontSaveThrewAwayGoesUnlessAKeptWindowShowedIt)
{
    for (const bool isMakerFirst : {true, false}) {
        SCOPED_TRACE(isMakerFirst ? "the maker first" : "the maker last");
        LetteredDocuments carriedBack({{'P', "pd"}, {'Q', "G"}, {'R', "ra"}});
        carriedBack.insert('P', "n2");
        carriedBack.move('Q', "n2", "G");
        carriedBack.move('P', "n2", "pd");
        carriedBack.move('R', "G", "ra");
        carriedBack.closeWithDontSave({isMakerFirst ? 'P' : 'Q'});
        carriedBack.closeWithDontSave({isMakerFirst ? 'Q' : 'P'});
        EXPECT_EQ(carriedBack.outline('R'), isMakerFirst ? "ra[G[n2]]" : "ra[G]");

        LetteredDocuments carriedOn({{'B', "bb"}, {'F', "fg"}, {'D', "dc"}});
        carriedOn.insert('B', "n18[n20]");
        carriedOn.move('F', "n20", "fg");
        carriedOn.move('D', "n18", "dc");
        carriedOn.closeWithDontSave({isMakerFirst ? 'B' : 'F'});
        carriedOn.closeWithDontSave({isMakerFirst ? 'F' : 'B'});
        EXPECT_EQ(carriedOn.outline('D'), isMakerFirst ? "dc[n18]" : "dc[n18[n20]]");
    }
}

// C made the group Pc holding y2, as a Duplicate does; y2 went on into CG and into B. C's first Undo
// finds y2 gone on, its second takes out the empty Pc: it did not take y2 out, so y2's making stands,
// and B's discard sends y2 to the newest open place on its way rather than throw it away.
TEST(KWTDataEntryUndoables, AnUndoOfAGroupsInsertionUndoesTheMakingOfWhatItTookOutOnly)
{
    LetteredDocuments documents({{'C', "CG[c0],P[y]"}, {'B', "BB[b0]"}});
    documents.insert('C', "Pc[y2]");
    documents.move('C', "y2", "CG");
    documents.move('B', "y2", "BB");
    documents.undo('C');
    documents.undo('C');
    EXPECT_EQ(documents.outline('C'), "CG[c0],P[y]");
    documents.closeWithDontSave({'B'});
    EXPECT_EQ(documents.outline('C'), "CG[y2,c0],P[y]");
}

// y, made in A's G and reordered there, went into B inside G; A's Undo of the reorder puts y back at
// its old index in G. B's standing move carried y, so A's discard leaves it in B.
TEST(KWTDataEntryUndoables, APlainUndoThatPutsAnEntryBackKeepsWhatAKeptDocumentCarried)
{
    LetteredDocuments documents({{'A', "G[a1]"}, {'B', "b0"}});
    documents.insert('A', "y", "G");
    documents.move('A', "y", "G");
    documents.moveToTop('B', "G");
    documents.undo('A');
    EXPECT_EQ(documents.outline('B'), "b0,G[a1,y]");
    documents.closeWithDontSave({'A'});
    EXPECT_EQ(documents.outline('B'), "b0,G[a1,y]");
}

// Q, then P above it, removed in A after x left Q for B: B's discard puts x at A's top level, where
// the user sees it, since it did not lie in Q when A removed Q; A's two Undos bring the groups back
// as they were removed.
TEST(KWTDataEntryUndoables, GroupsRemovedOneInsideTheOtherTakeInNothingThatLeftThemBefore)
{
    LetteredDocuments documents({{'A', "P[Q[x,q1]],a2"}, {'B', "b0"}});
    documents.moveToTop('B', "x");
    documents.remove('A', "Q");
    documents.remove('A', "P");
    documents.closeWithDontSave({'B'});
    EXPECT_EQ(documents.outline('A'), "x,a2");
    documents.undo('A');
    documents.undo('A');
    documents.save('A');
    EXPECT_EQ(documents.outline('A'), "P[Q[q1]],x,a2");
}

// x, new in A, went into Q; H went into G, which went on into B, and A's Redo put H there; B then
// dragged Q (holding x) onto H. A's discard takes H home and gives it back to G: x stays in Q, which
// B's standing move carried on.
TEST(KWTDataEntryUndoables, ADiscardLeavesInItsOwnTreeWhatAKeptDocumentCarriedOn)
{
    LetteredDocuments documents({{'A', "H,G,Q"}, {'B', "Bg"}});
    documents.insert('A', "x");
    documents.move('A', "x", "Q");
    documents.move('A', "H", "G");
    documents.undo('A');
    documents.move('B', "G", "Bg");
    documents.redo('A');
    documents.move('B', "Q", "H");
    documents.closeWithDontSave({'A'});
    EXPECT_EQ(documents.outline('B'), "Bg[G[H[Q[x]]]]");
}

// Q's way from B's tree ends in P, which lies in C only once the give-back has returned H, which
// holds it: the give-back decides Q again after that return.
TEST(KWTDataEntryUndoables, TheGiveBackDecidesAgainAfterItsReturns)
{
    LetteredDocuments documents({{'A', "P[Q[H]],a1"}, {'B', "S,b0"}, {'C', "c0"}});
    documents.moveToTop('B', "Q");
    documents.move('B', "P", "H");
    documents.closeWithSave('A');
    documents.undo('B');
    documents.move('B', "H", "S");
    documents.undo('B');
    documents.moveToTop('C', "S");
    documents.redo('B');
    documents.closeWithDontSave({'B'});
    EXPECT_EQ(documents.outline('C'), "c0,S[H[P[Q]]]");
}

// An entry that lies in a tree thrown away where no file of that tree put it goes to the newest
// place on the whole way it came by that a document kept open holds: past steps that still stand,
// returns that put it where a later step or return took it from, and histories that have closed.
TEST(KWTDataEntryUndoables, AnEntryOfATreeThrownAwayGoesToTheNewestKeptPlaceOnTheWholeWayItCameBy)
{
    struct Row
    {
        const char* name;
        std::initializer_list<std::pair<char, const char*>> documents;
        std::function<void(LetteredDocuments&)> steps;
        char kept;
        const char* outline;
    };
    const Row rows[] = {
        // Z's standing move put x into zg, which went on into S and A; S closed saved without zg.
        {"past a move that stands",
         {{'Z', "x,zb,ze[zg]"}, {'S', "s0"}, {'A', "ag"}},
         [](LetteredDocuments& documents) {
             documents.move('Z', "x", "zb");
             documents.move('Z', "x", "zg");
             documents.moveToTop('S', "ze");
             documents.move('A', "zg", "ag");
             documents.closeWithSave('S');
             documents.closeWithDontSave({'A'});
         },
         'Z',
         "zb[x]"},
        // A's Undo put qg back into Q's qb, and Q's discard took it on from there.
        {"past a return that put it where a later one took it from",
         {{'Q', "qb,qf[qg]"}, {'Z', "ze"}, {'A', "ac"}},
         [](LetteredDocuments& documents) {
             documents.move('Z', "qg", "ze");
             documents.save('Q');
             documents.move('Q', "qg", "qb");
             documents.move('A', "qg", "ac");
             documents.undo('A');
             documents.closeWithDontSave({'Z'});
             documents.closeWithDontSave({'Q'});
         },
         'A',
         "ac[qg]"},
        // S's Undo put wd back into W, saved without it, and Q's move took it from there.
        {"past a return that put it where a move took it from",
         {{'W', "wd,we"}, {'S', "s0"}, {'Q', "qg"}},
         [](LetteredDocuments& documents) {
             documents.moveToTop('S', "wd");
             documents.save('W');
             documents.undo('S');
             documents.move('Q', "wd", "qg");
             documents.closeWithDontSave({'W', 'Q'});
         },
         'S',
         "s0,wd"},
        // n, made in A before A's save, is no new entry whose making went: B's Undo put it back into A.
        {"a barcode made before its document's save",
         {{'A', "AB[a1]"}, {'B', "BB"}},
         [](LetteredDocuments& documents) {
             documents.insert('A', "n", "AB");
             documents.move('B', "n", "BB");
             documents.save('A');
             documents.undo('B');
             documents.closeWithDontSave({'A'});
         },
         'B',
         "BB[n]"},
        // R made n4 in tc, which T carried into n3 and U on into uf; T's Undo took tc back, without
        // n3. R's Revert throws n4's making away, but U's standing move carried n4: it stays in tc,
        // which goes home to T.
        {"with the group it lay in when noted, home to where that group came from",
         {{'T', "tc,n3"}, {'R', "r0"}, {'U', "uf"}},
         [](LetteredDocuments& documents) {
             documents.moveToTop('R', "tc");
             documents.insert('R', "n4", "tc");
             documents.move('T', "tc", "n3");
             documents.move('U', "n3", "uf");
             documents.undo('T');
             documents.remove('R', "tc");
             documents.revert('R');
         },
         'T',
         "tc[n4]"},
        // R's move put ra into its new n2, which S carried into sc, saved there, and gave back with
        // its Undo. R's discard takes n1 out, and its end brings n2 back into sc before ra.
        {"into a place that the discard's end brought back first",
         {{'R', "ra[rb],re"}, {'W', "wb"}, {'S', "sc"}},
         [](LetteredDocuments& documents) {
             documents.move('W', "ra", "wb");
             documents.save('R');
             documents.insert('R', "n1[n2]", "re");
             documents.move('R', "ra", "n2");
             documents.move('S', "n2", "sc");
             documents.save('S');
             documents.undo('S');
             documents.closeWithDontSave({'W'});
             documents.undo('R');
             documents.closeWithDontSave({'R'});
         },
         'S',
         "sc[n2[ra[rb]]]"},
        // Guard: B's move of z, undone and redone since B's save, stands; B's file holds z there, and
        // it goes with B's tree rather than be copied into A.
        {"not past a move of its own document that its file holds",
         {{'A', "GA[x,y,z]"}, {'B', "GB[b]"}, {'C', "GC[c]"}},
         [](LetteredDocuments& documents) {
             documents.move('B', "x", "GB");
             documents.move('B', "y", "GB");
             documents.move('B', "z", "GB");
             documents.save('B');
             documents.move('B', "y", "GC");
             documents.undo('B');
             documents.undo('B');
             documents.redo('B');
             documents.closeWithDontSave({'C'});
             documents.closeWithDontSave({'B'});
         },
         'A',
         "GA"},
        // I's move took hc from H, and I closed saved without it.
        {"past a move whose history has closed",
         {{'H', "ha[hb,hc]"}, {'I', "id"}, {'L', "le"}},
         [](LetteredDocuments& documents) {
             documents.move('I', "hc", "id");
             documents.move('L', "id", "le");
             documents.closeWithSave('I');
             documents.save('H');
             documents.closeWithDontSave({'L'});
         },
         'H',
         "ha[hb,hc]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LetteredDocuments documents(row.documents);
        row.steps(documents);
        EXPECT_EQ(documents.outline(row.kept), QString::fromUtf8(row.outline));
    }
}

// a0 went from A into B and on into C; every document was saved, then C's and B's Undos brought it
// back into A, saved without it. A's discard brings a0 back into B; B's discard, or a Revert in their
// place, sends it on along the whole way it came by, to C's CB where C's Undo took it from, however
// many documents it passed through and however the discards come.
TEST(KWTDataEntryUndoables, WhatTheEndOfADiscardBroughtBackKeepsTheWayItCameBy)
{
    struct Row
    {
        const char* name;
        bool throughD = false;
        std::function<void(LetteredDocuments&)> discards;
        const char* inC = "CB[a0,c0]";
    };
    const auto dontSaveAThenB = [](LetteredDocuments& documents) {
        documents.closeWithDontSave({'A'});
        EXPECT_EQ(documents.outline('B'), "BB[a0,b0]");
        documents.closeWithDontSave({'B'});
    };
    const Row rows[] = {
        {"three documents, A then B closed with Don't Save", false, dontSaveAThenB},
        {"four documents, A then B closed with Don't Save", true, dontSaveAThenB},
        {"A then B reverted",
         false,
         [](LetteredDocuments& documents) {
             documents.revert('A');
             EXPECT_EQ(documents.outline('B'), "BB[a0,b0]");
             documents.revert('B');
         }},
        // C removes CB once its Undo has given a0 back: a0 never lay in CB when C removed it, so it
        // comes to C's top level, where the user sees it.
        {"C's CB removed after its Undo",
         false,
         [&dontSaveAThenB](LetteredDocuments& documents) {
             documents.remove('C', "CB");
             dontSaveAThenB(documents);
         },
         "a0"},
        // Guard: both thrown away together.
        {"A and B closed together at Quit", false,
         [](LetteredDocuments& documents) { documents.closeWithDontSave({'A', 'B'}); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LetteredDocuments documents(
            {{'A', "AB[a0,a1,a2]"}, {'B', "BB[b0]"}, {'C', "CB[c0]"}, {'D', row.throughD ? "DB[d0]" : "d0"}});
        documents.move('B', "a0", "BB");
        documents.move('C', "a0", "CB");
        if (row.throughD)
            documents.move('D', "a0", "DB");
        for (const char letter : {'A', 'B', 'C', 'D'})
            documents.save(letter);
        if (row.throughD)
            documents.undo('D');
        documents.undo('C');
        documents.undo('B');
        ASSERT_EQ(documents.outline('A'), "AB[a0,a1,a2]");
        row.discards(documents);
        EXPECT_EQ(documents.outline('C'), QString::fromLatin1(row.inC));
    }
}

// a0 went from A into C; A was saved without it and then read anew (Revert), or closed and opened
// again. When C throws its changes away, a0 goes into the group of the window that read A's file
// that stands for the group it came from: the one at the same place in that file.
TEST(KWTDataEntryUndoables, AnEntryGoesBackIntoTheWindowThatReadTheFileOfTheTreeItCameFrom)
{
    struct Row
    {
        const char* name;
        const char* a;
        const char* moved;
        std::function<void(LetteredDocuments&)> afterMove;
        std::function<void(LetteredDocuments&)> discard;
        const char* inA;
        const char* inC = "CB[c0]";
    };
    const auto saveChangeAndRevertA = [](LetteredDocuments& documents) {
        documents.save('A');
        documents.move('A', "a2", "AB");
        documents.revert('A');
    };
    const auto dontSaveC = [](LetteredDocuments& documents) { documents.closeWithDontSave({'C'}); };
    const auto revertC = [](LetteredDocuments& documents) { documents.revert('C'); };
    const Row rows[] = {
        {"A reverted, then C", "AB[a0,a1,a2]", "a0", saveChangeAndRevertA, revertC, "AB[a0,a1,a2]"},
        {"A reverted, then C closed with Don't Save", "AB[a0,a1,a2]", "a0", saveChangeAndRevertA, dontSaveC,
         "AB[a0,a1,a2]"},
        {"A reverted, then Quit saving A and throwing C away", "AB[a0,a1,a2]", "a0", saveChangeAndRevertA,
         [](LetteredDocuments& documents) {
             documents.save('A');
             documents.closeWithDontSave({'C'});
         },
         "AB[a0,a1,a2]"},
        {"A's whole AB, A reverted, then C", "AB[a0,a1],AX[x0]", "AB",
         [](LetteredDocuments& documents) {
             documents.save('A');
             documents.moveToTop('A', "x0");
             documents.revert('A');
         },
         revertC, "AB[a0,a1],AX[x0]"},
        {"A closed and opened again, then C closed with Don't Save", "AB[a0,a1,a2]", "a0",
         [](LetteredDocuments& documents) {
             documents.closeWithSave('A');
             documents.openAgain('A');
         },
         dontSaveC, "AB[a0,a1,a2]"},
        {"A's file opened again and edited, then C closed with Don't Save", "AB[a0,a1,a2]", "a0",
         [](LetteredDocuments& documents) {
             documents.closeWithSave('A');
             documents.openAgain('A');
             documents.moveToTop('A', "a2");
         },
         dontSaveC, "AB[a0,a1],a2"},
        {"a new group made at A's top after its Revert", "AB[a0,a1,a2]", "a0",
         [&](LetteredDocuments& documents) {
             saveChangeAndRevertA(documents);
             documents.insert('A', "NG", nullptr, 0);
         },
         dontSaveC, "NG,AB[a0,a1,a2]"},
        // AX left A after A's save: AB is second in A's file, and so in the window that read it.
        {"A's other group dragged away before A's Revert", "AX[x0],AB[a0,a1,a2]", "a0",
         [](LetteredDocuments& documents) {
             documents.save('A');
             documents.move('D', "AX", "DG");
             documents.revert('A');
         },
         dontSaveC, "AX[x0],AB[a0,a1,a2]"},
        // AB is in no file A saved since it was removed: a0 comes to A's top level.
        {"A's AB removed and saved before A's Revert", "AB[a0,a1,a2],AY", "a0",
         [](LetteredDocuments& documents) {
             documents.remove('A', "AB");
             documents.save('A');
             documents.moveToTop('A', "AY");
             documents.revert('A');
         },
         dontSaveC, "a0,AY"},
        // The file A read anew still holds a0: the window shows the file's copy, and C's goes with
        // C's changes.
        {"A not saved before its Revert, C closed with Don't Save", "AB[a0,a1,a2]", "a0",
         [](LetteredDocuments& documents) {
             documents.move('A', "a2", "AB");
             documents.revert('A');
         },
         dontSaveC, "AB[a0,a1,a2]"},
        {"A not saved before its Revert, a0 removed in A, C closed with Don't Save", "AB[a0,a1,a2]", "a0",
         [](LetteredDocuments& documents) {
             documents.move('A', "a2", "AB");
             documents.revert('A');
             documents.remove('A', "a0");
         },
         dontSaveC, "AB[a1,a2]"},
        // C's own discard decided a0: it returned it into A, saved without it, and A's Don't Save
        // then throws it away with A's changes, as the user answered.
        {"C's Don't Save returning a0 into A, C opened again, A closed with Don't Save", "AB[a0,a1,a2]", "a0",
         [](LetteredDocuments& documents) {
             documents.save('A');
             documents.closeWithDontSave({'C'});
             ASSERT_EQ(documents.outline('A'), "AB[a0,a1,a2]");
             documents.openAgain('C');
         },
         [](LetteredDocuments& documents) { documents.closeWithDontSave({'A'}); }, "AB[a1,a2]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LetteredDocuments documents({{'A', row.a}, {'C', "CB[c0]"}, {'D', "DG"}});
        documents.move('C', row.moved, "CB");
        row.afterMove(documents);
        row.discard(documents);
        EXPECT_EQ(documents.outline('A'), QString::fromLatin1(row.inA));
        EXPECT_EQ(documents.outline('C'), QString::fromLatin1(row.inC));
    }
}

// a0 went from A into B; A was saved without it, B's Undo put it back into A, and B then read its
// file anew. A's discard sends a0 into the B that read the file, to BB where B's Undo took it from.
TEST(KWTDataEntryUndoables, AnEntryReturnedFromARevertedDocumentGoesBackIntoItsNewTree)
{
    LetteredDocuments documents({{'A', "AB[a0,a1,a2]"}, {'B', "BB[b0]"}});
    documents.move('B', "a0", "BB");
    documents.save('A');
    documents.undo('B');
    documents.revert('B');
    documents.closeWithDontSave({'A'});
    EXPECT_EQ(documents.outline('B'), "BB[a0,b0]");
}

// A selection that holds a group and members of it or of a group inside it, in any order: its Undo
// puts the members back once their group is back, in their order, as often as it is redone and
// undone.
TEST(KWTDataEntryUndoables, TheUndoOfASelectionWithAGroupAndMembersInsideItKeepsTheirOrder)
{
    struct Row
    {
        const char* name;
        char history;
        std::initializer_list<const char*> selection;
    };
    const char* const before = "sa[sb[ae[r,q,s2,af]],sc],pd,pf[pg,n1[n2],pa,n4]";
    for (const Row& row : {Row{"members of an inner group, into another document", 'S', {"r", "q", "sb"}},
                           Row{"members of an inner group, within the document", 'P', {"r", "q", "sb"}},
                           Row{"members out of their order, into another document", 'S', {"n1", "pg", "pf"}},
                           Row{"members out of their order, within the document", 'P', {"n1", "pg", "pf"}}}) {
        SCOPED_TRACE(row.name);
        LetteredDocuments documents{{'P', before}, {'S', "sd"}};
        documents.move(row.history, row.selection, row.history == 'S' ? "sd" : "pd");
        for (int round = 0; round < 3; ++round) {
            documents.undo(row.history);
            EXPECT_EQ(documents.outline('P'), before);
            EXPECT_EQ(documents.outline('S'), "sd");
            documents.redo(row.history);
        }
    }
}

// B dragged several barcodes of A's AB onto BB, A was saved without them and B's Undo put them back:
// A's discard brings them back into BB in the order the drag left them there.
TEST(KWTDataEntryUndoables, ARunThatTheEndOfADiscardBringsBackKeepsItsOrder)
{
    struct Row
    {
        const char* name;
        const char* a;
        std::initializer_list<const char*> moved;
        const char* inB;
    };
    const Row rows[] = {
        {"three barcodes", "AB[x1,x2,x3,a9]", {"x1", "x2", "x3"}, "BB[x1,x2,x3,b0]"},
        {"every other barcode of ten", "AB[x0,x1,x2,x3,x4,x5,x6,x7,x8,x9]", {"x0", "x2", "x4", "x6", "x8"},
         "BB[x0,x2,x4,x6,x8,b0]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LetteredDocuments documents({{'A', row.a}, {'B', "BB[b0]"}});
        documents.move('B', row.moved, "BB");
        const QString afterDrag = documents.outline('B');
        documents.save('A');
        documents.undo('B');
        documents.closeWithDontSave({'A'});
        EXPECT_EQ(documents.outline('B'), afterDrag);
        EXPECT_EQ(documents.outline('B'), QString::fromLatin1(row.inB));
    }
}

// x1, x2 and x3 went from A into B's BB, and B's Undo gave them back after A's save; B then carried
// x2 into A's AC and its group G, holding BB, into A's AB. A's Don't Save puts all at risk: x2, noted
// before G, finds BB only once G has come back, after x1 and x3 went in, and takes its place
// between them.
TEST(KWTDataEntryUndoables, AnEntryOfARunThatFindsItsPlaceInALaterPassTakesItsPlaceInTheRun)
{
    LetteredDocuments documents({{'A', "AB[x1,x2,x3,a9],AC"}, {'B', "G[BB[b0]]"}});
    documents.move('B', {"x1", "x2", "x3"}, "BB");
    const QString afterDrag = documents.outline('B');
    documents.save('A');
    documents.undo('B');
    documents.move('B', "x2", "AC");
    documents.move('B', "G", "AB");
    documents.closeWithDontSave({'A'});
    EXPECT_EQ(documents.outline('B'), afterDrag);
    EXPECT_EQ(documents.outline('A'), "AB[a9],AC");
}

// B drags x1, x2 and x3 out of A's AB, and A removes the two barcodes that lay before them: B's Undo
// puts them back at AB's end, in their order.
TEST(KWTDataEntryUndoables, ARunGivenBackToAGroupThatHasFewerChildrenNowKeepsItsOrder)
{
    LetteredDocuments documents({{'A', "AB[a0,a1,x1,x2,x3]"}, {'B', "BB[b0]"}});
    documents.move('B', {"x1", "x2", "x3"}, "BB");
    documents.remove('A', "a0");
    documents.remove('A', "a1");
    documents.undo('B');
    EXPECT_EQ(documents.outline('A'), "AB[x1,x2,x3]");
}

// B drags x1, x2 and x3 out of A's AG; C drags x2 on, then x1 and x3; B's Undo finds none of them in
// BB. C's Undos send them on to AG, where B took them from, x1 and x3 first: x2 goes in between, where
// B's Undo would have put it.
TEST(KWTDataEntryUndoables, EntriesOfARunComingHomeOneAfterTheOtherRegainTheirOrder)
{
    LetteredDocuments documents({{'A', "AG[x1,x2,x3,a9]"}, {'B', "BB[b0]"}, {'C', "CC[c0]"}});
    documents.move('B', {"x1", "x2", "x3"}, "BB");
    documents.move('C', {"x2"}, "CC");
    documents.move('C', {"x1", "x3"}, "CC");
    documents.undo('B');
    documents.undo('C');
    documents.undo('C');
    EXPECT_EQ(documents.outline('A'), "AG[x1,x2,x3,a9]");
    EXPECT_EQ(documents.outline('C'), "CC[c0]");
}

// c, untitled, drags B's BG into its CG and then its own c1 into BG; its Don't Save gives BG back to B
// and sends c1 home into CG, where c's answer decides it: BG comes back without c1.
TEST(KWTDataEntryUndoables, AnUntitledDocumentsOwnBarcodeSentHomeByItsDontSaveStaysOutOfWhatItGivesBack)
{
    LetteredDocuments documents({{'B', "BB[b0],BG[b1]"}, {'c', "CG[c1],CH"}});
    documents.move('c', {"BG"}, "CG");
    documents.move('c', {"c1"}, "BG");
    documents.closeWithDontSave({'c'});
    EXPECT_EQ(documents.outline('B'), "BB[b0],BG[b1]");
}

// B drags a2, u1 and a1 into its BD, and U carries BD on into its UE. A saves without them and B
// reverts; U's Undo sends each home on its own, and its Redo takes them again in the order they lay
// in BD; U's Don't Save then gives a1 and a2 back in A's order.
TEST(KWTDataEntryUndoables, ARedoOfAnUndoThatSentEntriesHomeTakesThemAgainInTheirOrder)
{
    LetteredDocuments documents({{'A', "AG[a1,a2,a9]"}, {'B', "BD"}, {'U', "UE[u1]"}});
    documents.move('B', {"a2", "u1", "a1"}, "BD");
    documents.move('U', "BD", "UE");
    documents.save('A');
    documents.revert('B');
    documents.undo('U');
    documents.redo('U');
    EXPECT_EQ(documents.outline('U'), "UE[BD[a2,u1,a1]]");
    documents.closeWithDontSave({'U', 'B'});
    EXPECT_EQ(documents.outline('A'), "AG[a1,a2,a9]");
}

// Q took R's b into its Q1 and R's ra into b; R carried b on to its top level, and Q reverted. R's
// Undo sends ra out of b to R's top level and then b back into ra, where it lay; the Redo undoes the
// two the other way round, b out of ra first: R shows b[ra] as before the Undo.
TEST(KWTDataEntryUndoables, ARedoUndoesWhatItsUndoDidTheOtherWayRound)
{
    LetteredDocuments documents({{'R', "ra[b]"}, {'Q', "Q1"}});
    documents.move('Q', "b", "Q1");
    documents.move('Q', "ra", "b");
    documents.moveToTop('R', "b");
    documents.revert('Q');
    EXPECT_EQ(documents.outline('R'), "b[ra]");
    documents.undo('R');
    EXPECT_EQ(documents.outline('R'), "ra[b]");
    documents.redo('R');
    EXPECT_EQ(documents.outline('R'), "b[ra]");
}

// B dragged x out of A's AG into its BG and removed it; A carried BG on to its top level and removed
// it. B's Undo of its removal finds BG in A's removal, which x did not lie in: x goes to A's top level
// rather than be held by nothing, and A's Undo brings BG back beside it.
TEST(KWTDataEntryUndoables, AnUndoneRemovalWhoseGroupAnotherDocumentRemovedPutsTheEntryAtThatDocumentsTopLevel)
{
    LetteredDocuments documents({{'A', "AG[x],a1"}, {'B', "BG,b1"}});
    documents.move('B', "x", "BG");
    documents.remove('B', "x");
    documents.moveToTop('A', "BG");
    documents.remove('A', "BG");
    documents.undo('B');
    EXPECT_EQ(documents.outline('A'), "AG,a1,x");
    documents.undo('A');
    EXPECT_EQ(documents.outline('A'), "AG,a1,BG,x");
}

// B drags x1 and x2 out of A's AB and gives them back, again and again: each return keeps only what
// adds a place to their way, and the way still leads a discard's end to BB, in their order.
TEST(KWTDataEntryUndoables, AWayOfManyReturnsThroughTheSamePlacesStillLeadsToThem)
{
    LetteredDocuments documents({{'A', "AB[x1,x2,a9]"}, {'B', "BB[b0]"}});
    for (int cycle = 0; cycle < 5; ++cycle) {
        documents.move('B', {"x1", "x2"}, "BB");
        documents.undo('B');
    }
    documents.move('B', {"x1", "x2"}, "BB");
    documents.save('A');
    documents.undo('B');
    documents.closeWithDontSave({'A'});
    EXPECT_EQ(documents.outline('A'), "AB[a9]");
    EXPECT_EQ(documents.outline('B'), "BB[x1,x2,b0]");
}

// A group and one of its members, dragged together from A's AB onto B's BB and given back by B's
// Undo after A's save, are both at risk when A throws its changes away: the group comes back first,
// with the member in it.
TEST(KWTDataEntryUndoables, AGroupAndItsMemberBothBroughtBackKeepTheMemberInTheGroup)
{
    LetteredDocuments documents({{'A', "AB[g[m1,m2],a9]"}, {'B', "BB[b0]"}});
    documents.move('B', {"g", "m1"}, "BB");
    documents.save('A');
    documents.undo('B');
    documents.closeWithDontSave({'A'});
    EXPECT_EQ(documents.outline('A'), "AB[a9]");
    EXPECT_EQ(documents.outline('B'), "BB[g[m1,m2],b0]");
}

// c1 came from C into A, which removed it and saved: A's Don't Save of a later change leaves it out
// (the user deleted it and saved), and C, whose file does not hold it, gets nothing back.
TEST(KWTDataEntryUndoables, ARemovalSavedBeforeADontSaveKeepsWhatItRemovedOut)
{
    LetteredDocuments documents({{'A', "AB[a0,a9]"}, {'C', "CG[c0,c1]"}});
    documents.move('A', {"c1"}, "AB");
    documents.save('C');
    documents.save('A');
    documents.remove('A', "c1");
    documents.save('A');
    documents.insert('A', "n", "AB");
    documents.closeWithDontSave({'A'});
    EXPECT_EQ(documents.outline('A'), "AB[a0,a9]");
    EXPECT_EQ(documents.outline('C'), "CG[c0]");
}

// x went from S into R's pc; R removed x, then pc, and P carried pc's group on and closed saved.
// R's discard undoes both removals, whose nodes lie in no open tree: x, which nothing else holds,
// goes home to sg rather than be lost with R's history. With P open, the removals put all back.
TEST(KWTDataEntryUndoables, WhatARemovalThatTheDiscardUndoesCannotPutBackGoesAlongItsWay)
{
    for (const bool isPClosed : {true, false}) {
        SCOPED_TRACE(isPClosed ? "P closed" : "P open");
        LetteredDocuments documents({{'S', "sg[x]"}, {'R', "ru[pc]"}, {'P', "pg"}});
        documents.move('R', "x", "pc");
        documents.remove('R', "x");
        documents.remove('R', "pc");
        documents.move('P', "ru", "pg");
        if (isPClosed)
            documents.closeWithSave('P');
        documents.save('S');
        documents.closeWithDontSave({'R'});
        EXPECT_EQ(documents.outline('S'), "sg[x]");
        if (!isPClosed) {
            EXPECT_EQ(documents.outline('P'), "pg[ru[pc]]");
        }
    }
}

// B removed g13 from its G11; D carried G11 into its G24 and removed G24. B's Don't Save undoes the
// removal of g13, whose group now lies in D's removed G24, where g13 did not lie when D removed it:
// g13 goes to D's top level, where the user sees it, and the Undo of D's removal brings G24 back as
// it was.
TEST(KWTDataEntryUndoables, ADiscardPutsNothingBackIntoAGroupRemovedSinceThatItDidNotLieIn)
{
    LetteredDocuments documents({{'B', "G11[g13,b12]"}, {'D', "G21[G24[d0]]"}});
    documents.remove('B', "g13");
    documents.move('D', {"G11"}, "G24");
    documents.remove('D', "G24");
    documents.closeWithDontSave({'B'});
    EXPECT_EQ(documents.outline('D'), "G21,g13");
    documents.undo('D');
    EXPECT_EQ(documents.outline('D'), "G21[G24[G11[b12],d0]],g13");
}

// a0 went from A's GA into C; A then removed GA (a1 and a2 inside) and was saved. C's discard puts
// a0 at A's top level, where the user sees it, rather than into GA, where it never lay while A
// removed it; A's Undo of the removal brings GA back beside it.
TEST(KWTDataEntryUndoables, NothingGoesIntoARemovedGroupItDidNotLieInWhenRemoved)
{
    LetteredDocuments documents({{'A', "GA[a0,a1,a2]"}, {'C', "CG[c0]"}});
    documents.move('C', "a0", "CG");
    documents.save('A');
    documents.remove('A', "GA");
    documents.save('A');
    documents.closeWithDontSave({'C'});
    EXPECT_EQ(documents.outline('A'), "a0");
    documents.undo('A');
    EXPECT_EQ(documents.outline('A'), "GA[a1,a2],a0");
}

// What lay in a document kept open when a discard began stays there, whatever the discard undoes:
// n20, made in B inside n18, went into F, n18 into D, and F's discard returned n20 into n18, in D. B's
// discard then throws n20's making away, but D shows n20, and D keeps it, as it is, changed in ways
// that leave no step, removed and put back by an Undo, or with n18 duplicated beside it.
TEST(KWTDataEntryUndoables, WhatLayInADocumentKeptOpenWhenADiscardBeganStaysThere)
{
    struct Row
    {
        const char* name;
        std::function<void(LetteredDocuments&)> inD;
        const char* after;
    };
    const Row rows[] = {
        {"nothing", [](LetteredDocuments&) {}, "dg[n18[n20]]"},
        {"n20 changed in the inspector", [](LetteredDocuments& documents) { documents.entry("n20")->setDescr("x"); },
         "dg[n18[n20]]"},
        {"n20 removed and put back by Undo",
         [](LetteredDocuments& documents) {
             documents.remove('D', "n20");
             documents.undo('D');
         },
         "dg[n18[n20]]"},
        {"n18 duplicated", [](LetteredDocuments& documents) { documents.duplicate('D', "n18"); },
         "dg[n18[n20],n18c[n20c]]"},
    };
    for (const bool isMadeTogether : {false, true}) {
        SCOPED_TRACE(isMadeTogether ? "n18 made with n20" : "n18 read from B's file");
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            LetteredDocuments documents(
                {{'B', isMadeTogether ? "bg" : "bg[n18]"}, {'F', "fg"}, {'D', "dg"}});
            if (isMadeTogether)
                documents.insert('B', "n18[n20]", "bg");
            else
                documents.insert('B', "n20", "n18");
            documents.move('F', "n20", "fg");
            documents.move('D', "n18", "dg");
            documents.closeWithDontSave({'F'});
            ASSERT_EQ(documents.outline('D'), "dg[n18[n20]]");
            row.inD(documents);
            documents.closeWithDontSave({'B'});
            EXPECT_EQ(documents.outline('D'), QString::fromLatin1(row.after));
        }
    }
}

// x, made in A, went into B, and A's Don't Save threw its making away; B moved it within B and undid
// that and its first drag, which left x in B. A document x never lay in closing leaves it there.
TEST(KWTDataEntryUndoables, ANewBarcodeLeftInADocumentStaysWhenADocumentItNeverLayInCloses)
{
    for (const bool isCEdited : {false, true}) {
        SCOPED_TRACE(isCEdited ? "C edited, closed with Don't Save" : "C closed unedited");
        LetteredDocuments documents({{'A', "ag"}, {'B', "bg,bh"}, {'C', "cg,ch"}});
        documents.insert('A', "x", "ag");
        documents.move('B', "x", "bg");
        documents.closeWithDontSave({'A'});
        documents.move('B', "x", "bh");
        documents.undo('B');
        documents.undo('B');
        ASSERT_EQ(documents.outline('B'), "bg[x],bh");
        if (isCEdited)
            documents.move('C', "ch", "cg");
        documents.closeWithDontSave({'C'});
        EXPECT_EQ(documents.outline('B'), "bg[x],bh");
    }
}

// e went from S into GG, which X had put into GN and K carried into GK with GN; S closed unedited, and
// K's Undo of e's drag left e where it was. X's discard takes e out of K: S's file holds it there, and
// keeping it would make a copy.
TEST(KWTDataEntryUndoables, AnEntryThatAClosedFileHoldsLeavesADocumentKeptOpen)
{
    LetteredDocuments documents({{'S', "GS[e,s1]"}, {'X', "GX[GN[n0]]"}, {'K', "GK[k0]"}, {'Z', "GZ[GG[g0]]"}});
    documents.move('X', "GG", "GN");
    documents.move('K', "GN", "GK");
    documents.move('K', "e", "GG");
    documents.closeWithDontSave({'S'});
    documents.undo('K');
    ASSERT_EQ(documents.outline('K'), "GK[GN[GG[e,g0],n0],k0]");
    documents.closeWithDontSave({'X'});
    EXPECT_FALSE(documents.outline('K').contains(QStringLiteral("e,"))) << documents.outline('K').toStdString();
    EXPECT_EQ(documents.outline('S'), "GS[e,s1]");
}

namespace {

constexpr unsigned randomHistorySeeds = 200;
constexpr int stepsPerRandomHistory = 60;
constexpr size_t mostOpenDocuments = 4;
// Longer histories among more documents show more of the shapes where several histories meet:
// every one of them is order-checked. About two minutes' worth.
constexpr unsigned longHistorySeeds = 1500;
constexpr int stepsPerLongHistory = 160;
constexpr size_t mostOpenDocumentsOfLongHistories = 5;
// Histories that also save and throw changes away run longer: their checks need moves carried on
// through documents and the discards after them.
constexpr unsigned discardingHistorySeeds = 200;
constexpr int stepsPerDiscardingHistory = 80;
// And chains of selections carried on and given back.
constexpr unsigned chainHistorySeeds = 200;
// The first of those also run again up to each run of closes with Don't Save and each Quit, to
// take the documents in other orders: each such run costs the history's steps once more.
constexpr unsigned orderCheckedSeeds = 100;

using EntrySet = std::unordered_set<const KWTDataEntry*>;
using WeakEntry = std::weak_ptr<KWTDataEntry>;
using WeakEntries = std::vector<WeakEntry>;
// Each file or tree by its name, with the places of its entries (see placementsBelow).
using FilesAndTrees = std::map<QString, QStringList>;

void collectEntriesBelow(const KWTDataEntry& node, KWTDataEntryList& entries)
{
    for (const KWTDataEntryPtr& child : node.subObjects()) {
        entries.push_back(child);
        collectEntriesBelow(*child, entries);
    }
}

KWTDataEntryList entriesBelow(const KWTDataEntry& node)
{
    KWTDataEntryList entries;
    collectEntriesBelow(node, entries);
    return entries;
}

// The root and every entry below it.
KWTDataEntryList nodesOf(const KWTDataEntry& root)
{
    KWTDataEntryList nodes{std::const_pointer_cast<KWTDataEntry>(root.shared_from_this())};
    collectEntriesBelow(root, nodes);
    return nodes;
}

// Where each entry below the root lies, as "entry<group" by name, sorted: what a file of the tree
// holds, sibling order aside. Entries that go back into one node from several documents may land
// there in another order, and that is no difference.
QStringList placementsBelow(const KWTDataEntry& root)
{
    QStringList placements;
    for (const KWTDataEntryPtr& entry : entriesBelow(root))
        placements.append(entry->name() + u'<' + entry->parent()->name());
    placements.sort();
    return placements;
}

// The entries that some file or tree holds, by name.
std::set<QString> namesIn(const FilesAndTrees& files)
{
    std::set<QString> names;
    for (const auto& [file, placements] : files)
        for (const QString& placement : placements)
            names.insert(placement.section(u'<', 0, 0));
    return names;
}

QString differenceOfFiles(const FilesAndTrees& history, const FilesAndTrees& other)
{
    QStringList names;
    for (const FilesAndTrees* files : {&history, &other})
        for (const auto& [name, placements] : *files)
            if (!names.contains(name))
                names.append(name);
    QStringList differences;
    for (const QString& name : std::as_const(names)) {
        const QStringList first = history.contains(name) ? history.at(name) : QStringList();
        const QStringList second = other.contains(name) ? other.at(name) : QStringList();
        if (first == second)
            continue;
        QStringList onlyFirst;
        QStringList onlySecond;
        std::set_difference(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(onlyFirst));
        std::set_difference(second.begin(), second.end(), first.begin(), first.end(), std::back_inserter(onlySecond));
        const auto listed = [](const QStringList& placements) {
            return placements.isEmpty() ? QStringLiteral("none") : placements.join(u' ');
        };
        differences.append(QStringLiteral("%1 holds %2 in the history's order where this one holds %3")
                               .arg(name, listed(onlyFirst), listed(onlySecond)));
    }
    return differences.join(QStringLiteral("; "));
}

// What the latest step of a history will do when it is replayed, as the rules have it: take its own
// entries out (and with them only what they held when the step put them there or took them out),
// put its own entries back, or move entries between open trees. It names the user's step that it
// undoes or redoes.
struct ExpectedReplay
{
    enum class Kind { TakeOut, PutBack, Move };
    Kind kind = Kind::Move;
    WeakEntries entries;
    WeakEntries held{}; // for a take-out
    size_t userStep = 0;
};

WeakEntries weakEntries(const KWTDataEntryList& entries)
{
    return {entries.begin(), entries.end()};
}

WeakEntries weakEntriesBelow(const KWTDataEntryList& entries)
{
    WeakEntries held;
    for (const KWTDataEntryPtr& entry : entries)
        for (const KWTDataEntryPtr& member : entriesBelow(*entry))
            held.push_back(member);
    return held;
}

QString namesOf(const EntrySet& entries)
{
    QStringList names;
    for (const KWTDataEntry* entry : entries)
        names.append(entry->name());
    names.sort();
    return names.join(u',');
}

// One step of a random history as the user takes it, naming documents by number and entries and
// nodes by name (no two alike in a history), so that the history can run again from its steps
// with some of them in another order.
struct HistoryStep
{
    enum class Kind {
        Open,
        Close,
        Move,
        Insert,
        Remove,
        Undo,
        Redo,
        Save,
        CloseWithSave,
        CloseWithDontSave,
        Revert,
        Quit,
        Reopen, // document names the file, which no open document has
        SaveAs
    };
    enum class Answer { Save, DontSave, NotAsked };
    Kind kind = Kind::Open;
    int document = 0;
    QString node{};
    QStringList entries{}; // moved or removed, by name; inserted, as outlines
    qsizetype index = 0; // where a move or an insertion drops, where a removal starts
    qsizetype length = 0; // how many a removal takes by its range; 0 takes the one entry
    std::vector<std::pair<int, Answer>> answers{}; // Quit: each document's answer, in list order
};
using HistoryScript = std::vector<HistoryStep>;

// Documents, each with its own history, whose steps reach into each other's trees: random moves
// within and between trees, insertions of new entries and groups, removals, undo and redo in any
// document, documents closing and opening. After every step it checks the rules each opposite
// keeps, that every entry is in one place at most with a true parent link, and that each history's
// saved point lies where the test's own record of saves and steps puts it.
// With discards, documents are also saved, saved as new files and throw their changes away as the
// application has them do: closed with Don't Save, reverted to their files, or several together at
// Quit; files whose documents closed are opened again into new trees; a group is removed and then the
// group that held it; and moves often carry an entry that a move brought from another document on
// into a third. The test keeps its own
// record of the files, and checks two outcomes without saying where an entry goes back: closes with
// Don't Save that follow each other, and the documents of a Quit, give the same files in any order
// (the history runs again from its steps to compare); and no entry is lost: one whose file placed
// it in a node that lies in an open tree comes back, once every step that moved it or took it out
// since has been undone or thrown away, into an open tree or at least stays in some file.
class RandomHistory
{
public:
    // With discards, the histories of a given seed draw their steps as they did before files were
    // opened again, saved as new files and removed groups removed again, so that a history named by
    // its seed stays that history; the latest mix draws those too.
    // Chains: selections of several barcodes dragged out of one group, carried on through three and
    // four documents, saved, given back by Undos and discards one after another.
    enum class Mix { Edits, EditsSavesAndDiscards, EditsSavesDiscardsAndFiles, Chains };

    // Draws its steps from the seed; a run again takes them from a script instead. Histories whose
    // documents are more than the usual ones are all order-checked.
    RandomHistory(unsigned seed, Mix mix, size_t mostOpen = mostOpenDocuments, bool isRunAgain = false)
        : m_random(seed)
        , m_orderRandom(seed)
        , m_seed(seed)
        , m_mix(mix)
        , m_mostOpen(mostOpen)
        , m_isRunAgain(isRunAgain)
    {
        if (isRunAgain)
            return;
        const size_t count = 2 + pick(m_mostOpen - 1);
        while (m_documents.size() < count)
            takeStep({HistoryStep::Kind::Open});
    }
    RandomHistory(const RandomHistory&) = delete;
    RandomHistory& operator=(const RandomHistory&) = delete;

    // Answers what the first step that broke a rule did wrong, or nothing.
    QString run(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            const HistoryStep next = m_mix == Mix::Edits ? drawEdit()
                : m_followingRemoval.isEmpty()           ? drawStepWithDiscards()
                                                         : removalOf(std::exchange(m_followingRemoval, {}));
            QString problem = next.kind == HistoryStep::Kind::Open || next.kind == HistoryStep::Kind::CloseWithDontSave
                ? QString()
                : checkOrderOfCloses();
            if (problem.isEmpty())
                problem = takeStep(next);
            if (problem.isEmpty() && next.kind == HistoryStep::Kind::Quit)
                problem = checkOrderOfQuit();
            while (problem.isEmpty() && hasDiscards() && m_documents.size() < 3)
                problem = takeStep(drawOpen());
            if (!problem.isEmpty())
                return problem;
        }
        return checkOrderOfCloses();
    }
    QString log() const { return m_log.join(u'\n'); }
    // The orders of closes that gave other files with no entry lost, where those are reported rather
    // than failed.
    const QStringList& orderDifferences() const { return m_orderDifferences; }
    // The discards whose end had to bring back what the rule would have lost.
    const QStringList& checkActions() const { return m_checkActions; }
    // The entries that came into a tree thrown away after its file took it in and went with it, for
    // want of any place they lay in since that a document kept open holds.
    const QStringList& wentWithTrees() const { return m_wentWithTrees; }

private:
    struct History
    {
        std::unique_ptr<Document> document;
        QString name; // its entries' prefix, as the log names it
        int number = 0; // names the history to its steps' open-tree check and to the script
        std::vector<ExpectedReplay> undoSteps;
        std::vector<ExpectedReplay> redoSteps;
        // How many of the oldest steps the file holds, by the test's own rule, and what it holds.
        qsizetype savedDepth = 0;
        QString savedOutline;
        bool isDiscarding = false;
        bool isThrownAway = false; // its changes thrown away, about to close or be read again
        int file = 0; // the file it was read from or last saved to
        int tree = 0; // a new one at each reading of a file
        UndoManager& undoManager() const { return document->undoManager; }
    };
    struct Snapshot
    {
        KWTDataEntryList entries; // keeps them alive while they are compared
        std::vector<const KWTDataEntry*> parents; // of the entries, in their order
        EntrySet set;
        // Whether the trees are as they were: the same entries in the same order with the same parents.
        bool operator==(const Snapshot& other) const { return entries == other.entries && parents == other.parents; }
    };
    // A step the user took, as the log names it, and whether it is done now: not once undone, nor
    // once a discard threw it away.
    struct UserStep
    {
        enum class Kind { Move, Insertion, Removal };
        Kind kind = Kind::Move;
        QString description;
        bool isDone = true;
        int document = 0; // whose history holds it
        int tree = 0; // that document's tree then
    };
    // What the test knows of an entry for the check that none is lost: the node that held it when a
    // file last took it in (its document's file read, or saved with it in the tree), and each user
    // step since that moved it or took it out, with the state in which that step keeps it away: done
    // (a move, a removal) or undone (an insertion, or a move made before the file took it in).
    struct EntryRecord
    {
        WeakEntry entry;
        WeakEntry origin{};
        QString originName{};
        std::vector<std::pair<size_t, bool>> steps{};
        int originTree = 0; // the tree that lay open then
        std::vector<WeakEntry> places{}; // each node it has come to lie in since, oldest first
    };
    // A file as the test records it: the document's tree as last written, and the entries that each
    // reading of it since then made of it. Each entry's name is noted with the tree that read or
    // wrote it: a tree that is open with this file as its document's file holds that entry itself.
    struct FileRecord
    {
        QString name;
        QStringList placements;
        QString outline{}; // what reading it gives
        std::map<QString, int> treeOf{};
        qint64 writes = 0; // its identity, as the documents' file question sees it
    };

    // The file as a read or save of it now finds it: the test names it by its number.
    FileStamp stampOf(int file) const
    {
        const auto found = m_files.find(file);
        return fileStamp(QStringLiteral("%1@%2").arg(file).arg(m_folder), found == m_files.end() ? 0 : found->second.writes);
    }

    size_t pick(size_t count) { return size_t(m_random() % count); }
    bool hasDiscards() const { return m_mix != Mix::Edits; }
    bool opensFilesAgain() const { return m_mix == Mix::EditsSavesDiscardsAndFiles || m_mix == Mix::Chains; }

    bool isOrderChecked() const
    {
        return !m_isRunAgain && hasDiscards() && (m_seed <= orderCheckedSeeds || m_mostOpen > mostOpenDocuments);
    }

    // Runs one step as it names its documents, entries and nodes, and checks the trees after it.
    QString takeStep(const HistoryStep& step)
    {
        m_script.push_back(step);
        QString problem = performStep(step);
        if (problem.isEmpty() && !m_isRunningAgainAsBefore)
            problem = checkTrees();
        // Run even where nothing else is checked: it lets go of each entry as it goes.
        if (problem.isEmpty() && hasDiscards())
            problem = checkNoEntryLost();
        if (step.kind != HistoryStep::Kind::Open && !m_isRunningAgainAsBefore)
            m_log.append(QStringLiteral("      ") + outlines());
        return problem;
    }

    QString performStep(const HistoryStep& step)
    {
        using Kind = HistoryStep::Kind;
        if (step.kind == Kind::Open) {
            openDocument();
            return {};
        }
        if (step.kind == Kind::Quit)
            return quit(step);
        if (step.kind == Kind::Reopen)
            return reopen(step.document);
        History* history = historyNumbered(step.document);
        if (!history)
            return QStringLiteral("the steps name document %1, which is not open").arg(step.document);
        switch (step.kind) {
        case Kind::Open:
        case Kind::Quit:
        case Kind::Reopen: break;
        case Kind::Close:
            m_log.append(QStringLiteral("close %1").arg(history->name));
            closeHistory(history->number);
            break;
        case Kind::Move: return moveNamed(*history, step);
        case Kind::Insert: return insertNamed(*history, step);
        case Kind::Remove: return removeNamed(*history, step);
        case Kind::Undo: return replayIn(*history, true);
        case Kind::Redo: return replayIn(*history, false);
        case Kind::Save: m_log.append(QStringLiteral("save %1").arg(history->name)); return save(*history);
        case Kind::SaveAs: return saveAs(*history);
        case Kind::CloseWithSave: {
            m_log.append(QStringLiteral("close %1, Save").arg(history->name));
            QString problem = save(*history);
            closeHistory(history->number);
            return problem;
        }
        case Kind::CloseWithDontSave: return closeWithDontSave(*history);
        case Kind::Revert: return revert(*history);
        }
        return {};
    }

    void openDocument()
    {
        static constexpr char letters[] = "pqrstuvwxyzabcdefghijklmo"; // n names the new entries
        constexpr int letterCount = int(sizeof letters - 1);
        const int opened = m_documentsOpened++;
        // The letters come round again in a long history; a number then keeps the names apart.
        QString name{QLatin1Char(letters[opened % letterCount])};
        if (opened >= letterCount)
            name += QString::number(opened / letterCount + 1);
        const QString outline = QStringLiteral("%1a[%1b,%1c],%1d,%1e[%1f[%1g]]").arg(name);
        const int file = ++m_filesMade;
        m_files[file].name = name.toUpper();
        m_documents.push_back({documentOf(name, outline, stampOf(file)), name, m_documentsOpened, {}, {}, 0, outline});
        m_documentNames.emplace(m_documentsOpened, name);
        m_log.append(QStringLiteral("open %1").arg(name));
        History& history = m_documents.back();
        history.file = file;
        history.tree = ++m_treesRead;
        noteFile(history);
    }

    // File > Open of a file whose document has closed: a new tree read from it, whose entries are
    // new ones, named apart from those that an earlier reading made of the file.
    QString reopen(int fileNumber)
    {
        const auto found = m_files.find(fileNumber);
        if (found == m_files.end()
            || std::any_of(m_documents.begin(), m_documents.end(),
                           [fileNumber](const History& history) { return history.file == fileNumber; }))
            return QStringLiteral("the steps open file %1, which is not there or open").arg(fileNumber);
        FileRecord& file = found->second;
        const int number = ++m_documentsOpened;
        const QString name = QStringLiteral("%1o%2").arg(file.name.toLower()).arg(number);
        m_log.append(QStringLiteral("open the file of %1 again as %2").arg(file.name, name));
        std::unique_ptr<Document> document = documentOf(name, file.outline, stampOf(fileNumber));
        for (const KWTDataEntryPtr& entry : entriesBelow(*document->root))
            entry->setName(entry->name() + QStringLiteral("o%1").arg(number));
        const QString outline = document->outline();
        m_documents.push_back({std::move(document), name, number, {}, {}, 0, outline});
        m_documentNames.emplace(number, name);
        History& history = m_documents.back();
        history.file = fileNumber;
        history.tree = ++m_treesRead;
        noteCopiesRead(file, history.tree, QStringLiteral("o%1").arg(number));
        file.placements.append(placementsBelow(*history.document->root));
        noteTreeInFile(history, file);
        noteEntriesAsRead(history);
        return {};
    }

    // Save As to a new name: the file the document had keeps what it last held.
    QString saveAs(History& history)
    {
        history.file = ++m_filesMade;
        m_files[history.file].name = QStringLiteral("%1s%2").arg(history.document->root->name()).arg(history.file);
        m_log.append(QStringLiteral("save %1 as %2").arg(history.name, m_files[history.file].name));
        return save(history);
    }

    // A document as read from its file.
    static std::unique_ptr<Document> documentOf(const QString& name, const QString& outline, const FileStamp& file)
    {
        auto document = std::make_unique<Document>(outline);
        document->root->setName(name.toUpper());
        noteSavedTree(*document->root, file);
        return document;
    }

    void closeHistory(int number)
    {
        std::erase_if(m_documents, [number](const History& history) { return history.number == number; });
    }

    const History* historyNumbered(int number) const
    {
        const auto found = std::find_if(m_documents.begin(), m_documents.end(),
                                        [number](const History& history) { return history.number == number; });
        return found == m_documents.end() ? nullptr : &*found;
    }

    History* historyNumbered(int number) { return const_cast<History*>(std::as_const(*this).historyNumbered(number)); }

    const History* historyWithRoot(const KWTDataEntry& root) const
    {
        const auto found = std::find_if(m_documents.begin(), m_documents.end(), [&root](const History& history) {
            return history.document->root.get() == &root;
        });
        return found == m_documents.end() ? nullptr : &*found;
    }

    // The history whose tree holds the node now, by true parent links; none for a node outside every
    // listed tree.
    const History* holderOf(const KWTDataEntry& node) const
    {
        const KWTDataEntry* current = &node;
        KWTDataEntryPtr ancestor;
        while (KWTDataEntryPtr parent = current->parent()) {
            if (parent->indexOfObject(current) < 0)
                return nullptr;
            ancestor = std::move(parent);
            current = ancestor.get();
        }
        return historyWithRoot(*current);
    }

    // How a history's steps see a tree, as the application answers them: the trees of listed
    // documents are open, but while the history throws its changes away the others' only take
    // entries back; a tree whose changes were thrown away is left alone.
    OpenTrees treesSeenBy(const History& history) const
    {
        const auto ownTree = [this, number = history.number]() -> KWTDataEntryPtr {
            const History* own = historyNumbered(number);
            return own ? own->document->root : nullptr;
        };
        const auto access = [this, number = history.number](const KWTDataEntry& root) {
            const History* asking = historyNumbered(number);
            const History* holder = historyWithRoot(root);
            if (!asking || !holder)
                return TreeAccess::Closed;
            if (holder->isThrownAway)
                return TreeAccess::ThrownAway;
            if (!asking->isDiscarding)
                return TreeAccess::Open;
            return holder == asking ? TreeAccess::ThrowingAway : TreeAccess::ReturnsOnly;
        };
        return {access, ownTree};
    }

    // The node of that name in the history's tree, its root included.
    static KWTDataEntryPtr nodeNamed(const History& history, const QString& name)
    {
        const KWTDataEntryPtr& root = history.document->root;
        return root->name() == name ? root : entryNamed(*root, name);
    }

    KWTDataEntryPtr entryInOpenTrees(const QString& name) const
    {
        for (const History& history : m_documents)
            if (!history.isThrownAway)
                if (KWTDataEntryPtr entry = entryNamed(*history.document->root, name))
                    return entry;
        return nullptr;
    }

    History& anyDocument() { return m_documents[pick(m_documents.size())]; }

    KWTDataEntryPtr anyNodeOf(const History& history)
    {
        KWTDataEntryList nodes = entriesBelow(*history.document->root);
        nodes.push_back(history.document->root);
        return nodes[pick(nodes.size())];
    }

    // The entries of the trees that steps may change: those not thrown away.
    Snapshot snapshot() const
    {
        Snapshot snapshot;
        snapshot.entries.reserve(128);
        for (const History& history : m_documents)
            if (!history.isThrownAway)
                collectEntriesBelow(*history.document->root, snapshot.entries);
        snapshot.set = EntrySet(snapshot.entries.size());
        snapshot.parents.reserve(snapshot.entries.size());
        for (const KWTDataEntryPtr& entry : snapshot.entries) {
            snapshot.set.insert(entry.get());
            snapshot.parents.push_back(entry->parent().get());
        }
        return snapshot;
    }

    // The entries that lie in another node than before, or that came into the open trees.
    static EntrySet placedAnew(const Snapshot& before, const Snapshot& after)
    {
        std::unordered_map<const KWTDataEntry*, const KWTDataEntry*> parentsBefore;
        for (size_t index = 0; index < before.entries.size(); ++index)
            parentsBefore.emplace(before.entries[index].get(), before.parents[index]);
        EntrySet placed;
        for (size_t index = 0; index < after.entries.size(); ++index)
            if (const auto parent = parentsBefore.find(after.entries[index].get());
                parent == parentsBefore.end() || parent->second != after.parents[index])
                placed.insert(after.entries[index].get());
        return placed;
    }

    QString outlines() const
    {
        QStringList parts;
        for (const History& history : m_documents)
            parts.append(QStringLiteral("%1%2: %3")
                             .arg(history.name)
                             .arg(history.isThrownAway ? QStringLiteral(" (thrown away)") : QString())
                             .arg(history.document->outline()));
        return parts.join(QStringLiteral("; "));
    }

    HistoryStep drawEdit()
    {
        const size_t roll = pick(100);
        if (roll < 30)
            return drawMove();
        if (roll < 45)
            return drawInsert();
        if (roll < 57)
            return drawRemove();
        if (roll < 77)
            return drawReplay(true);
        if (roll < 93)
            return drawReplay(false);
        if (roll < 97 && m_documents.size() > 1)
            return {HistoryStep::Kind::Close, m_documents[pick(m_documents.size())].number};
        if (m_documents.size() < m_mostOpen)
            return {HistoryStep::Kind::Open};
        return drawMove();
    }

    // The steps drawn with discards, each with its share of a hundred rolls; the rest open a document
    // where one more may open, or else carry an entry on. The mix of the last change keeps its shares.
    enum class Draw {
        Move,
        Selection,
        CarryOn,
        Insert,
        Remove,
        RemovalInsideARemoval,
        Undo,
        Redo,
        Save,
        SaveAs,
        CloseWithDontSave,
        Revert,
        Quit,
        CloseWithSave
    };
    using Shares = std::vector<std::pair<Draw, size_t>>;

    HistoryStep drawStepWithDiscards()
    {
        using enum Draw;
        static const Shares sharesAsBefore = {{Move, 10},  {CarryOn, 28}, {Insert, 8},       {Remove, 5},
                                              {Undo, 10},  {Redo, 6},     {Save, 6},         {CloseWithDontSave, 8},
                                              {Revert, 5}, {Quit, 7},     {CloseWithSave, 2}};
        static const Shares shares = {
            {Move, 10},  {CarryOn, 26}, {Insert, 8},       {Remove, 4}, {RemovalInsideARemoval, 3},
            {Undo, 10},  {Redo, 6},     {Save, 5},         {SaveAs, 2}, {CloseWithDontSave, 7},
            {Revert, 4}, {Quit, 6},     {CloseWithSave, 2}};
        static const Shares chainShares = {{Selection, 14}, {CarryOn, 24}, {Undo, 16},
                                           {Redo, 4},       {Save, 8},     {Remove, 4},
                                           {Insert, 3},     {Move, 3},     {CloseWithDontSave, 10},
                                           {Revert, 6},     {Quit, 4},     {CloseWithSave, 2}};
        size_t roll = pick(100);
        for (const auto& [draw, share] : m_mix == Mix::Chains ? chainShares
                 : opensFilesAgain()                          ? shares
                                                              : sharesAsBefore) {
            if (roll < share)
                return drawOf(draw);
            roll -= share;
        }
        if (m_documents.size() < m_mostOpen)
            return drawOpen();
        return drawCarryOn();
    }

    HistoryStep drawOf(Draw draw)
    {
        using Kind = HistoryStep::Kind;
        switch (draw) {
        case Draw::Move: return drawMove();
        case Draw::Selection: return drawSelection();
        case Draw::CarryOn: return drawCarryOn();
        case Draw::Insert: return drawInsert();
        case Draw::Remove: return drawRemove();
        case Draw::RemovalInsideARemoval: return drawRemovalInsideARemoval();
        case Draw::Undo: return drawReplay(true);
        case Draw::Redo: return drawReplay(false);
        case Draw::Save: return {Kind::Save, anyDocument().number};
        case Draw::SaveAs: return {Kind::SaveAs, anyDocument().number};
        case Draw::CloseWithDontSave: return {Kind::CloseWithDontSave, anyDocumentToDiscard().number};
        case Draw::Revert: return {Kind::Revert, anyDocumentToDiscard().number};
        case Draw::Quit: return drawQuit();
        case Draw::CloseWithSave: return {Kind::CloseWithSave, anyDocument().number};
        }
        return drawCarryOn();
    }

    // A new document, or half the time File > Open of a file whose document has closed.
    HistoryStep drawOpen()
    {
        if (!opensFilesAgain())
            return {HistoryStep::Kind::Open};
        std::vector<int> closedFiles;
        for (const auto& [number, file] : m_files)
            if (std::none_of(m_documents.begin(), m_documents.end(),
                             [number](const History& history) { return history.file == number; }))
                closedFiles.push_back(number);
        if (closedFiles.empty() || pick(2) == 0)
            return {HistoryStep::Kind::Open};
        return {HistoryStep::Kind::Reopen, closedFiles[pick(closedFiles.size())]};
    }

    // Removes a group inside a group; the next step removes the outer group, so that the first
    // removal is held only inside the second.
    HistoryStep drawRemovalInsideARemoval()
    {
        const History& history = anyDocument();
        KWTDataEntryList inner;
        for (const KWTDataEntryPtr& entry : entriesBelow(*history.document->root))
            if (entry->objectCount() > 0 && entry->parent() != history.document->root)
                inner.push_back(entry);
        if (inner.empty())
            return drawRemove();
        const KWTDataEntryPtr group = inner[pick(inner.size())];
        const KWTDataEntryPtr outer = group->parent();
        m_followingRemoval = outer->name();
        return {HistoryStep::Kind::Remove, history.number, outer->name(), {}, outer->indexOfObject(group.get()), 0};
    }

    // The removal of the entry of that name from the node that holds it, where an open tree holds it.
    HistoryStep removalOf(const QString& name)
    {
        const KWTDataEntryPtr entry = entryInOpenTrees(name);
        const History* holder = entry ? holderOf(*entry) : nullptr;
        if (!holder)
            return drawStepWithDiscards();
        const KWTDataEntryPtr node = entry->parent();
        return {HistoryStep::Kind::Remove, holder->number, node->name(), {}, node->indexOfObject(entry.get()), 0};
    }

    HistoryStep drawMove()
    {
        const History& history = anyDocument();
        const KWTDataEntryPtr node = anyNodeOf(history);
        KWTDataEntryList candidates;
        for (const History& other : m_documents)
            collectEntriesBelow(*other.document->root, candidates);
        if (candidates.empty())
            return drawInsert();
        QStringList entries;
        for (size_t count = 1 + pick(3); count > 0 && !candidates.empty(); --count) {
            const size_t chosen = pick(candidates.size());
            entries.append(candidates[chosen]->name());
            candidates.erase(candidates.begin() + qsizetype(chosen));
        }
        const qsizetype index = qsizetype(pick(size_t(node->objectCount()) + 1));
        return {HistoryStep::Kind::Move, history.number, node->name(), entries, index};
    }

    // Drags two to four entries of one group, a run or every other one, onto a node of another
    // document, as a selection in a window is dragged.
    HistoryStep drawSelection()
    {
        std::vector<std::pair<const History*, KWTDataEntryPtr>> groups;
        for (const History& history : m_documents)
            for (const KWTDataEntryPtr& entry : entriesBelow(*history.document->root))
                if (entry->objectCount() >= 2)
                    groups.emplace_back(&history, entry);
        if (groups.empty() || m_documents.size() < 2)
            return drawMove();
        const auto& [from, group] = groups[pick(groups.size())];
        const qsizetype stride = 1 + qsizetype(pick(2));
        const qsizetype count =
            std::min<qsizetype>(2 + qsizetype(pick(3)), (group->objectCount() + stride - 1) / stride);
        const qsizetype first = qsizetype(pick(size_t(group->objectCount() - (count - 1) * stride)));
        QStringList entries;
        for (qsizetype taken = 0; taken < count; ++taken)
            entries.append(group->objectAtIndex(first + taken * stride)->name());
        std::vector<const History*> others;
        for (const History& history : m_documents)
            if (&history != from)
                others.push_back(&history);
        const History& history = *others[pick(others.size())];
        const KWTDataEntryPtr node = anyNodeOf(history);
        const qsizetype index = qsizetype(pick(size_t(node->objectCount()) + 1));
        return {HistoryStep::Kind::Move, history.number, node->name(), entries, index};
    }

    // Carries an entry that a move brought from another document on into a further one, or now and
    // then the group that holds it, as drags from window to window do.
    HistoryStep drawCarryOn()
    {
        std::erase_if(m_broughtIn, [](const WeakEntry& entry) { return entry.expired(); });
        KWTDataEntryList candidates;
        for (const WeakEntry& brought : m_broughtIn)
            if (const KWTDataEntryPtr entry = brought.lock(); entry && holderOf(*entry))
                candidates.push_back(entry);
        if (candidates.empty())
            return drawMove();
        // Mostly one of the latest, so that chains grow long.
        const size_t latest = std::min<size_t>(candidates.size(), 3);
        KWTDataEntryPtr entry =
            candidates[pick(4) == 0 ? pick(candidates.size()) : candidates.size() - 1 - pick(latest)];
        if (const KWTDataEntryPtr group = entry->parent(); pick(4) == 0 && group->parent())
            entry = group;
        const History* from = holderOf(*entry);
        std::vector<const History*> others;
        for (const History& history : m_documents)
            if (&history != from)
                others.push_back(&history);
        if (others.empty())
            return drawMove();
        const History& history = *others[pick(others.size())];
        const KWTDataEntryPtr node = anyNodeOf(history);
        const qsizetype index = qsizetype(pick(size_t(node->objectCount()) + 1));
        return {HistoryStep::Kind::Move, history.number, node->name(), {entry->name()}, index};
    }

    HistoryStep drawInsert()
    {
        const History& history = anyDocument();
        const KWTDataEntryPtr node = anyNodeOf(history);
        QStringList outlines;
        for (size_t count = 1 + pick(2); count > 0; --count) {
            QString outline = QStringLiteral("n%1").arg(++m_newEntries);
            QStringList members;
            for (size_t memberCount = pick(3); memberCount > 0; --memberCount)
                members.append(QStringLiteral("n%1").arg(++m_newEntries));
            if (!members.isEmpty())
                outline += u'[' + members.join(u',') + u']';
            outlines.append(outline);
        }
        const qsizetype index = qsizetype(pick(size_t(node->objectCount()) + 1));
        return {HistoryStep::Kind::Insert, history.number, node->name(), outlines, index};
    }

    HistoryStep drawRemove()
    {
        const History& history = anyDocument();
        KWTDataEntryList nodes = entriesBelow(*history.document->root);
        nodes.push_back(history.document->root);
        std::erase_if(nodes, [](const KWTDataEntryPtr& node) { return node->objectCount() == 0; });
        if (nodes.empty())
            return drawInsert();
        const KWTDataEntryPtr node = nodes[pick(nodes.size())];
        const qsizetype location = qsizetype(pick(size_t(node->objectCount())));
        const qsizetype length = 1 + qsizetype(pick(size_t(node->objectCount() - location)));
        const bool removesOne = pick(2) == 0;
        return {HistoryStep::Kind::Remove, history.number, node->name(), {}, location, removesOne ? 0 : length};
    }

    HistoryStep drawReplay(bool isUndo)
    {
        std::vector<const History*> candidates;
        for (const History& history : m_documents)
            if (isUndo ? history.undoManager().canUndo() : history.undoManager().canRedo())
                candidates.push_back(&history);
        if (candidates.empty())
            return drawMove();
        return {isUndo ? HistoryStep::Kind::Undo : HistoryStep::Kind::Redo,
                candidates[pick(candidates.size())]->number};
    }

    // Quit with Don't Save for some documents, Save for some others and no question for the rest
    // (as if unedited), listed in any order.
    HistoryStep drawQuit()
    {
        std::vector<int> listed;
        for (const History& history : m_documents)
            listed.push_back(history.number);
        std::shuffle(listed.begin(), listed.end(), m_random);
        const size_t discarding = 1 + pick(listed.size());
        HistoryStep quit{HistoryStep::Kind::Quit};
        for (size_t index = 0; index < listed.size(); ++index) {
            using Answer = HistoryStep::Answer;
            const Answer answer = index < discarding ? Answer::DontSave
                : pick(2) == 0                       ? Answer::Save
                                                     : Answer::NotAsked;
            quit.answers.emplace_back(listed[index], answer);
        }
        std::shuffle(quit.answers.begin(), quit.answers.end(), m_random);
        return quit;
    }

    // Mostly a document whose unsaved moves carried entries that lie elsewhere now: its discard has
    // ways to follow, or to leave for another document's discard.
    History& anyDocumentToDiscard()
    {
        std::vector<History*> passing;
        for (History& history : m_documents) {
            const auto hasGoneOn = [this, &history](const WeakEntry& moved) {
                const KWTDataEntryPtr entry = moved.lock();
                return entry && holderOf(*entry) != &history;
            };
            for (size_t index = size_t(history.savedDepth); index < history.undoSteps.size(); ++index) {
                const ExpectedReplay& step = history.undoSteps[index];
                if (step.kind == ExpectedReplay::Kind::Move
                    && std::any_of(step.entries.begin(), step.entries.end(), hasGoneOn)) {
                    passing.push_back(&history);
                    break;
                }
            }
        }
        return passing.empty() || pick(3) == 0 ? anyDocument() : *passing[pick(passing.size())];
    }

    QString moveNamed(History& history, const HistoryStep& step)
    {
        const KWTDataEntryPtr node = nodeNamed(history, step.node);
        KWTDataEntryList entries;
        for (const QString& name : step.entries)
            if (KWTDataEntryPtr entry = entryInOpenTrees(name))
                entries.push_back(std::move(entry));
        if (!node || entries.size() != size_t(step.entries.size()))
            return QStringLiteral("the steps name a node or an entry that is not there");
        const QString description = QStringLiteral("move %1 into %2 at %3 (history %4)")
                                        .arg(RecordingDelegate::names(entries), node->name())
                                        .arg(step.index)
                                        .arg(history.name);
        m_log.append(description);
        KWTDataEntryList fromOtherTrees;
        for (const KWTDataEntryPtr& entry : entries)
            if (entry->rootObject() != node->rootObject())
                fromOtherTrees.push_back(entry);
        // Which move last took each entry out of its node, and its place among those it took from
        // there, in the node's order.
        ++m_moves;
        std::map<const KWTDataEntry*, std::vector<std::pair<qsizetype, QString>>> takenFrom;
        for (const KWTDataEntryPtr& entry : entries)
            if (const KWTDataEntryPtr parent = entry->parent())
                takenFrom[parent.get()].emplace_back(parent->indexOfObject(entry.get()), entry->name());
        for (auto& [parent, taken] : takenFrom) {
            std::sort(taken.begin(), taken.end());
            for (size_t rank = 0; rank < taken.size(); ++rank)
                m_lastTakenOut.insert_or_assign({taken[rank].second, parent->name()}, std::pair(m_moves, rank));
        }
        const Snapshot before = snapshot();
        const qsizetype depthBefore = history.undoManager().undoDepth();
        dataEntryMoveEntrysToIndex(history.undoManager(), node, entries, step.index, treesSeenBy(history));
        const Snapshot after = snapshot();
        if (after.set != before.set)
            return QStringLiteral("the move changed which entries the open trees hold");
        std::erase_if(entries, [&node](const KWTDataEntryPtr& entry) { return node->indexOfObject(entry.get()) < 0; });
        for (const KWTDataEntryPtr& entry : fromOtherTrees)
            if (node->indexOfObject(entry.get()) >= 0)
                m_broughtIn.push_back(entry);
        if (history.undoManager().undoDepth() > depthBefore)
            for (const KWTDataEntryPtr& entry : entries) {
                m_carriedBy[entry->name()].push_back(m_userSteps.size());
                for (const KWTDataEntryPtr& member : entriesBelow(*entry))
                    m_carriedBy[member->name()].push_back(m_userSteps.size());
            }
        return noteNewStep(history, depthBefore, before, after, {UserStep::Kind::Move, description},
                           {ExpectedReplay::Kind::Move, weakEntries(entries)});
    }

    QString insertNamed(History& history, const HistoryStep& step)
    {
        const KWTDataEntryPtr node = nodeNamed(history, step.node);
        if (!node)
            return QStringLiteral("the steps name a node that is not there");
        qsizetype position = 0;
        const KWTDataEntryList entries = entriesOfOutline(step.entries.join(u','), position);
        const QString description = QStringLiteral("insert %1 into %2 at %3 (history %4)")
                                        .arg(RecordingDelegate::names(entries), node->name())
                                        .arg(step.index)
                                        .arg(history.name);
        m_log.append(description);
        const ExpectedReplay expected{ExpectedReplay::Kind::TakeOut, weakEntries(entries), weakEntriesBelow(entries)};
        for (const KWTDataEntryPtr& entry : entries) {
            m_madeBy.emplace(entry->name(), m_userSteps.size());
            for (const KWTDataEntryPtr& member : entriesBelow(*entry))
                m_madeBy.emplace(member->name(), m_userSteps.size());
        }
        const Snapshot before = snapshot();
        const qsizetype depthBefore = history.undoManager().undoDepth();
        if (entries.size() == 1)
            dataEntryInsertEntryAtIndex(history.undoManager(), node, entries.front(), step.index, treesSeenBy(history));
        else
            dataEntryInsertEntrysAtIndex(history.undoManager(), node, entries, step.index, treesSeenBy(history));
        return noteNewStep(history, depthBefore, before, snapshot(), {UserStep::Kind::Insertion, description},
                           expected);
    }

    QString removeNamed(History& history, const HistoryStep& step)
    {
        const KWTDataEntryPtr node = nodeNamed(history, step.node);
        if (!node || step.index + std::max<qsizetype>(step.length, 1) > node->objectCount())
            return QStringLiteral("the steps name a node or a range that is not there");
        const TRVRange range{step.index, step.length};
        const KWTDataEntryList entries =
            step.length == 0 ? KWTDataEntryList{node->objectAtIndex(step.index)} : node->objectsInRange(range);
        const QString description = QStringLiteral("remove %1 from %2 (history %3)")
                                        .arg(RecordingDelegate::names(entries), node->name())
                                        .arg(history.name);
        m_log.append(description);
        const Snapshot before = snapshot();
        const qsizetype depthBefore = history.undoManager().undoDepth();
        if (step.length == 0)
            dataEntryRemoveEntry(history.undoManager(), node, entries.front(), treesSeenBy(history));
        else
            dataEntryRemoveEntrysInRange(history.undoManager(), node, range, treesSeenBy(history));
        return noteNewStep(history, depthBefore, before, snapshot(), {UserStep::Kind::Removal, description},
                           {ExpectedReplay::Kind::PutBack, weakEntries(entries), {}});
    }

    QString noteNewStep(History& history, qsizetype depthBefore, const Snapshot& before, const Snapshot& after,
                        UserStep userStep, ExpectedReplay expected)
    {
        if (history.undoManager().undoDepth() > depthBefore) {
            // What could be redone goes, and with it those steps of the file beyond this depth.
            history.savedDepth = std::min(history.savedDepth, depthBefore);
            history.redoSteps.clear();
            expected.userStep = m_userSteps.size();
            userStep.document = history.number;
            userStep.tree = history.tree;
            m_userSteps.push_back(std::move(userStep));
            noteEntriesMovedOrTakenOut(expected, before, after);
            notePlacesChanged(before, after);
            history.undoSteps.push_back(std::move(expected));
        } else if (after != before) {
            return QStringLiteral("the step changed the trees but registered no step");
        }
        return checkRecords(history);
    }

    QString checkRecords(const History& history) const
    {
        if (qsizetype(history.undoSteps.size()) != history.undoManager().undoDepth()
            || qsizetype(history.redoSteps.size()) != history.undoManager().redoDepth())
            return QStringLiteral("history %1 holds other steps than those taken").arg(history.name);
        if (history.undoManager().savedDepth() != history.savedDepth)
            return QStringLiteral("history %1 has its saved point at %2, but its file holds %3 of its steps")
                .arg(history.name)
                .arg(history.undoManager().savedDepth())
                .arg(history.savedDepth);
        return {};
    }

    QString replayIn(History& history, bool isUndo)
    {
        m_heldByRemovalsBefore = entriesHeldByRemovals();
        const Snapshot before = snapshot();
        if (isUndo)
            history.undoManager().undo();
        else
            history.undoManager().redo();
        return noteReplay(history, isUndo, before, snapshot(), {});
    }

    // The undo or redo of the history's latest step has run: checks what it did against the test's
    // record of that step, and keeps the record. The log shows an undo that a discard runs indented
    // under it.
    QString noteReplay(History& history, bool isUndo, const Snapshot& before, const Snapshot& after,
                       const QString& indent)
    {
        m_log.append(indent
                     + QStringLiteral("%1 in %2")
                           .arg(isUndo ? QStringLiteral("undo") : QStringLiteral("redo"))
                           .arg(history.name));
        std::vector<ExpectedReplay>& from = isUndo ? history.undoSteps : history.redoSteps;
        std::vector<ExpectedReplay>& inverses = isUndo ? history.redoSteps : history.undoSteps;
        if (from.empty())
            return QStringLiteral("history %1 holds other steps than those taken").arg(history.name);
        const ExpectedReplay expected = from.back();
        from.pop_back();
        // Where the step stood, counted as an undo depth: its own for an undo, the next for a redo.
        const qsizetype stepDepth = qsizetype(history.undoSteps.size()) + 1;
        const UndoManager& undoManager = history.undoManager();
        const bool registeredInverse =
            (isUndo ? undoManager.redoDepth() : undoManager.undoDepth()) > qsizetype(inverses.size());
        // A step that did nothing has left the history: if the file held it, it holds one fewer now.
        if (!registeredInverse && stepDepth <= history.savedDepth)
            --history.savedDepth;
        EntrySet removed;
        EntrySet added;
        std::copy_if(before.set.begin(), before.set.end(), std::inserter(removed, removed.end()),
                     [&after](const KWTDataEntry* entry) { return !after.set.contains(entry); });
        std::copy_if(after.set.begin(), after.set.end(), std::inserter(added, added.end()),
                     [&before](const KWTDataEntry* entry) { return !before.set.contains(entry); });
        // While documents throw their changes away, an undo of a move may decide what lies in
        // another document where no standing move put it: nothing a redo could come back to.
        if (!registeredInverse && after != before
            && !(history.isDiscarding && expected.kind == ExpectedReplay::Kind::Move))
            return QStringLiteral("the step changed the trees but left the history");

        KWTDataEntryList own;
        for (const std::weak_ptr<KWTDataEntry>& entry : expected.entries)
            if (KWTDataEntryPtr alive = entry.lock())
                own.push_back(alive);
        std::optional<ExpectedReplay> inverse;
        switch (expected.kind) {
        case ExpectedReplay::Kind::Move: {
            noteCarried(expected.userStep, isUndo ? KWTDataEntryList{} : own, before, after);
            // Entries inside a group that stays may follow their own ways, but only between open trees.
            // While documents throw their changes away, what lies in another document where no
            // standing move put it and has nowhere open to go goes with what they throw away. The
            // move's own entries may come back out of a removed group, with what they hold.
            EntrySet foreign;
            std::copy_if(added.begin(), added.end(), std::inserter(foreign, foreign.end()),
                         [&](const KWTDataEntry* entry) {
                             return !m_heldByRemovalsBefore.contains(entry)
                                 && std::none_of(own.begin(), own.end(), [entry](const KWTDataEntryPtr& ownEntry) {
                                        return ownEntry.get() == entry || entry->isDescendantOfNode(ownEntry.get());
                                    });
                         });
            if ((!removed.empty() && !history.isDiscarding) || !foreign.empty())
                return QStringLiteral("the move took %1 out of the open trees and brought %2 in")
                    .arg(namesOf(removed), namesOf(foreign));
            inverse = expected;
            break;
        }
        case ExpectedReplay::Kind::TakeOut: {
            EntrySet allowed;
            for (const KWTDataEntryPtr& entry : own)
                allowed.insert(entry.get());
            for (const std::weak_ptr<KWTDataEntry>& held : expected.held)
                if (const KWTDataEntryPtr alive = held.lock())
                    allowed.insert(alive.get());
            EntrySet foreign;
            std::copy_if(removed.begin(), removed.end(), std::inserter(foreign, foreign.end()),
                         [&allowed](const KWTDataEntry* entry) { return !allowed.contains(entry); });
            if (!added.empty() || !foreign.empty())
                return QStringLiteral("taking the step's entries out took %1 with them and brought %2 in")
                    .arg(namesOf(foreign), namesOf(added));
            if (registeredInverse == removed.empty())
                return QStringLiteral("taking the step's entries out took %1 and registered %2")
                    .arg(namesOf(removed), registeredInverse ? QStringLiteral("an opposite") : QStringLiteral("none"));
            std::erase_if(own, [&removed](const KWTDataEntryPtr& entry) { return !removed.contains(entry.get()); });
            inverse = ExpectedReplay{ExpectedReplay::Kind::PutBack, weakEntries(own), {}, expected.userStep};
            break;
        }
        case ExpectedReplay::Kind::PutBack: {
            EntrySet allowed;
            for (const KWTDataEntryPtr& entry : own) {
                allowed.insert(entry.get());
                for (const KWTDataEntryPtr& member : entriesBelow(*entry))
                    allowed.insert(member.get());
            }
            EntrySet foreign;
            std::copy_if(added.begin(), added.end(), std::inserter(foreign, foreign.end()),
                         [&allowed](const KWTDataEntry* entry) { return !allowed.contains(entry); });
            if (!removed.empty() || !foreign.empty())
                return QStringLiteral("putting the step's entries back brought %1 with them and took %2 out")
                    .arg(namesOf(foreign), namesOf(removed));
            // While documents throw their changes away, entries may go back into their node where it
            // lies in a removed group that an open document's removal keeps: out of the open trees,
            // but under the entry that removal's step holds.
            EntrySet putOutOfSight;
            if (history.isDiscarding)
                for (const KWTDataEntryPtr& entry : own)
                    if (const KWTDataEntryPtr node = entry->parent(); node && !after.set.contains(entry.get())
                        && node->indexOfObject(entry.get()) >= 0 && isHeldByARemoval(*entry))
                        putOutOfSight.insert(entry.get());
            if (registeredInverse == (added.empty() && putOutOfSight.empty()))
                return QStringLiteral("putting the step's entries back brought %1 and registered %2")
                    .arg(namesOf(added), registeredInverse ? QStringLiteral("an opposite") : QStringLiteral("none"));
            std::erase_if(own, [&added, &putOutOfSight](const KWTDataEntryPtr& entry) {
                return !added.contains(entry.get()) && !putOutOfSight.contains(entry.get());
            });
            inverse = ExpectedReplay{ExpectedReplay::Kind::TakeOut, weakEntries(own), weakEntriesBelow(own),
                                     expected.userStep};
            break;
        }
        }
        if (registeredInverse)
            inverses.push_back(std::move(*inverse));
        // An undo leaves the user's step undone even where it could do nothing; a redo that could do
        // nothing leaves it so too.
        UserStep& userStep = m_userSteps[expected.userStep];
        userStep.isDone = !isUndo && registeredInverse;
        noteEntriesMovedOrTakenOut(expected, before, after);
        notePlacesChanged(before, after);
        return checkRecords(history);
    }

    // Notes, for the loss check, the entries that the user's step has just moved to another group or
    // taken out of the open trees: it has taken them from where it found them while it stays done,
    // or undone. Where the opposite is noted already, the entry has come back. The undo of a move
    // that sends other entries than its own on along their ways brings them back too. A move, done,
    // carries the entries inside those it moves as well.
    void noteEntriesMovedOrTakenOut(const ExpectedReplay& replayed, const Snapshot& before, const Snapshot& after)
    {
        const UserStep& step = m_userSteps[replayed.userStep];
        const bool isMove = step.kind == UserStep::Kind::Move;
        EntrySet moved;
        for (size_t index = 0; index < before.entries.size(); ++index)
            if (after.set.contains(before.entries[index].get())
                && before.entries[index]->parent().get() != before.parents[index])
                moved.insert(before.entries[index].get());
        const auto isCarried = [&moved](const KWTDataEntry& entry) {
            for (KWTDataEntryPtr holder = entry.parent(); holder; holder = holder->parent())
                if (moved.contains(holder.get()))
                    return true;
            return false;
        };
        for (size_t index = 0; index < before.entries.size(); ++index) {
            const KWTDataEntryPtr& entry = before.entries[index];
            const bool isTakenOut = !after.set.contains(entry.get());
            const bool isMoved =
                moved.contains(entry.get()) || (isMove && step.isDone && !isTakenOut && isCarried(*entry));
            if (isMove ? !isMoved : !isTakenOut)
                continue;
            if (isMove && !step.isDone
                && std::none_of(replayed.entries.begin(), replayed.entries.end(),
                                [&entry](const WeakEntry& own) { return own.lock() == entry; }))
                continue;
            EntryRecord& record = recordOf(entry);
            const auto noted = [&record, &replayed](bool isDone) {
                return std::find(record.steps.begin(), record.steps.end(), std::pair(replayed.userStep, isDone))
                    != record.steps.end();
            };
            if (!noted(!step.isDone) && !noted(step.isDone))
                record.steps.emplace_back(replayed.userStep, step.isDone);
        }
    }

    // Notes each node an entry has come to lie in since a file last took it in, whatever put it
    // there: a discard must not throw away with its trees what lay in a document it keeps open since.
    void notePlacesChanged(const Snapshot& before, const Snapshot& after)
    {
        const EntrySet placed = placedAnew(before, after);
        for (const KWTDataEntryPtr& entry : after.entries) {
            if (!placed.contains(entry.get()))
                continue;
            EntryRecord& record = recordOf(entry);
            const KWTDataEntryPtr parent = entry->parent();
            if ((record.places.empty() ? record.origin : record.places.back()).lock() != parent)
                record.places.push_back(parent);
        }
    }

    // Notes what lies in the trees a discard throws away where their documents' files did not put it:
    // another document's step, a return or a move since brought it there.
    void noteEntriesCameIntoTreesThrownAway()
    {
        for (const History* history : m_discarding)
            for (const KWTDataEntryPtr& entry : entriesBelow(*history->document->root)) {
                const auto record = m_entries.find(entry->name());
                const bool isWhereItsFileHoldsIt = record != m_entries.end()
                    && record->second.origin.lock() == entry->parent() && record->second.originTree == history->tree;
                if (!isWhereItsFileHoldsIt)
                    m_cameIntoTreesThrownAway.try_emplace(entry->name(), entry);
            }
    }

    // Notes what a move carried as it ran again, itself or inside a group: what it carried when it
    // ran before counts no more once it is undone.
    void noteCarried(size_t userStep, const KWTDataEntryList& own, const Snapshot& before, const Snapshot& after)
    {
        for (auto& [name, moves] : m_carriedBy)
            std::erase(moves, userStep);
        const EntrySet placed = placedAnew(before, after);
        for (const KWTDataEntryPtr& entry : own) {
            if (!placed.contains(entry.get()))
                continue;
            m_carriedBy[entry->name()].push_back(userStep);
            for (const KWTDataEntryPtr& member : entriesBelow(*entry))
                m_carriedBy[member->name()].push_back(userStep);
        }
    }

    EntryRecord& recordOf(const KWTDataEntryPtr& entry)
    {
        return m_entries.try_emplace(entry->name(), EntryRecord{entry}).first->second;
    }

    QString save(History& history)
    {
        history.undoManager().noteSavedPoint();
        ++m_files[history.file].writes;
        noteSavedTree(*history.document->root, stampOf(history.file));
        history.savedDepth = qsizetype(history.undoSteps.size());
        history.savedOutline = history.document->outline();
        noteFile(history);
        return checkRecords(history);
    }

    // The document's file now holds its tree (read or saved): each entry's place there stands, and
    // the steps that brought it there count no more.
    void noteFile(const History& history)
    {
        FileRecord& file = m_files[history.file];
        file.placements = placementsBelow(*history.document->root);
        file.outline = history.document->outline();
        file.treeOf.clear();
        noteTreeInFile(history, file);
        noteEntriesAsRead(history);
    }

    // A tree reads the file: it holds a copy of each entry the file holds as last written or read,
    // named after the entry with the suffix.
    void noteCopiesRead(const FileRecord& file, int tree, const QString& suffix)
    {
        for (const auto& [name, holder] : file.treeOf)
            m_copiesRead[name].push_back({tree, name + suffix});
    }

    // Whether the entry has a copy that a tree read from a file holding it: the window that read it
    // is open and shows the file's copy (bringing the entry itself there would make a second one),
    // or the copy (or a copy of it, and so on) lies in an open tree or in some file.
    bool isShownAsACopy(const QString& name) const
    {
        const auto copies = m_copiesRead.find(name);
        return copies != m_copiesRead.end()
            && std::any_of(copies->second.begin(), copies->second.end(), [this](const auto& copy) {
                   const auto isReaderOpen = [tree = copy.first](const History& history) {
                       return history.tree == tree && !history.isThrownAway;
                   };
                   return std::any_of(m_documents.begin(), m_documents.end(), isReaderOpen)
                       || entryInOpenTrees(copy.second) || isInSomeFile(copy.second) || isShownAsACopy(copy.second);
               });
    }

    static void noteTreeInFile(const History& history, FileRecord& file)
    {
        for (const KWTDataEntryPtr& entry : entriesBelow(*history.document->root))
            file.treeOf.insert_or_assign(entry->name(), history.tree);
    }

    void noteEntriesAsRead(const History& history)
    {
        for (const KWTDataEntryPtr& entry : entriesBelow(*history.document->root)) {
            m_filed.insert(entry->name());
            const KWTDataEntryPtr parent = entry->parent();
            m_entries.insert_or_assign(
                entry->name(),
                EntryRecord{
                    entry, parent, QStringLiteral("%1 of %2").arg(parent->name(), history.name), {}, history.tree});
        }
    }

    FilesAndTrees filesAndTrees() const
    {
        FilesAndTrees files;
        for (const auto& [number, file] : m_files)
            files.emplace(QStringLiteral("the file of %1").arg(file.name), file.placements);
        for (const History& history : m_documents)
            files.emplace(QStringLiteral("the tree of %1").arg(history.document->root->name()),
                          placementsBelow(*history.document->root));
        return files;
    }

    // Throws the changes of the histories away together, as the application does for closing with
    // Don't Save, Revert and Quit: the undo manager undoes the steps after their saved points (each
    // undo checked as any other, the other documents' trees only taking entries back), then the
    // trees count as thrown away and give back what their entries' ways lead elsewhere.
    QString discard(const std::vector<History*>& discarding)
    {
        std::vector<qsizetype> depthsBefore;
        std::vector<UndoManager*> undoManagers;
        for (History* history : discarding) {
            history->isDiscarding = true;
            depthsBefore.push_back(qsizetype(history->undoSteps.size()));
            undoManagers.push_back(&history->undoManager());
        }
        m_discarding = discarding;
        m_beforeDiscardUndo = snapshot();
        m_cameIntoTreesThrownAway.clear();
        noteEntriesCameIntoTreesThrownAway();
        // What lies in the trees thrown away before any step is undone: the discard's end may send
        // such an entry to a place it lay in since, rather than lose it.
        EntrySet inTreesThrownAwayBefore;
        for (const History* history : discarding)
            for (const KWTDataEntryPtr& entry : entriesBelow(*history->document->root))
                inTreesThrownAwayBefore.insert(entry.get());
        // What the removals it undoes hold may come back too, and what its undos put into the trees
        // thrown away counts as from there.
        const EntrySet heldByRemovalsUndone = entriesHeldByRemovalsUndoneBy(discarding);
        m_putIntoTreesThrownAway.clear();
        m_heldByRemovalsBefore = entriesHeldByRemovals();
        m_discardProblem.clear();
        m_keptOpen.clear();
        noteEntriesKeptOpen();
        // Each node of the documents kept open with the children it has as the discard begins.
        std::map<QString, std::set<QString>> childrenBefore;
        for (const History& history : m_documents)
            if (!history.isDiscarding && !history.isThrownAway)
                for (const KWTDataEntryPtr& node : nodesOf(*history.document->root))
                    for (const KWTDataEntryPtr& child : node->subObjects())
                        childrenBefore[node->name()].insert(child->name());
        // What lies in the documents kept open as the discard begins, by their histories.
        m_keptAtStart.clear();
        for (const History& history : m_documents)
            if (!history.isDiscarding && !history.isThrownAway)
                for (const KWTDataEntryPtr& entry : entriesBelow(*history.document->root))
                    m_keptAtStart.emplace(entry->name(), std::pair(WeakEntry(entry), history.number));
        std::vector<KWTDataEntryPtr> keptRoots;
        std::vector<KWTDataEntryPtr> thrownAwayRoots;
        for (const History& history : m_documents)
            if (!history.isDiscarding && !history.isThrownAway)
                keptRoots.push_back(history.document->root);
        for (const History* history : discarding)
            thrownAwayRoots.push_back(history->document->root);
        DiscardCheck check(keptRoots, thrownAwayRoots, [this](const FileStamp& file) {
            return file.identity == stampOf(file.path.section(u'@', 0, 0).toInt()).identity;
        });
        const QString discardStep = m_log.isEmpty() ? QString() : m_log.back();
        const NotificationObserver observer = NotificationCenter::defaultCenter().addObserver(
            UndoManager::didCloseUndoGroupNotification, nullptr,
            [this](const Notification& notification) { noteUndoOfDiscard(notification.object); });
        UndoManager::undoStepsAfterSavedPoints(undoManagers);
        m_discarding.clear();
        m_beforeDiscardUndo = {}; // keeps no entry alive
        for (History* history : discarding) {
            history->isDiscarding = false;
            history->isThrownAway = true;
            m_treesThrownAway.insert(history->tree);
        }
        if (!m_discardProblem.isEmpty())
            return m_discardProblem;
        for (size_t index = 0; index < discarding.size(); ++index) {
            const History& history = *discarding[index];
            if (history.undoManager().undoDepth() != std::min(depthsBefore[index], history.savedDepth))
                return QStringLiteral("the discard left %1 of %2 steps in history %3, whose file holds %4")
                    .arg(history.undoManager().undoDepth())
                    .arg(depthsBefore[index])
                    .arg(history.name)
                    .arg(history.savedDepth);
        }
        EntrySet thrownAway;
        for (const History* history : discarding)
            for (const KWTDataEntryPtr& entry : entriesBelow(*history->document->root))
                thrownAway.insert(entry.get());
        const Snapshot before = snapshot();
        // Where the entries outside the open trees lay then, each by the node above it: a group the
        // discard puts into an open tree brings with it what lay inside it then.
        std::unordered_map<const KWTDataEntry*, const KWTDataEntry*> parentsOutside;
        KWTDataEntryList outside; // keeps them alive while they are compared
        for (const auto& [name, record] : m_entries) {
            const KWTDataEntryPtr entry = record.entry.lock();
            if (!entry || before.set.contains(entry.get()) || parentsOutside.contains(entry.get()))
                continue;
            outside.push_back(entry);
            for (const KWTDataEntryPtr& below : entriesBelow(*entry)) {
                outside.push_back(below);
                parentsOutside.emplace(below.get(), below->parent().get());
            }
            parentsOutside.emplace(entry.get(), entry->parent().get());
        }
        for (const History* history : discarding)
            giveBackEntriesOfThrownAwayTree(*history->document->root, treesSeenBy(*history));
        const Snapshot beforeCheck = snapshot();
        if (const size_t broughtBack = check.keepWhatWouldBeLost(treesSeenBy(*discarding.front()));
            broughtBack > 0 && !m_isRunAgain)
            m_checkActions.append(QStringLiteral("%1: its end brought back %2 (%3)")
                                      .arg(discardStep)
                                      .arg(broughtBack)
                                      .arg(namesOf(placedAnew(beforeCheck, snapshot()))));
        const Snapshot after = snapshot();
        notePlacesChanged(before, after);
        // What the discard put back into the open trees and that lies where no standing move put it
        // may go with what is thrown away; nothing comes from elsewhere but what the discard's end
        // brought back of the entries it noted in the documents it keeps open, and what lay inside a
        // group the discard put into them when it put it there.
        const auto isNotedKeptOpen = [this](const KWTDataEntry* entry) {
            const auto kept = m_keptOpen.find(entry->name());
            return kept != m_keptOpen.end() && kept->second.first.lock().get() == entry;
        };
        const auto layInside = [&parentsOutside](const KWTDataEntry* entry, const KWTDataEntry* group) {
            for (auto parent = parentsOutside.find(entry); parent != parentsOutside.end() && parent->second;
                 parent = parentsOutside.find(parent->second))
                if (parent->second == group)
                    return true;
            return false;
        };
        std::unordered_map<const KWTDataEntry*, bool> isForeign;
        std::function<bool(const KWTDataEntry*)> cameFromElsewhere = [&](const KWTDataEntry* entry) {
            if (before.set.contains(entry) || thrownAway.contains(entry) || inTreesThrownAwayBefore.contains(entry)
                || m_putIntoTreesThrownAway.contains(entry) || heldByRemovalsUndone.contains(entry)
                || isNotedKeptOpen(entry))
                return false;
            if (const auto decided = isForeign.find(entry); decided != isForeign.end())
                return decided->second;
            bool cameInAGroup = false;
            for (KWTDataEntryPtr group = entry->parent(); group && !cameInAGroup; group = group->parent())
                cameInAGroup = after.set.contains(group.get()) && !before.set.contains(group.get())
                    && layInside(entry, group.get()) && !cameFromElsewhere(group.get());
            return isForeign[entry] = !cameInAGroup;
        };
        EntrySet foreign;
        std::copy_if(after.set.begin(), after.set.end(), std::inserter(foreign, foreign.end()),
                     [&](const KWTDataEntry* entry) { return cameFromElsewhere(entry); });
        if (!foreign.empty())
            return QStringLiteral("giving back the entries of the trees thrown away brought %1 from elsewhere")
                .arg(namesOf(foreign));
        for (const History& history : m_documents)
            if (QString problem = checkRecords(history); !problem.isEmpty())
                return problem;
        if (QString problem = checkOrderOfWhatCameBack(childrenBefore); !problem.isEmpty())
            return problem;
        return checkNothingLostFromTreesKeptOpen(discarding);
    }

    // What a discard puts back into a node of a document it keeps open, of the entries one move took
    // out of that node last, keeps the order they had there.
    QString checkOrderOfWhatCameBack(const std::map<QString, std::set<QString>>& childrenBefore) const
    {
        for (const History& history : m_documents) {
            if (history.isThrownAway)
                continue;
            for (const KWTDataEntryPtr& node : nodesOf(*history.document->root)) {
                // A node that came into them with the discard brings what it holds: only what came into a
                // node that was there counts.
                const auto before = childrenBefore.find(node->name());
                if (before == childrenBefore.end())
                    continue;
                std::map<size_t, std::pair<size_t, QString>> lastOfMove; // the latest rank come back, by move
                for (const KWTDataEntryPtr& child : node->subObjects()) {
                    if (before->second.contains(child->name()))
                        continue;
                    const auto taken = m_lastTakenOut.find({child->name(), node->name()});
                    if (taken == m_lastTakenOut.end())
                        continue;
                    const auto [move, rank] = taken->second;
                    const auto last = lastOfMove.find(move);
                    if (last != lastOfMove.end() && last->second.first > rank)
                        return QStringLiteral("the discard put %1 back into %2 after %3, which the move that took "
                                              "both out of it took after it")
                            .arg(child->name(), node->name(), last->second.second);
                    lastOfMove.insert_or_assign(move, std::pair(rank, child->name()));
                }
            }
        }
        return {};
    }

    // Notes the entries that lie in the trees of documents the discard keeps open: those there before
    // it and those its undos put there.
    void noteEntriesKeptOpen()
    {
        for (const History& history : m_documents) {
            if (history.isDiscarding || history.isThrownAway)
                continue;
            for (const KWTDataEntryPtr& entry : entriesBelow(*history.document->root))
                m_keptOpen.try_emplace(entry->name(), entry, history.name);
        }
    }

    // A discard loses nothing of the documents it keeps open: each entry that lay in one of their
    // trees lies in an open tree afterwards, in what a removal of an open document holds, or in a file
    // that holds it as a tree no longer open wrote or read it there (a copy would repeat it). A file written since
    // holds none of what it held before. Only a new entry (no file ever held it) that a step of a document the discard
    // throws away made, or whose making an earlier discard threw away, may go with what is thrown away, and only where
    // no standing move of a document kept open carried it, itself or inside a group, when that move ran.
    QString checkNothingLostFromTreesKeptOpen(const std::vector<History*>& discarding)
    {
        const auto isOpenWithFile = [this](int tree, int file) {
            return std::any_of(m_documents.begin(), m_documents.end(), [tree, file](const History& history) {
                return !history.isThrownAway && history.tree == tree && history.file == file;
            });
        };
        const auto isInAClosedFile = [&](const QString& name) {
            return std::any_of(m_files.begin(), m_files.end(), [&](const auto& file) {
                const auto tree = file.second.treeOf.find(name);
                return tree != file.second.treeOf.end() && !isOpenWithFile(tree->second, file.first);
            });
        };
        const auto isCarriedByAStandingMoveKeptOpen = [this](const QString& name) {
            const auto carried = m_carriedBy.find(name);
            return carried != m_carriedBy.end()
                && std::any_of(carried->second.begin(), carried->second.end(), [this](size_t move) {
                       // A Revert's tree is a new document: the moves of the tree it replaced are gone.
                       const History* mover = historyNumbered(m_userSteps[move].document);
                       return m_userSteps[move].isDone && mover && !mover->isThrownAway
                           && mover->tree == m_userSteps[move].tree;
                   });
        };
        // What lay in a document kept open when the discard began is still there: no step of the
        // discard took it out, nor its end, but where a closed file holds it (keeping it would make a
        // copy).
        for (const auto& [name, kept] : std::exchange(m_keptAtStart, {})) {
            const KWTDataEntryPtr entry = kept.first.lock();
            const History* holder = entry ? holderOf(*entry) : nullptr;
            if ((holder && holder->number == kept.second) || isInAClosedFile(name) || isShownAsACopy(name))
                continue;
            return QStringLiteral("%1 lay in the tree of %2 when the discard began, which it kept open, and lies %3")
                .arg(name, m_documentNames.at(kept.second),
                     holder ? QStringLiteral("in the tree of %1").arg(holder->name)
                            : QStringLiteral("in no open tree and in no closed document's file"));
        }
        for (const auto& [name, kept] : std::exchange(m_keptOpen, {})) {
            const KWTDataEntryPtr entry = kept.first.lock();
            const History* holder = entry ? holderOf(*entry) : nullptr;
            if (holder && !holder->isThrownAway)
                continue;
            if (isMakingThrownAway(name) && !isCarriedByAStandingMoveKeptOpen(name))
                continue;
            if (isInAClosedFile(name) || isShownAsACopy(name) || (entry && isHeldByARemoval(*entry)))
                continue;
            return QStringLiteral("%1 lay in the tree of %2, which the discard kept open, and lies in no open tree and "
                                  "in no closed document's file")
                .arg(name, kept.second);
        }
        // What came into a tree thrown away since its file took it in stays too, unless none of the
        // places it lay in since its file last held it lies in a document kept open.
        for (const auto& [name, came] : std::exchange(m_cameIntoTreesThrownAway, {})) {
            const KWTDataEntryPtr entry = came.lock();
            const History* holder = entry ? holderOf(*entry) : nullptr;
            if ((holder && !holder->isThrownAway) || isInAClosedFile(name) || isShownAsACopy(name)
                || (entry && isHeldByARemoval(*entry)))
                continue;
            if (isMakingThrownAway(name) && !isCarriedByAStandingMoveKeptOpen(name))
                continue;
            const auto record = m_entries.find(name);
            std::vector<WeakEntry> places;
            if (record != m_entries.end()) {
                places.push_back(record->second.origin);
                places.insert(places.end(), record->second.places.begin(), record->second.places.end());
            }
            for (const WeakEntry& place : places) {
                const KWTDataEntryPtr node = place.lock();
                if (const History* keeper = node ? holderOf(*node) : nullptr; keeper && !keeper->isThrownAway)
                    return QStringLiteral("%1 came into a tree the discard threw away, lay in %2 of %3 since its file "
                                          "last held it, and lies in no open tree and in no file")
                        .arg(name, node->name(), keeper->name);
            }
            if (!m_isRunAgain)
                m_wentWithTrees.append(QStringLiteral("%1: %2 went with the trees").arg(m_log.back(), name));
        }
        return {};
    }

    // Each undo the undo manager runs for a discard, as it announces it.
    void noteUndoOfDiscard(const void* undoManager)
    {
        if (m_discarding.empty() || !m_discardProblem.isEmpty())
            return;
        const auto undone =
            std::find_if(m_discarding.begin(), m_discarding.end(),
                         [undoManager](const History* history) { return &history->undoManager() == undoManager; });
        if (undone == m_discarding.end()) {
            m_discardProblem = QStringLiteral("the discard undid a step of a document that keeps its changes");
            return;
        }
        Snapshot after = snapshot();
        noteEntriesKeptOpen();
        noteEntriesCameIntoTreesThrownAway();
        for (const History* history : m_discarding)
            for (const KWTDataEntryPtr& entry : entriesBelow(*history->document->root))
                m_putIntoTreesThrownAway.insert(entry.get());
        m_discardProblem = noteReplay(**undone, true, m_beforeDiscardUndo, after, QStringLiteral("  "));
        if (m_discardProblem.isEmpty())
            m_discardProblem = checkTrees();
        m_beforeDiscardUndo = std::move(after);
        m_heldByRemovalsBefore = entriesHeldByRemovals();
    }

    // What lies in a removed group that a removal of a history not thrown away holds, through every
    // removed group above it: a move's undo may take its own entries out of there along their ways.
    EntrySet entriesHeldByRemovals() const
    {
        EntrySet held;
        for (const History& history : m_documents) {
            if (history.isThrownAway)
                continue;
            for (const std::vector<ExpectedReplay>* steps : {&history.undoSteps, &history.redoSteps})
                for (const ExpectedReplay& step : *steps) {
                    if (step.kind != ExpectedReplay::Kind::PutBack)
                        continue;
                    for (const WeakEntry& removed : step.entries)
                        if (const KWTDataEntryPtr entry = removed.lock(); entry && !holderOf(*entry)) {
                            held.insert(entry.get());
                            for (const KWTDataEntryPtr& inner : entriesBelow(*entry))
                                held.insert(inner.get());
                        }
                }
        }
        return held;
    }

    // What the removals that a discard undoes hold, with all it holds: the discard puts it back, or
    // its end finds it a place.
    static EntrySet entriesHeldByRemovalsUndoneBy(const std::vector<History*>& discarding)
    {
        EntrySet held;
        for (const History* history : discarding)
            for (size_t index = size_t(std::max<qsizetype>(history->savedDepth, 0)); index < history->undoSteps.size();
                 ++index) {
                const ExpectedReplay& step = history->undoSteps[index];
                if (step.kind != ExpectedReplay::Kind::PutBack)
                    continue;
                for (const WeakEntry& removed : step.entries)
                    if (const KWTDataEntryPtr entry = removed.lock()) {
                        held.insert(entry.get());
                        for (const KWTDataEntryPtr& inner : entriesBelow(*entry))
                            held.insert(inner.get());
                    }
            }
        return held;
    }

    QString closeWithDontSave(History& history)
    {
        m_log.append(QStringLiteral("close %1, Don't Save").arg(history.name));
        QString problem = discard({&history});
        closeHistory(history.number);
        return problem;
    }

    QString revert(History& history)
    {
        m_log.append(QStringLiteral("revert %1").arg(history.name));
        if (QString problem = discard({&history}); !problem.isEmpty())
            return problem;
        // The file's tree replaces the one thrown away, and its history starts afresh. Its entries are
        // new ones, named apart from those of the file that moves took elsewhere.
        noteFileReadAnew(*history.document->root);
        history.document = documentOf(history.name, history.savedOutline, stampOf(history.file));
        history.isThrownAway = false;
        ++m_reverts;
        for (const KWTDataEntryPtr& entry : entriesBelow(*history.document->root))
            entry->setName(entry->name() + QStringLiteral("v%1").arg(m_reverts));
        // The file holds these entries too, under the names of those it was read into before.
        history.tree = ++m_treesRead;
        FileRecord& file = m_files[history.file];
        noteCopiesRead(file, history.tree, QStringLiteral("v%1").arg(m_reverts));
        file.placements.append(placementsBelow(*history.document->root));
        noteTreeInFile(history, file);
        history.undoSteps.clear();
        history.redoSteps.clear();
        history.savedDepth = 0;
        noteEntriesAsRead(history);
        return checkRecords(history);
    }

    // Quit: the documents answered Save are saved first; then those answered Don't Save throw their
    // changes away together and close at once; then every other document that got entries back is
    // saved. The others stay open, as after a Quit that a later question cancelled.
    QString quit(const HistoryStep& step)
    {
        using Answer = HistoryStep::Answer;
        QStringList answers;
        for (const auto& [number, answer] : step.answers) {
            const History* history = historyNumbered(number);
            if (!history)
                return QStringLiteral("the steps name document %1, which is not open").arg(number);
            answers.append(history->name
                           + (answer == Answer::Save           ? QStringLiteral(" Save")
                                  : answer == Answer::DontSave ? QStringLiteral(" Don't Save")
                                                               : QString()));
        }
        m_log.append(QStringLiteral("quit: %1").arg(answers.join(QStringLiteral(", "))));
        for (const auto& [number, answer] : step.answers)
            if (answer == Answer::Save)
                if (QString problem = save(*historyNumbered(number)); !problem.isEmpty())
                    return problem;
        std::vector<History*> discarding;
        std::vector<std::pair<int, QString>> others; // with their outlines before
        for (const auto& [number, answer] : step.answers) {
            History* history = historyNumbered(number);
            if (answer == Answer::DontSave)
                discarding.push_back(history);
            else
                others.emplace_back(number, history->document->outline());
        }
        QString problem = discard(discarding);
        std::vector<int> closing;
        for (const History* history : discarding)
            closing.push_back(history->number);
        for (const int number : closing)
            closeHistory(number);
        for (const auto& [number, outline] : others) {
            History& other = *historyNumbered(number);
            if (problem.isEmpty() && other.document->outline() != outline) {
                m_log.append(QStringLiteral("  save %1").arg(other.name));
                problem = save(other);
            }
        }
        return problem;
    }

    // Whether the entry is new (no file has held it) and its making was thrown away by a discard, as
    // the test's own record of the user's steps has it.
    bool isMakingThrownAway(const QString& name) const
    {
        const auto made = m_madeBy.find(name);
        return !m_filed.contains(name) && made != m_madeBy.end() && !m_userSteps[made->second].isDone
            && m_treesThrownAway.contains(m_userSteps[made->second].tree);
    }

    // The test's own record of the files: where each entry lies in some file, by name.
    bool isInSomeFile(const QString& name) const
    {
        const QString placed = name + u'<';
        return std::any_of(m_files.begin(), m_files.end(), [&placed](const auto& file) {
            const QStringList& placements = file.second.placements;
            return std::any_of(placements.begin(), placements.end(),
                               [&placed](const QString& placement) { return placement.startsWith(placed); });
        });
    }

    // Whether the entry lies in what a removal of an open document holds, through every removed group
    // above it: undoing the removals brings it back.
    bool isHeldByARemoval(const KWTDataEntry& entry) const
    {
        const KWTDataEntry* top = &entry;
        KWTDataEntryPtr ancestor;
        while (KWTDataEntryPtr parent = top->parent()) {
            if (parent->indexOfObject(top) < 0)
                break;
            ancestor = std::move(parent);
            top = ancestor.get();
        }
        return std::any_of(m_documents.begin(), m_documents.end(), [top](const History& history) {
            const auto holds = [top](const ExpectedReplay& step) {
                return step.kind == ExpectedReplay::Kind::PutBack
                    && std::any_of(step.entries.begin(), step.entries.end(),
                                   [top](const WeakEntry& own) { return own.lock().get() == top; });
            };
            return !history.isThrownAway
                && (std::any_of(history.undoSteps.begin(), history.undoSteps.end(), holds)
                    || std::any_of(history.redoSteps.begin(), history.redoSteps.end(), holds));
        });
    }

    // No entry is lost: one whose file placed it in a node that lies in an open tree, and not inside
    // the entry, must come back once every step that moved it or took it out since has been undone
    // or thrown away. It then lies in an open tree, in what a removal of an open document holds, or at
    // least in some file. An entry that went for
    // good while that did not hold is let go: nothing could bring it back then.
    QString checkNoEntryLost()
    {
        for (auto recorded = m_entries.begin(); recorded != m_entries.end();) {
            const auto& [name, record] = *recorded;
            const KWTDataEntryPtr entry = record.entry.lock();
            const History* entryHolder = entry ? holderOf(*entry) : nullptr;
            if (entryHolder && !entryHolder->isThrownAway) {
                ++recorded;
                continue;
            }
            const KWTDataEntryPtr origin = record.origin.lock();
            const History* holder = origin ? holderOf(*origin) : nullptr;
            const bool mustComeBack = holder && !holder->isThrownAway
                && !(entry && origin->isDescendantOfNode(entry.get()))
                && std::none_of(record.steps.begin(), record.steps.end(), [this](const std::pair<size_t, bool>& step) {
                                          return m_userSteps[step.first].isDone == step.second;
                                      });
            if (!mustComeBack && !entry) {
                recorded = m_entries.erase(recorded);
                continue;
            }
            ++recorded;
            if (!mustComeBack || isInSomeFile(name) || isShownAsACopy(name) || (entry && isHeldByARemoval(*entry)))
                continue;
            QStringList steps;
            for (const auto& [userStep, standsWhileDone] : record.steps)
                steps.append(m_userSteps[userStep].description
                             + (standsWhileDone ? QStringLiteral(" (undone)") : QStringLiteral(" (redone)")));
            return QStringLiteral(
                       "%1 lies in no open tree and in no file, though its file placed it in %2, which lies in "
                       "%3, and every step that moved it or took it out since has been undone or thrown away: %4")
                .arg(name, record.originName, holder->name,
                     steps.isEmpty() ? QStringLiteral("none") : steps.join(QStringLiteral("; ")));
        }
        return {};
    }

    // Closing documents with Don't Save one after another, no other step between them, gives the same
    // files in any order: the history runs again from its steps up to the first of those closes, then
    // takes them reversed and in one shuffled order. Documents opened among them are opened first.
    QString checkOrderOfCloses()
    {
        if (!isOrderChecked())
            return {};
        using Kind = HistoryStep::Kind;
        size_t start = m_script.size();
        while (start > 0
               && (m_script[start - 1].kind == Kind::Open || m_script[start - 1].kind == Kind::CloseWithDontSave))
            --start;
        HistoryScript opens;
        HistoryScript closes;
        for (size_t index = start; index < m_script.size(); ++index)
            (m_script[index].kind == Kind::Open ? opens : closes).push_back(m_script[index]);
        if (closes.size() < 2)
            return {};
        std::vector<size_t> reversed(closes.size());
        for (size_t position = 0; position < closes.size(); ++position)
            reversed[position] = closes.size() - 1 - position;
        std::vector<std::vector<size_t>> orders{reversed};
        if (closes.size() > 2)
            if (std::vector<size_t> shuffled = shuffledOrderOf(closes.size()); shuffled != reversed)
                orders.push_back(std::move(shuffled));
        for (const std::vector<size_t>& order : orders) {
            HistoryScript script(m_script.begin(), m_script.begin() + qsizetype(start));
            script.insert(script.end(), opens.begin(), opens.end());
            QStringList names;
            for (const size_t position : order) {
                script.push_back(closes[position]);
                names.append(m_documentNames.at(closes[position].document));
            }
            const QString closing = QStringLiteral("closing %1 with Don't Save").arg(names.join(QStringLiteral(", ")));
            if (QString problem = compareWithRunAgain(script, start, closing); !problem.isEmpty())
                return problem;
        }
        return {};
    }

    // The order in which Quit lists its documents does not matter either: the history runs again up
    // to it and quits with the documents listed in a shuffled order.
    QString checkOrderOfQuit()
    {
        const HistoryStep& quitStep = m_script.back();
        const auto discards = std::count_if(quitStep.answers.begin(), quitStep.answers.end(), [](const auto& answer) {
            return answer.second == HistoryStep::Answer::DontSave;
        });
        if (!isOrderChecked() || discards < 2)
            return {};
        HistoryScript script(m_script.begin(), m_script.end() - 1);
        HistoryStep listedOtherwise = quitStep;
        const std::vector<size_t> order = shuffledOrderOf(quitStep.answers.size());
        QStringList names;
        for (size_t position = 0; position < order.size(); ++position) {
            listedOtherwise.answers[position] = quitStep.answers[order[position]];
            names.append(m_documentNames.at(listedOtherwise.answers[position].first));
        }
        script.push_back(listedOtherwise);
        return compareWithRunAgain(script, m_script.size() - 1,
                                   QStringLiteral("Quit listing %1").arg(names.join(QStringLiteral(", "))));
    }

    // Another order of as many positions (at least two), drawn until it differs from theirs.
    std::vector<size_t> shuffledOrderOf(size_t count)
    {
        std::vector<size_t> order(count);
        for (size_t position = 0; position < count; ++position)
            order[position] = position;
        while (std::is_sorted(order.begin(), order.end()))
            std::shuffle(order.begin(), order.end(), m_orderRandom);
        return order;
    }

    // Runs the history again from the script and compares the files and trees it ends with with
    // those of this history now; the steps from the first reordered one show where it went wrong.
    QString compareWithRunAgain(const HistoryScript& script, size_t firstReordered, const QString& order)
    {
        RandomHistory again(m_seed, m_mix, m_mostOpen, true);
        qsizetype logFrom = 0;
        QString problem;
        // The steps before the reordered ones are those this history took and checked.
        again.m_isRunningAgainAsBefore = true;
        for (size_t index = 0; index < script.size() && problem.isEmpty(); ++index) {
            if (index == firstReordered) {
                again.m_isRunningAgainAsBefore = false;
                logFrom = again.m_log.size();
            }
            problem = again.takeStep(script[index]);
        }
        const QString steps = again.m_log.mid(logFrom).join(u'\n');
        if (!problem.isEmpty())
            return QStringLiteral("%1 fails: %2\nsteps in that order:\n%3").arg(order, problem, steps);
        const FilesAndTrees files = filesAndTrees();
        const FilesAndTrees filesAgain = again.filesAndTrees();
        if (const QString difference = differenceOfFiles(files, filesAgain); !difference.isEmpty()) {
            // A new entry whose making a discard threw away goes where a discard finds it, but stays
            // in a document kept open that showed it when a discard began: the order of the closes
            // decides which. That difference, and only that, is no loss.
            std::set<QString> thrownAwayMaking;
            const std::set<QString> here = namesIn(files);
            const std::set<QString> there = namesIn(filesAgain);
            std::set_symmetric_difference(here.begin(), here.end(), there.begin(), there.end(),
                                          std::inserter(thrownAwayMaking, thrownAwayMaking.end()));
            if (!thrownAwayMaking.empty()
                && std::all_of(thrownAwayMaking.begin(), thrownAwayMaking.end(),
                               [this](const QString& name) { return isMakingThrownAway(name); })) {
                const auto without = [&thrownAwayMaking](FilesAndTrees placed) {
                    for (auto& [name, placements] : placed)
                        placements.removeIf([&](const QString& placement) {
                            return thrownAwayMaking.contains(placement.section(u'<', 0, 0))
                                || thrownAwayMaking.contains(placement.section(u'<', 1));
                        });
                    return placed;
                };
                if (differenceOfFiles(without(files), without(filesAgain)).isEmpty()) {
                    m_orderDifferences.append(
                        QStringLiteral("%1 keeps a new entry whose making was thrown away in one order: %2")
                            .arg(order, difference));
                    return {};
                }
            }
            // Where one order keeps an entry that the other loses, the difference is a loss, but for
            // new entries whose making was thrown away; else only where entries lie differs.
            const bool losesNothing = here == there
                || std::all_of(thrownAwayMaking.begin(), thrownAwayMaking.end(),
                               [this](const QString& name) { return isMakingThrownAway(name); });
            const QString kind =
                losesNothing ? QStringLiteral("with no entry lost") : QStringLiteral("losing an entry in one order");
            const QString found = QStringLiteral("%1 gives other files, %2: %3").arg(order, kind, difference);
            // No lost entry comes before the same files in any order: where the rules that keep every
            // entry make the orders differ, the longer histories say so and go on.
            if (losesNothing && m_mostOpen > mostOpenDocuments) {
                m_orderDifferences.append(found);
                return {};
            }
            return found + QStringLiteral("\nsteps in that order:\n") + steps;
        }
        return {};
    }

    // Every entry of the open trees is in one place, and its parent link names the node holding it.
    QString checkTrees() const
    {
        EntrySet seen;
        std::function<QString(const KWTDataEntry&)> check = [&](const KWTDataEntry& node) -> QString {
            for (const KWTDataEntryPtr& child : node.subObjects()) {
                if (child->parent().get() != &node)
                    return QStringLiteral("%1 holds %2, whose parent link names another node")
                        .arg(node.name(), child->name());
                if (!seen.insert(child.get()).second)
                    return QStringLiteral("%1 is held in two places").arg(child->name());
                if (QString problem = check(*child); !problem.isEmpty())
                    return problem;
            }
            return {};
        };
        for (const History& history : m_documents)
            if (QString problem = check(*history.document->root); !problem.isEmpty())
                return problem;
        return {};
    }

    // Each history, and each run again of one, keeps its files in a folder of its own, as the files
    // of a session are.
    static inline int s_histories = 0;
    const int m_folder = ++s_histories;
    std::mt19937 m_random;
    std::mt19937 m_orderRandom; // for the other orders, so that they change no step drawn
    unsigned m_seed;
    Mix m_mix;
    size_t m_mostOpen;
    bool m_isRunAgain;
    bool m_isRunningAgainAsBefore = false;
    std::vector<History> m_documents;
    QStringList m_orderDifferences;
    int m_documentsOpened = 0;
    int m_newEntries = 0;
    int m_reverts = 0;
    QStringList m_log;
    HistoryScript m_script;
    std::map<int, QString> m_documentNames;
    // The entries that moves brought from another tree, for the moves that carry them on.
    WeakEntries m_broughtIn;
    // The group whose member the latest step removed, to be removed next.
    QString m_followingRemoval;
    // The test's own records: the user's steps, each entry's place as some file took it in and the
    // steps since, and each document's file.
    std::vector<UserStep> m_userSteps;
    std::map<QString, EntryRecord> m_entries;
    // The move that last took each entry out of a node, by the entry's and the node's names, with the
    // entry's place among those it took from there.
    std::map<std::pair<QString, QString>, std::pair<size_t, size_t>> m_lastTakenOut;
    size_t m_moves = 0;
    std::map<int, FileRecord> m_files;
    // The names of the entries some file has held, and the user's step that made each new entry.
    std::unordered_set<QString> m_filed;
    std::map<QString, size_t> m_madeBy;
    // Each entry's name with the trees that read files holding it, and the names of its copies there.
    std::map<QString, std::vector<std::pair<int, QString>>> m_copiesRead;
    // Each entry's moves that carried it when they last ran, itself or inside a group, by user step.
    std::map<QString, std::vector<size_t>> m_carriedBy;
    int m_filesMade = 0;
    int m_treesRead = 0;
    // While a discard runs: the entries of the trees it keeps open, with the document's name, and
    // those that came into the trees it throws away where their files did not put them.
    std::map<QString, std::pair<WeakEntry, QString>> m_keptOpen;
    std::map<QString, std::pair<WeakEntry, int>> m_keptAtStart;
    std::map<QString, WeakEntry> m_cameIntoTreesThrownAway;
    std::set<int> m_treesThrownAway;
    // While the undo manager undoes the steps of a discard.
    std::vector<History*> m_discarding;
    Snapshot m_beforeDiscardUndo;
    // What lay in the trees a discard throws away after any of its undos, while it runs; what removals
    // of histories not thrown away held before the step replayed.
    EntrySet m_putIntoTreesThrownAway;
    EntrySet m_heldByRemovalsBefore;
    QString m_discardProblem;
    QStringList m_checkActions;
    QStringList m_wentWithTrees;
};

// Histories of the given seeds beyond the random runs, each of which once failed a check.
void runFixedHistories(RandomHistory::Mix mix, std::initializer_list<unsigned> seeds,
                       int steps = stepsPerDiscardingHistory, size_t mostOpen = mostOpenDocuments)
{
    for (const unsigned seed : seeds) {
        SCOPED_TRACE(seed);
        RandomHistory history(seed, mix, mostOpen);
        const QString problem = history.run(steps);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString() << "\nsteps:\n" << history.log().toStdString();
    }
}

void runRandomHistories(RandomHistory::Mix mix, unsigned seeds, int steps, size_t mostOpen = mostOpenDocuments)
{
    QStringList orderDifferences;
    QStringList checkActions;
    QStringList wentWithTrees;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        RandomHistory history(seed, mix, mostOpen);
        const QString problem = history.run(steps);
        for (const QString& difference : history.orderDifferences())
            orderDifferences.append(QStringLiteral("seed %1: %2").arg(seed).arg(difference));
        for (const QString& action : history.checkActions())
            checkActions.append(QStringLiteral("seed %1: %2").arg(seed).arg(action));
        for (const QString& went : history.wentWithTrees())
            wentWithTrees.append(QStringLiteral("seed %1: %2").arg(seed).arg(went));
        if (!problem.isEmpty()) {
            ADD_FAILURE() << "seed " << seed << ": " << problem.toStdString() << "\nsteps:\n"
                          << history.log().toStdString();
            return;
        }
    }
    if (!orderDifferences.isEmpty())
        std::cout << orderDifferences.size()
                  << " runs of closes gave other files in another order, with no entry lost:\n"
                  << orderDifferences.join(u'\n').toStdString() << '\n';
    if (!checkActions.isEmpty())
        std::cout << checkActions.size() << " discards ended bringing back what the rule would have lost:\n"
                  << checkActions.join(u'\n').toStdString() << '\n';
    if (!wentWithTrees.isEmpty())
        std::cout << wentWithTrees.size()
                  << " entries came into trees thrown away and went with them, with no place kept open on their way:\n"
                  << wentWithTrees.join(u'\n').toStdString() << '\n';
}

} // namespace

TEST(KWTDataEntryUndoables, RandomHistoriesAcrossDocumentsKeepTheRules)
{
    runRandomHistories(RandomHistory::Mix::Edits, randomHistorySeeds, stepsPerRandomHistory);
}

// Moves carried on through several documents, saves, and discards of one document or of several
// together: closes with Don't Save give the same files in any order, and every entry whose steps
// since its file took it in have all been undone or thrown away comes back, or stays in some file.
TEST(KWTDataEntryUndoables, RandomHistoriesWithSavesAndDiscardsGiveEntriesBackAlongTheirWays)
{
    runRandomHistories(RandomHistory::Mix::EditsSavesDiscardsAndFiles, discardingHistorySeeds,
                       stepsPerDiscardingHistory);
    // Past those, histories in which a run went back into a group that had fewer children than the
    // index it was taken at, and came back reversed (3238, 6988, 7144), one whose entries came home
    // one after the other by another move's Undo, the later before the earlier (10355), and one whose
    // Redo of such an Undo took them again in the other order (3708).
    runFixedHistories(RandomHistory::Mix::EditsSavesDiscardsAndFiles, {3238, 6988, 7144, 10355, 3708});
}

// Chains of selections: several barcodes of one group dragged into another document, carried on
// through three and four, saved, given back by Undos, and thrown away one document after another or
// by a Revert: nothing is lost, and closes in another order give the same files.
TEST(KWTDataEntryUndoables, ChainsOfSelectionsCarriedOnAndGivenBackLoseNothing)
{
    runRandomHistories(RandomHistory::Mix::Chains, chainHistorySeeds, stepsPerDiscardingHistory);
    // Past those, histories in which an entry of a selection whose way led past the group it was
    // taken from stayed at the Undo, and the give-back then put it there before the one the move had
    // taken before it (933, 1057); one in which a run went back into a group that had fewer children
    // than the index it was taken at, and came back reversed (2098); and runs whose entries came home
    // one after the other, by a discard's end or by another move's Undo, each at the index the move
    // had noted without those taken before it that lay there again (554, 1785).
    runFixedHistories(RandomHistory::Mix::Chains, {933, 1057, 2098, 554, 1785});
}

// The same over longer histories of up to five documents, each order-checked: no entry is lost in
// any order; where closing in another order puts entries elsewhere with none lost, the test says so.
TEST(KWTDataEntryUndoables, LongerRandomHistoriesOfFiveDocumentsLoseNothingInAnyOrder)
{
    runRandomHistories(RandomHistory::Mix::EditsSavesDiscardsAndFiles, longHistorySeeds, stepsPerLongHistory,
                       mostOpenDocumentsOfLongHistories);
    // Past those, one in which a run went back into a group that had fewer children than the index it
    // was taken at, and came back reversed (3307).
    runFixedHistories(RandomHistory::Mix::EditsSavesDiscardsAndFiles, {3307}, stepsPerLongHistory,
                      mostOpenDocumentsOfLongHistories);
}

// Histories beyond the random runs that lost an entry: one inside a group that a discard put into a
// document it kept open, then took out as new (520, 1342, 234, 162); removed entries whose node lay in
// another document's removed group, kept by no step once their removal's history was thrown away (173);
// and one inside a group that a discard put into a document it kept open, whose group later went with
// a file that never held it (229). What a discard put into a kept document, skipped once the node it
// went into left the kept trees in the same discard (6374, and 3836 inside a Quit); what a removal the
// discard undoes held and could not put back (12868, 5296, 10308); ways that ran into a tree a Revert
// replaced or a closed document whose file a window read again (11108, 12601); and histories whose
// checks took a sound outcome for a loss: what an undone removal put back into a tree thrown away, and
// what a move's undo took out of a kept removed group along its way (2236, 3540, 6116, 8267, and the
// longer 3407, 3917, 4058, 6348).
TEST(KWTDataEntryUndoables, RandomHistoriesThatLostAnEntryLoseNone)
{
    struct Row
    {
        unsigned seed;
        int steps;
        size_t mostOpen;
    };
    for (const Row& row : {Row{520, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{1342, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{234, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{173, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{162, stepsPerLongHistory, mostOpenDocumentsOfLongHistories},
                           Row{173, stepsPerLongHistory, mostOpenDocumentsOfLongHistories},
                           Row{229, stepsPerLongHistory, mostOpenDocumentsOfLongHistories},
                           Row{6374, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{12868, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{10308, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{11108, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{12601, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{2236, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{3540, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{6116, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{8267, stepsPerDiscardingHistory, mostOpenDocuments},
                           Row{3836, stepsPerLongHistory, mostOpenDocumentsOfLongHistories},
                           Row{5296, stepsPerLongHistory, mostOpenDocumentsOfLongHistories},
                           Row{3407, stepsPerLongHistory, mostOpenDocumentsOfLongHistories},
                           Row{3917, stepsPerLongHistory, mostOpenDocumentsOfLongHistories},
                           Row{4058, stepsPerLongHistory, mostOpenDocumentsOfLongHistories},
                           Row{6348, stepsPerLongHistory, mostOpenDocumentsOfLongHistories}}) {
        SCOPED_TRACE(testing::Message() << "seed " << row.seed << ", " << row.steps << " steps");
        RandomHistory history(row.seed, RandomHistory::Mix::EditsSavesDiscardsAndFiles, row.mostOpen);
        const QString problem = history.run(row.steps);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString() << "\nsteps:\n" << history.log().toStdString();
    }
}

// Longer histories in which one order of closes with Don't Save kept a barcode that the other lost:
// one made inside a group made in B that went on into D (548); groups that a discard returned into M,
// holding another document's barcodes, thrown away by M's Don't Save (1001); with files opened again
// and saved as new ones, a group that J's discard returned into M, whose file no longer held it,
// thrown away by M's Don't Save (1355); a group that AO31's discard returned into R2 from IO29's og,
// taken back there by R2's Don't Save and then thrown away with IO29's tree, where T2's t2f lay on
// the way it came by (397). Every order the history compares keeps them. And a barcode made in P
// after P's save, carried into Q's group and on into P's top level, whose making P's Don't Save
// threw away (680): where P's discard returned it into R, which then showed it, R keeps it, in that
// order only. Beyond the random runs: entries whose discard depended on the order of the trees a
// Quit gave back (4581), a group of a file opened again that one order lost (3635), new barcodes
// whose making was thrown away after a discard returned them into a document kept open (4446,
// 1723), and new barcodes whose making one order threw away while the group they lay in, kept in
// both, lies in another place (12646).
TEST(KWTDataEntryUndoables, LongerHistoriesThatLostAnEntryInOneOrderOfClosesLoseItInNone)
{
    struct Row
    {
        unsigned seed;
        RandomHistory::Mix mix;
    };
    for (const auto& [seed, mix] :
         {Row{548, RandomHistory::Mix::EditsSavesAndDiscards}, Row{1001, RandomHistory::Mix::EditsSavesAndDiscards},
          Row{1355, RandomHistory::Mix::EditsSavesDiscardsAndFiles},
          Row{397, RandomHistory::Mix::EditsSavesDiscardsAndFiles},
          Row{680, RandomHistory::Mix::EditsSavesDiscardsAndFiles},
          Row{4581, RandomHistory::Mix::EditsSavesDiscardsAndFiles},
          Row{3635, RandomHistory::Mix::EditsSavesDiscardsAndFiles},
          Row{4446, RandomHistory::Mix::EditsSavesDiscardsAndFiles},
          Row{1723, RandomHistory::Mix::EditsSavesDiscardsAndFiles},
          Row{12646, RandomHistory::Mix::EditsSavesDiscardsAndFiles}}) {
        SCOPED_TRACE(seed);
        RandomHistory history(seed, mix, mostOpenDocumentsOfLongHistories);
        const QString problem = history.run(stepsPerLongHistory);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString() << "\nsteps:\n" << history.log().toStdString();
        for (const QString& difference : history.orderDifferences())
            std::cout << "seed " << seed << ": " << difference.toStdString() << '\n';
    }
}
