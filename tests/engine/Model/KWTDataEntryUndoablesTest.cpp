#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "UndoManager/UndoManager.h"

#include "RecordingDelegate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <unordered_set>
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
        // While the second document throws its changes away, the first takes back x, which the move
        // brought from it, but not y, whose old node went there after the move.
        {"undone while discarding: only what came from the other tree returns to it", "A[x]", "P,Q[y]",
         [](TwoDocuments& d) {
             d.move(*d.second, d.entry("P"), {"x", "y"}, 0);
             d.move(*d.first, d.first->root, {"Q"}, 1);
             discardingRoot = d.second->root.get();
             d.second->undoManager.undo();
         },
         "A[x],Q", "P[y]", false, true},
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
// that document's tree: the step can never reach it again, so it holds it weakly. Its undo then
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

constexpr unsigned randomHistorySeeds = 200;
constexpr int stepsPerRandomHistory = 60;
constexpr size_t mostOpenDocuments = 4;
// Histories that also save and throw changes away run longer: their checks need moves carried on
// through documents and the discards after them.
constexpr unsigned discardingHistorySeeds = 200;
constexpr int stepsPerDiscardingHistory = 80;

using EntrySet = std::unordered_set<const KWTDataEntry*>;
using WeakEntry = std::weak_ptr<KWTDataEntry>;
using WeakEntries = std::vector<WeakEntry>;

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

// Whether two references name the same entry, also once it has gone.
bool isSameEntryOwner(const WeakEntry& first, const WeakEntry& second)
{
    return !first.owner_before(second) && !second.owner_before(first);
}

// An entry of a move as the test saw it go: the node at its other end (where an undo takes it back,
// where a redo takes it from), whether the move first brought it from another tree, and, for an
// undo, which run of a step had put it into that node.
struct MovedEntryRecord
{
    WeakEntry entry;
    WeakEntry otherNode;
    bool isFromAnotherTree = false;
    quint64 placedBy = 0;
};

// What the latest step of a history will do when it is replayed, as the rules have it: take its own
// entries out (and with them only what they held when the step put them there or took them out),
// put its own entries back, or move entries between open trees.
struct ExpectedReplay {
    enum class Kind { TakeOut, PutBack, Move };
    Kind kind = Kind::Move;
    WeakEntries entries;
    WeakEntries held;   // for a take-out
    WeakEntry node{}; // for a move: the drop node
    std::vector<MovedEntryRecord> moved{}; // for a move: its entries
    quint64 run = 0; // the run of a step that registered it, counted by the test
};

ExpectedReplay expectedMove(const WeakEntry& node, std::vector<MovedEntryRecord> moved)
{
    ExpectedReplay expected{ExpectedReplay::Kind::Move, {}, {}, node, std::move(moved)};
    for (const MovedEntryRecord& record : expected.moved)
        expected.entries.push_back(record.entry);
    return expected;
}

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

// Where an entry sits: the node that links to it and its index there (-1 once taken out).
struct EntryPlace
{
    KWTDataEntryPtr parent;
    qsizetype index = -1;
    bool operator==(const EntryPlace&) const = default;
};

EntryPlace placeOfEntry(const KWTDataEntry& entry)
{
    KWTDataEntryPtr parent = entry.parent();
    const qsizetype index = parent ? parent->indexOfObject(&entry) : -1;
    return {std::move(parent), index};
}

// An entry and the node its way back leads to, where a step must leave it.
struct WayHome
{
    WeakEntry entry;
    WeakEntry node;
};

// Documents, each with its own history, whose steps reach into each other's trees: random moves
// within and between trees, insertions of new entries and groups, removals, undo and redo in any
// document, documents closing and opening. After every step it checks the rules each opposite
// keeps, that every entry is in one place at most with a true parent link, and that each history's
// saved point lies where the test's own record of saves and steps puts it.
// With discards, documents are also saved and throw their changes away: closed with Don't Save,
// reverted to their files, or several together as Quit does; and moves often carry an entry that a
// move brought from another document on into a third. The test keeps its own record of the ways
// back that discards pass on, and after each discard, and each Undo whose entry's old node has
// gone or lies in a tree closed or thrown away, checks that every entry whose way back is certain
// lies where that way leads.
class RandomHistory
{
public:
    enum class Mix { Edits, EditsSavesAndDiscards };

    RandomHistory(unsigned seed, Mix mix)
        : m_random(seed)
        , m_mix(mix)
    {
        const size_t count = 2 + pick(3);
        while (m_documents.size() < count)
            openDocument();
    }
    RandomHistory(const RandomHistory&) = delete;
    RandomHistory& operator=(const RandomHistory&) = delete;

    // Answers what the first step that broke a rule did wrong, or nothing.
    QString run(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            QString problem = m_mix == Mix::Edits ? takeStep() : takeStepWithDiscards();
            if (problem.isEmpty())
                problem = checkTrees();
            m_log.append(QStringLiteral("      ") + outlines());
            if (!problem.isEmpty())
                return problem;
        }
        return {};
    }
    QString log() const { return m_log.join(u'\n'); }

private:
    struct History {
        std::unique_ptr<Document> document;
        QChar letter;
        int number = 0; // names the history to its steps' open-tree check
        std::vector<ExpectedReplay> undoSteps;
        std::vector<ExpectedReplay> redoSteps;
        // How many of the oldest steps the file holds, by the test's own rule, and what it holds.
        qsizetype savedDepth = 0;
        QString savedOutline;
        bool isDiscarding = false;
        bool isThrownAway = false; // its changes thrown away at Quit, not yet closed
        UndoManager& undoManager() const { return document->undoManager; }
    };
    struct Snapshot {
        KWTDataEntryList entries;   // keeps them alive while they are compared
        EntrySet set;
        QString outlines;
    };
    // A way back that a discard passed on: from the entry's drop node to where its undo would have
    // put it.
    struct PassedWay
    {
        WeakEntry entry;
        WeakEntry leftNode;
        WeakEntry node;
    };
    // A step that a discard undoes, with its history.
    struct UndoneStep
    {
        const History* history;
        const ExpectedReplay* step;
    };

    size_t pick(size_t count) { return size_t(m_random() % count); }

    void openDocument()
    {
        static constexpr char letters[] = "pqrstuvwxyzabcdefghijklmo";   // n names the new entries
        const QChar letter = QLatin1Char(letters[m_documentsOpened++ % (sizeof letters - 1)]);
        const QString outline = QStringLiteral("%1a[%1b,%1c],%1d,%1e[%1f[%1g]]").arg(letter);
        m_documents.push_back({documentOf(letter, outline), letter, m_documentsOpened, {}, {}, 0, outline});
        m_log.append(QStringLiteral("open %1").arg(letter));
    }

    static std::unique_ptr<Document> documentOf(QChar letter, const QString& outline)
    {
        auto document = std::make_unique<Document>(outline);
        document->root->setName(QString(letter.toUpper()));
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
    // documents are open, but while the history throws its changes away the others' take back only
    // what moves brought from them; a tree thrown away at Quit is left alone until it closes.
    OpenTrees treesSeenBy(const History& history) const
    {
        return [this, number = history.number](const KWTDataEntry& root) {
            const History* asking = historyNumbered(number);
            const History* holder = historyWithRoot(root);
            if (!asking || !holder)
                return TreeAccess::Closed;
            if (holder->isThrownAway)
                return TreeAccess::ThrownAway;
            return holder == asking || !asking->isDiscarding ? TreeAccess::Open : TreeAccess::ReturnsOnly;
        };
    }

    KWTDataEntryPtr newEntry() { return named(QStringLiteral("n%1").arg(++m_newEntries).toLatin1().constData()); }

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
        for (const History& history : m_documents)
            if (!history.isThrownAway)
                collectEntriesBelow(*history.document->root, snapshot.entries);
        snapshot.set = EntrySet(snapshot.entries.size());
        for (const KWTDataEntryPtr& entry : snapshot.entries)
            snapshot.set.insert(entry.get());
        snapshot.outlines = outlines();
        return snapshot;
    }

    QString outlines() const
    {
        QStringList parts;
        for (const History& history : m_documents)
            parts.append(QStringLiteral("%1%2: %3")
                             .arg(history.letter)
                             .arg(history.isThrownAway ? QStringLiteral(" (thrown away)") : QString())
                             .arg(history.document->outline()));
        return parts.join(QStringLiteral("; "));
    }

    QString takeStep()
    {
        const size_t roll = pick(100);
        if (roll < 30)
            return move();
        if (roll < 45)
            return insert();
        if (roll < 57)
            return remove();
        if (roll < 77)
            return replay(true);
        if (roll < 93)
            return replay(false);
        if (roll < 97 && m_documents.size() > 1) {
            const size_t closing = pick(m_documents.size());
            m_log.append(QStringLiteral("close %1").arg(m_documents[closing].letter));
            m_documents.erase(m_documents.begin() + qsizetype(closing));
            return {};
        }
        if (m_documents.size() < mostOpenDocuments) {
            openDocument();
            return {};
        }
        return move();
    }

    QString takeStepWithDiscards()
    {
        QString problem = takeStepOfDiscardingMix();
        while (m_documents.size() < 3)
            openDocument();
        return problem;
    }

    QString takeStepOfDiscardingMix()
    {
        const size_t roll = pick(100);
        if (roll < 10)
            return move();
        if (roll < 38)
            return carryOn();
        if (roll < 46)
            return insert();
        if (roll < 51)
            return remove();
        if (roll < 61)
            return replay(true);
        if (roll < 67)
            return replay(false);
        if (roll < 73)
            return save(anyDocument());
        if (roll < 81)
            return closeWithDontSave();
        if (roll < 86)
            return revert();
        if (roll < 93)
            return quit();
        if (roll < 95) {
            // Closed with Save: its steps stay as they were, and pass nothing on.
            const History& closing = anyDocument();
            m_log.append(QStringLiteral("close %1, Save").arg(closing.letter));
            closeHistory(closing.number);
            return {};
        }
        if (m_documents.size() < mostOpenDocuments) {
            openDocument();
            return {};
        }
        return carryOn();
    }

    QString move()
    {
        History& history = anyDocument();
        const KWTDataEntryPtr node = anyNodeOf(history);
        KWTDataEntryList candidates;
        for (const History& other : m_documents)
            collectEntriesBelow(*other.document->root, candidates);
        if (candidates.empty())
            return insert();
        KWTDataEntryList entries;
        for (size_t count = 1 + pick(3); count > 0 && !candidates.empty(); --count) {
            const size_t chosen = pick(candidates.size());
            entries.push_back(candidates[chosen]);
            candidates.erase(candidates.begin() + qsizetype(chosen));
        }
        const qsizetype index = qsizetype(pick(size_t(node->objectCount()) + 1));
        return moveEntries(history, node, entries, index);
    }

    // Carries an entry that a move brought from another document on into a further one, or now and
    // then the group that holds it, as drags from window to window do.
    QString carryOn()
    {
        std::erase_if(m_broughtIn, [](const WeakEntry& entry) { return entry.expired(); });
        KWTDataEntryList candidates;
        for (const WeakEntry& brought : m_broughtIn)
            if (const KWTDataEntryPtr entry = brought.lock(); entry && holderOf(*entry))
                candidates.push_back(entry);
        if (candidates.empty())
            return move();
        // Mostly one of the latest, so that chains grow long.
        const size_t latest = std::min<size_t>(candidates.size(), 3);
        KWTDataEntryPtr entry =
            candidates[pick(4) == 0 ? pick(candidates.size()) : candidates.size() - 1 - pick(latest)];
        if (const KWTDataEntryPtr group = entry->parent(); pick(4) == 0 && group->parent())
            entry = group;
        const History* from = holderOf(*entry);
        std::vector<History*> others;
        for (History& history : m_documents)
            if (&history != from)
                others.push_back(&history);
        if (others.empty())
            return move();
        History& history = *others[pick(others.size())];
        const KWTDataEntryPtr node = anyNodeOf(history);
        return moveEntries(history, node, {entry}, qsizetype(pick(size_t(node->objectCount()) + 1)));
    }

    QString moveEntries(History& history, const KWTDataEntryPtr& node, const KWTDataEntryList& entries, qsizetype index)
    {
        m_log.append(QStringLiteral("move %1 into %2 at %3 (history %4)")
                         .arg(RecordingDelegate::names(entries), node->name())
                         .arg(index)
                         .arg(history.letter));
        std::vector<MovedEntryRecord> moved;
        for (const KWTDataEntryPtr& entry : entries)
            moved.push_back({entry, entry->parent(), entry->rootObject() != node->rootObject(), placedBy(entry)});
        const Snapshot before = snapshot();
        const qsizetype depthBefore = history.undoManager().undoDepth();
        dataEntryMoveEntrysToIndex(history.undoManager(), node, entries, index, treesSeenBy(history));
        const Snapshot after = snapshot();
        if (after.set != before.set)
            return QStringLiteral("the move changed which entries the open trees hold");
        std::erase_if(moved, [&node](const MovedEntryRecord& record) {
            return node->indexOfObject(record.entry.lock().get()) < 0;
        });
        for (const MovedEntryRecord& record : moved)
            if (record.isFromAnotherTree)
                m_broughtIn.push_back(record.entry);
        return noteNewStep(history, depthBefore, before, expectedMove(node, std::move(moved)));
    }

    QString insert()
    {
        History& history = anyDocument();
        const KWTDataEntryPtr node = anyNodeOf(history);
        KWTDataEntryList entries;
        for (size_t count = 1 + pick(2); count > 0; --count) {
            const KWTDataEntryPtr entry = newEntry();
            for (size_t members = pick(3); members > 0; --members)
                entry->addObject(newEntry());
            entries.push_back(entry);
        }
        const qsizetype index = qsizetype(pick(size_t(node->objectCount()) + 1));
        m_log.append(QStringLiteral("insert %1 into %2 at %3 (history %4)")
                         .arg(RecordingDelegate::names(entries), node->name())
                         .arg(index)
                         .arg(history.letter));
        const ExpectedReplay expected{ExpectedReplay::Kind::TakeOut, weakEntries(entries), weakEntriesBelow(entries)};
        const Snapshot before = snapshot();
        const qsizetype depthBefore = history.undoManager().undoDepth();
        if (entries.size() == 1)
            dataEntryInsertEntryAtIndex(history.undoManager(), node, entries.front(), index, treesSeenBy(history));
        else
            dataEntryInsertEntrysAtIndex(history.undoManager(), node, entries, index, treesSeenBy(history));
        return noteNewStep(history, depthBefore, before, expected);
    }

    QString remove()
    {
        History& history = anyDocument();
        KWTDataEntryList nodes = entriesBelow(*history.document->root);
        nodes.push_back(history.document->root);
        std::erase_if(nodes, [](const KWTDataEntryPtr& node) { return node->objectCount() == 0; });
        if (nodes.empty())
            return insert();
        const KWTDataEntryPtr node = nodes[pick(nodes.size())];
        const qsizetype location = qsizetype(pick(size_t(node->objectCount())));
        const TRVRange range{location, 1 + qsizetype(pick(size_t(node->objectCount() - location)))};
        const bool removesOne = pick(2) == 0;
        const KWTDataEntryList entries = removesOne ? KWTDataEntryList{node->objectAtIndex(location)}
                                                    : node->objectsInRange(range);
        m_log.append(QStringLiteral("remove %1 from %2 (history %3)")
                         .arg(RecordingDelegate::names(entries), node->name())
                         .arg(history.letter));
        const Snapshot before = snapshot();
        const qsizetype depthBefore = history.undoManager().undoDepth();
        if (removesOne)
            dataEntryRemoveEntry(history.undoManager(), node, entries.front(), treesSeenBy(history));
        else
            dataEntryRemoveEntrysInRange(history.undoManager(), node, range, treesSeenBy(history));
        return noteNewStep(history, depthBefore, before, {ExpectedReplay::Kind::PutBack, weakEntries(entries), {}});
    }

    QString noteNewStep(History& history, qsizetype depthBefore, const Snapshot& before, ExpectedReplay expected)
    {
        if (history.undoManager().undoDepth() > depthBefore) {
            // What could be redone goes, and with it those steps of the file beyond this depth.
            history.savedDepth = std::min(history.savedDepth, depthBefore);
            history.redoSteps.clear();
            noteRegisteredStep(history.undoSteps, std::move(expected));
        } else if (outlines() != before.outlines) {
            return QStringLiteral("the step changed the trees but registered no step");
        }
        return checkRecords(history);
    }

    // A step that this run registered; the run put its entries where they are, unless it took them out.
    void noteRegisteredStep(std::vector<ExpectedReplay>& steps, ExpectedReplay step)
    {
        step.run = ++m_runs;
        if (step.kind != ExpectedReplay::Kind::PutBack)
            for (const WeakEntry& entry : step.entries)
                m_placedBy[entry] = step.run;
        steps.push_back(std::move(step));
    }

    quint64 placedBy(const KWTDataEntryPtr& entry) const
    {
        const auto found = m_placedBy.find(entry);
        return found == m_placedBy.end() ? 0 : found->second;
    }

    QString checkRecords(const History& history) const
    {
        if (qsizetype(history.undoSteps.size()) != history.undoManager().undoDepth()
            || qsizetype(history.redoSteps.size()) != history.undoManager().redoDepth())
            return QStringLiteral("history %1 holds other steps than those taken").arg(history.letter);
        if (history.undoManager().savedDepth() != history.savedDepth)
            return QStringLiteral("history %1 has its saved point at %2, but its file holds %3 of its steps")
                .arg(history.letter)
                .arg(history.undoManager().savedDepth())
                .arg(history.savedDepth);
        return {};
    }

    History* anyHistoryThatCan(bool isUndo)
    {
        std::vector<History*> candidates;
        for (History& history : m_documents)
            if (!history.isThrownAway && (isUndo ? history.undoManager().canUndo() : history.undoManager().canRedo()))
                candidates.push_back(&history);
        return candidates.empty() ? nullptr : candidates[pick(candidates.size())];
    }

    QString replay(bool isUndo)
    {
        History* history = anyHistoryThatCan(isUndo);
        if (!history)
            return move();
        return replayIn(*history, isUndo, {});
    }

    // The log shows the undo or redo indented under the command that runs it.
    QString replayIn(History& history, bool isUndo, const QString& indent)
    {
        m_log.append(indent
                     + QStringLiteral("%1 in %2")
                           .arg(isUndo ? QStringLiteral("undo") : QStringLiteral("redo"))
                           .arg(history.letter));
        std::vector<ExpectedReplay>& from = isUndo ? history.undoSteps : history.redoSteps;
        std::vector<ExpectedReplay>& inverses = isUndo ? history.redoSteps : history.undoSteps;
        if (from.empty())
            return QStringLiteral("history %1 holds other steps than those taken").arg(history.letter);
        const ExpectedReplay expected = from.back();
        from.pop_back();
        // Where the step stood, counted as an undo depth: its own for an undo, the next for a redo.
        const qsizetype stepDepth = qsizetype(history.undoSteps.size()) + 1;
        std::vector<WayHome> waysHome;
        if (expected.kind == ExpectedReplay::Kind::Move && isUndo) {
            if (history.isDiscarding)
                noteWaysPassedOn(history, expected);
            else
                waysHome = waysHomeOfUndo(expected);
        }
        std::vector<std::pair<KWTDataEntryPtr, EntryPlace>> placesBefore;
        for (const MovedEntryRecord& record : expected.moved)
            if (KWTDataEntryPtr entry = record.entry.lock())
                placesBefore.emplace_back(entry, placeOfEntry(*entry));

        const Snapshot before = snapshot();
        UndoManager& undoManager = history.undoManager();
        const qsizetype inversesBefore = isUndo ? undoManager.redoDepth() : undoManager.undoDepth();
        if (isUndo)
            undoManager.undo();
        else
            undoManager.redo();
        const bool registeredInverse = (isUndo ? undoManager.redoDepth() : undoManager.undoDepth()) > inversesBefore;
        // A step that did nothing has left the history: if the file held it, it holds one fewer now.
        if (!registeredInverse && stepDepth <= history.savedDepth)
            --history.savedDepth;
        const Snapshot after = snapshot();
        EntrySet removed;
        EntrySet added;
        std::copy_if(before.set.begin(), before.set.end(), std::inserter(removed, removed.end()),
                     [&after](const KWTDataEntry* entry) { return !after.set.contains(entry); });
        std::copy_if(after.set.begin(), after.set.end(), std::inserter(added, added.end()),
                     [&before](const KWTDataEntry* entry) { return !before.set.contains(entry); });
        if (!registeredInverse && after.outlines != before.outlines)
            return QStringLiteral("the step changed the trees but left the history");

        KWTDataEntryList own;
        for (const std::weak_ptr<KWTDataEntry>& entry : expected.entries)
            if (KWTDataEntryPtr alive = entry.lock())
                own.push_back(alive);
        switch (expected.kind) {
        case ExpectedReplay::Kind::Move:
            if (!removed.empty() || !added.empty())
                return QStringLiteral("the move took %1 out of the open trees and brought %2 in")
                    .arg(namesOf(removed), namesOf(added));
            if (registeredInverse) {
                // The undo took each entry that went back to the node that holds it now; the redo took
                // each from where it was.
                std::vector<MovedEntryRecord> moved;
                for (const auto& [entry, place] : placesBefore) {
                    if (placeOfEntry(*entry) == place)
                        continue;
                    const auto record = std::find_if(
                        expected.moved.begin(), expected.moved.end(),
                        [&entry](const MovedEntryRecord& moved) { return isSameEntryOwner(moved.entry, entry); });
                    moved.push_back({entry, isUndo ? entry->parent() : place.parent, record->isFromAnotherTree,
                                     isUndo ? 0 : placedBy(entry)});
                }
                noteRegisteredStep(inverses, expectedMove(expected.node, std::move(moved)));
            }
            break;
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
            if (registeredInverse) {
                std::erase_if(own, [&removed](const KWTDataEntryPtr& entry) { return !removed.contains(entry.get()); });
                noteRegisteredStep(inverses, {ExpectedReplay::Kind::PutBack, weakEntries(own), {}});
            }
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
            if (registeredInverse == added.empty())
                return QStringLiteral("putting the step's entries back brought %1 and registered %2")
                    .arg(namesOf(added), registeredInverse ? QStringLiteral("an opposite") : QStringLiteral("none"));
            if (registeredInverse) {
                std::erase_if(own, [&added](const KWTDataEntryPtr& entry) { return !added.contains(entry.get()); });
                noteRegisteredStep(inverses, {ExpectedReplay::Kind::TakeOut, weakEntries(own), weakEntriesBelow(own)});
            }
            break;
        }
        }
        if (QString problem = checkWaysHome(waysHome, QStringLiteral("the undo")); !problem.isEmpty())
            return problem;
        return checkRecords(history);
    }

    // The test's own record of what a discard passes on: an entry that the move brought in (or moved
    // within its tree) and that has gone on into another open tree stays there, and its way back
    // from the drop node leads where this undo would have put it.
    void noteWaysPassedOn(const History& history, const ExpectedReplay& expected)
    {
        const KWTDataEntryPtr node = expected.node.lock();
        if (!node || holderOf(*node) != &history)
            return;
        for (const MovedEntryRecord& record : expected.moved) {
            const KWTDataEntryPtr entry = record.entry.lock();
            if (!entry || node->indexOfObject(entry.get()) >= 0)
                continue;
            const History* holder = holderOf(*entry);
            if (!holder || holder == &history || holder->isThrownAway)
                continue;
            const auto noted = std::find_if(m_passedWays.begin(), m_passedWays.end(), [&](const PassedWay& way) {
                return isSameEntryOwner(way.entry, entry) && isSameEntryOwner(way.leftNode, expected.node);
            });
            if (noted != m_passedWays.end())
                noted->node = record.otherNode;
            else
                m_passedWays.push_back({entry, expected.node, record.otherNode});
        }
    }

    // Where the ways passed on for the entry lead from the node: to the first node on them that lies
    // in a listed tree not thrown away; none where they end first, come round to a node met before,
    // or lead into the entry itself.
    KWTDataEntryPtr followPassedWays(const KWTDataEntryPtr& entry, const WeakEntry& from) const
    {
        std::vector<WeakEntry> met{from};
        for (;;) {
            const auto way = std::find_if(m_passedWays.begin(), m_passedWays.end(), [&](const PassedWay& passed) {
                return isSameEntryOwner(passed.entry, entry) && isSameEntryOwner(passed.leftNode, met.back());
            });
            if (way == m_passedWays.end() || std::any_of(met.begin(), met.end(), [&way](const WeakEntry& node) {
                    return isSameEntryOwner(node, way->node);
                }))
                return nullptr;
            met.push_back(way->node);
            const KWTDataEntryPtr node = way->node.lock();
            if (const History* holder = node ? holderOf(*node) : nullptr; holder && !holder->isThrownAway)
                return node->isDescendantOfNode(entry.get()) ? nullptr : node;
        }
    }

    // Where a plain Undo of the move must put those entries of it whose old node has gone or lies in
    // a tree closed or thrown away: where the ways passed on lead. Only where no entry of the step lies
    // above that node, so that none of them can carry it along.
    std::vector<WayHome> waysHomeOfUndo(const ExpectedReplay& expected) const
    {
        std::vector<WayHome> ways;
        const KWTDataEntryPtr node = expected.node.lock();
        const History* dropHolder = node ? holderOf(*node) : nullptr;
        if (!dropHolder || dropHolder->isThrownAway)
            return ways;
        for (const MovedEntryRecord& record : expected.moved) {
            const KWTDataEntryPtr entry = record.entry.lock();
            const KWTDataEntryPtr oldNode = record.otherNode.lock();
            const History* oldHolder = oldNode ? holderOf(*oldNode) : nullptr;
            if (!entry || node->indexOfObject(entry.get()) < 0 || (oldHolder && !oldHolder->isThrownAway))
                continue;
            const KWTDataEntryPtr home = followPassedWays(entry, record.otherNode);
            if (home
                && std::none_of(expected.moved.begin(), expected.moved.end(), [&home](const MovedEntryRecord& other) {
                       const KWTDataEntryPtr otherEntry = other.entry.lock();
                       return otherEntry && home->isDescendantOfNode(otherEntry.get());
                   }))
                ways.push_back({entry, home});
        }
        return ways;
    }

    // What a discard of these histories must give back for certain: each entry that a move among the
    // steps it undoes put where it lies now, with the node it goes back to. The way goes back from
    // move to move, through the nodes each took the entry from, for as long as they lie in discarding
    // trees, and on through the ways passed on where a node has gone or lies in a closed tree, to a
    // node in an open tree that keeps its changes. Only where each of those moves finds its drop node
    // in its own tree, where the entry came from another tree wherever it goes back into one, and
    // where no other step being undone names the entry, nor any node on its way or above one.
    std::vector<WayHome> waysHomeOfDiscard(const std::vector<History*>& discarding) const
    {
        std::vector<UndoneStep> undone;
        for (const History* history : discarding)
            for (size_t index = size_t(history->savedDepth); index < history->undoSteps.size(); ++index)
                undone.push_back({history, &history->undoSteps[index]});
        std::vector<WayHome> ways;
        EntrySet asked;
        for (const UndoneStep& step : undone)
            for (const MovedEntryRecord& record : step.step->moved)
                if (const KWTDataEntryPtr entry = record.entry.lock(); entry && asked.insert(entry.get()).second)
                    if (std::optional<WayHome> way = wayHomeOfDiscard(entry, undone))
                        ways.push_back(std::move(*way));
        return ways;
    }

    std::optional<WayHome> wayHomeOfDiscard(const KWTDataEntryPtr& entry, const std::vector<UndoneStep>& undone) const
    {
        const auto stepOfRun = [&undone](quint64 run) -> const UndoneStep* {
            const auto found = std::find_if(undone.begin(), undone.end(),
                                            [run](const UndoneStep& step) { return step.step->run == run; });
            return run == 0 || found == undone.end() ? nullptr : &*found;
        };
        KWTDataEntryPtr node = entry->parent();
        if (!node || node->indexOfObject(entry.get()) < 0)
            return std::nullopt;
        std::vector<const UndoneStep*> chain;
        KWTDataEntryList nodes; // the drop nodes on the way, then its end
        const UndoneStep* link = stepOfRun(placedBy(entry));
        KWTDataEntryPtr home;
        while (!home) {
            if (!link || link->step->kind != ExpectedReplay::Kind::Move || link->step->node.lock() != node
                || holderOf(*node) != link->history || std::find(chain.begin(), chain.end(), link) != chain.end())
                return std::nullopt;
            const auto record =
                std::find_if(link->step->moved.begin(), link->step->moved.end(),
                             [&entry](const MovedEntryRecord& moved) { return isSameEntryOwner(moved.entry, entry); });
            if (record == link->step->moved.end())
                return std::nullopt;
            chain.push_back(link);
            nodes.push_back(node);
            const KWTDataEntryPtr oldNode = record->otherNode.lock();
            const History* oldHolder = oldNode ? holderOf(*oldNode) : nullptr;
            if (oldHolder && !oldHolder->isThrownAway) {
                // Another document's tree takes back only what a move brought from another tree.
                if (oldHolder != link->history && !record->isFromAnotherTree)
                    return std::nullopt;
                if (oldHolder->isDiscarding) {
                    node = oldNode;
                    link = stepOfRun(record->placedBy);
                } else {
                    home = oldNode;
                }
            } else {
                home = followPassedWays(entry, record->otherNode);
                if (!home || holderOf(*home)->isDiscarding)
                    return std::nullopt;
            }
        }
        nodes.push_back(home);
        for (const KWTDataEntryPtr& onTheWay : nodes)
            if (onTheWay->isDescendantOfNode(entry.get()))
                return std::nullopt;
        for (const UndoneStep& step : undone) {
            const bool isOnTheWay = std::find(chain.begin(), chain.end(), &step) != chain.end();
            for (const WeakEntry& named : step.step->entries) {
                const KWTDataEntryPtr namedEntry = named.lock();
                if (!namedEntry || (isOnTheWay && namedEntry == entry))
                    continue;
                if (namedEntry == entry
                    || std::any_of(nodes.begin(), nodes.end(), [&namedEntry](const KWTDataEntryPtr& onTheWay) {
                           return onTheWay->isDescendantOfNode(namedEntry.get());
                       }))
                    return std::nullopt;
            }
        }
        return WayHome{entry, home};
    }

    // Each entry lies in the node its way leads to, where that node still lies in a listed tree not
    // thrown away and outside the entry.
    QString checkWaysHome(const std::vector<WayHome>& ways, const QString& step) const
    {
        for (const WayHome& way : ways) {
            const KWTDataEntryPtr entry = way.entry.lock();
            const KWTDataEntryPtr home = way.node.lock();
            const History* holder = home ? holderOf(*home) : nullptr;
            if (!holder || holder->isThrownAway || (entry && home->isDescendantOfNode(entry.get())))
                continue;
            if (!entry)
                return QStringLiteral("%1 let an entry go that it had to put into %2 of %3")
                    .arg(step, home->name())
                    .arg(holder->letter);
            if (home->indexOfObject(entry.get()) < 0) {
                const KWTDataEntryPtr parent = entry->parent();
                const History* entryHolder = holderOf(*entry);
                return QStringLiteral("%1 left %2 in %3, not where its way back leads, %4 of %5")
                    .arg(step, entry->name(),
                         parent && entryHolder ? QStringLiteral("%1 of %2").arg(parent->name()).arg(entryHolder->letter)
                                               : QStringLiteral("no open tree"),
                         home->name())
                    .arg(holder->letter);
            }
        }
        return {};
    }

    QString save(History& history)
    {
        m_log.append(QStringLiteral("save %1").arg(history.letter));
        history.undoManager().noteSavedPoint();
        history.savedDepth = qsizetype(history.undoSteps.size());
        history.savedOutline = history.document->outline();
        return checkRecords(history);
    }

    // Throws the changes of the histories away together, as closing with Don't Save, Revert and Quit
    // do: the steps after each one's saved point undone newest first across them, each seeing its own
    // tree open and the others' taking back only what moves brought from them. Each undo is checked
    // as any other; then each history must stand at its saved point, and each entry whose way back is
    // certain must lie where that way leads.
    QString discard(const std::vector<History*>& discarding)
    {
        std::vector<qsizetype> depthsBefore;
        for (History* history : discarding) {
            history->isDiscarding = true;
            depthsBefore.push_back(qsizetype(history->undoSteps.size()));
        }
        const std::vector<WayHome> waysHome = waysHomeOfDiscard(discarding);
        QString problem = undoNewestFirst(discarding);
        for (History* history : discarding)
            history->isDiscarding = false;
        if (!problem.isEmpty())
            return problem;
        for (size_t index = 0; index < discarding.size(); ++index) {
            const History& history = *discarding[index];
            const qsizetype depth = qsizetype(history.undoSteps.size());
            if (depth != std::min(depthsBefore[index], history.savedDepth))
                return QStringLiteral("the discard left %1 steps in history %2, whose file holds %3")
                    .arg(depth)
                    .arg(history.letter)
                    .arg(history.savedDepth);
        }
        return checkWaysHome(waysHome, QStringLiteral("the discard"));
    }

    // As the document controller gives up several documents' changes: each time, the latest step
    // after a saved point, whichever history holds it.
    QString undoNewestFirst(const std::vector<History*>& discarding)
    {
        for (;;) {
            History* latest = nullptr;
            for (History* history : discarding) {
                const UndoManager& undoManager = history->undoManager();
                if (undoManager.undoDepth() > undoManager.savedDepth()
                    && (!latest || undoManager.latestStepSequence() > latest->undoManager().latestStepSequence()))
                    latest = history;
            }
            if (!latest)
                return {};
            const qsizetype depthBefore = latest->undoManager().undoDepth();
            if (QString problem = replayIn(*latest, true, QStringLiteral("  ")); !problem.isEmpty())
                return problem;
            if (QString problem = checkTrees(); !problem.isEmpty())
                return problem;
            if (latest->undoManager().undoDepth() >= depthBefore)
                return QStringLiteral("an undo in %1 took no step off its history").arg(latest->letter);
        }
    }

    // Mostly a document whose unsaved moves have a way to pass on or to follow: an entry one of them
    // brought in has gone on into another document, or the node it took an entry from has closed.
    History& anyDocumentToDiscard()
    {
        std::vector<History*> passing;
        for (History& history : m_documents) {
            for (size_t index = size_t(history.savedDepth); index < history.undoSteps.size(); ++index) {
                const ExpectedReplay& step = history.undoSteps[index];
                const KWTDataEntryPtr node = step.node.lock();
                if (node && std::any_of(step.moved.begin(), step.moved.end(), [&](const MovedEntryRecord& record) {
                        const KWTDataEntryPtr entry = record.entry.lock();
                        const KWTDataEntryPtr oldNode = record.otherNode.lock();
                        const History* holder = entry ? holderOf(*entry) : nullptr;
                        return holder && (holder != &history || !oldNode || !holderOf(*oldNode));
                    })) {
                    passing.push_back(&history);
                    break;
                }
            }
        }
        return passing.empty() || pick(3) == 0 ? anyDocument() : *passing[pick(passing.size())];
    }

    QString closeWithDontSave()
    {
        History& history = anyDocumentToDiscard();
        m_log.append(QStringLiteral("close %1, Don't Save").arg(history.letter));
        if (QString problem = discard({&history}); !problem.isEmpty())
            return problem;
        closeHistory(history.number);
        return {};
    }

    QString revert()
    {
        History& history = anyDocumentToDiscard();
        m_log.append(QStringLiteral("revert %1").arg(history.letter));
        if (QString problem = discard({&history}); !problem.isEmpty())
            return problem;
        // The file's tree replaces the one thrown away, and its history starts afresh. Its entries are
        // new ones, named apart from those of the file that moves took elsewhere.
        history.document = documentOf(history.letter, history.savedOutline);
        ++m_reverts;
        for (const KWTDataEntryPtr& entry : entriesBelow(*history.document->root))
            entry->setName(entry->name() + QStringLiteral("v%1").arg(m_reverts));
        history.undoSteps.clear();
        history.redoSteps.clear();
        history.savedDepth = 0;
        return checkRecords(history);
    }

    // Quit, with Don't Save for some documents and Save for some others, the documents listed in any
    // order: those to be saved are saved first, then the others' changes thrown away together. Their
    // trees stay thrown away until they close, and steps run meanwhile (a question's event loop lets
    // Undo run in another window) leave them alone. Every other document that got entries back is
    // saved.
    QString quit()
    {
        std::vector<History*> listed;
        for (History& history : m_documents)
            listed.push_back(&history);
        std::shuffle(listed.begin(), listed.end(), m_random);
        const auto firstKept = listed.begin() + qsizetype(1 + pick(listed.size()));
        const std::vector<History*> discarding(listed.begin(), firstKept);
        const std::vector<History*> others(firstKept, listed.end());
        QStringList letters;
        for (const History* history : discarding)
            letters.append(history->letter);
        m_log.append(QStringLiteral("quit, Don't Save for %1").arg(letters.join(u',')));
        for (History* other : others)
            if (pick(2) == 0)
                if (QString problem = save(*other); !problem.isEmpty())
                    return problem;
        QStringList othersBefore;
        for (const History* other : others)
            othersBefore.append(other->document->outline());
        if (QString problem = discard(discarding); !problem.isEmpty())
            return problem;
        for (History* history : discarding)
            history->isThrownAway = true;
        for (size_t index = 0; index < others.size(); ++index)
            if (others[index]->document->outline() != othersBefore[qsizetype(index)])
                if (QString problem = save(*others[index]); !problem.isEmpty())
                    return problem;
        QStringList thrownAway;
        for (const History* history : discarding)
            thrownAway.append(history->document->outline());
        for (size_t steps = pick(3); steps > 0; --steps) {
            const bool isUndo = pick(2) == 0;
            History* history = anyHistoryThatCan(isUndo);
            if (!history)
                continue;
            QString problem = replayIn(*history, isUndo, QStringLiteral("  "));
            if (problem.isEmpty())
                problem = checkTrees();
            for (size_t index = 0; index < discarding.size() && problem.isEmpty(); ++index)
                if (discarding[index]->document->outline() != thrownAway[qsizetype(index)])
                    problem = QStringLiteral("the step changed %1's tree, which was thrown away")
                                  .arg(discarding[index]->letter);
            if (!problem.isEmpty())
                return problem;
        }
        std::vector<int> closing;
        for (const History* history : discarding)
            closing.push_back(history->number);
        for (const int number : closing)
            closeHistory(number);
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

    std::mt19937 m_random;
    Mix m_mix;
    std::vector<History> m_documents;
    int m_documentsOpened = 0;
    int m_newEntries = 0;
    int m_reverts = 0;
    QStringList m_log;
    // The test's own records: which run of a step put each entry where it is, the entries that moves
    // brought from another tree, and the ways back that discards passed on.
    quint64 m_runs = 0;
    std::map<WeakEntry, quint64, std::owner_less<WeakEntry>> m_placedBy;
    WeakEntries m_broughtIn;
    std::vector<PassedWay> m_passedWays;
};

void runRandomHistories(RandomHistory::Mix mix, unsigned seeds, int steps)
{
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        RandomHistory history(seed, mix);
        const QString problem = history.run(steps);
        if (!problem.isEmpty()) {
            ADD_FAILURE() << "seed " << seed << ": " << problem.toStdString() << "\nsteps:\n"
                          << history.log().toStdString();
            return;
        }
    }
}

} // namespace

TEST(KWTDataEntryUndoables, RandomHistoriesAcrossDocumentsKeepTheRules)
{
    runRandomHistories(RandomHistory::Mix::Edits, randomHistorySeeds, stepsPerRandomHistory);
}

// Moves carried on through several documents, saves, and discards of one document or of several
// together in any order: every entry whose way back is certain lies where it leads afterwards.
TEST(KWTDataEntryUndoables, RandomHistoriesWithSavesAndDiscardsGiveEntriesBackAlongTheirWays)
{
    runRandomHistories(RandomHistory::Mix::EditsSavesAndDiscards, discardingHistorySeeds, stepsPerDiscardingHistory);
}
