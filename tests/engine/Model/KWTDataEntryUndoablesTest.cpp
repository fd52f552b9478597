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

using EntrySet = std::unordered_set<const KWTDataEntry*>;
using WeakEntries = std::vector<std::weak_ptr<KWTDataEntry>>;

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

// What the latest step of a history will do when it is replayed, as the rules have it: take its own
// entries out (and with them only what they held when the step put them there or took them out),
// put its own entries back, or move entries between open trees.
struct ExpectedReplay {
    enum class Kind { TakeOut, PutBack, Move };
    Kind kind = Kind::Move;
    WeakEntries entries;
    WeakEntries held;   // for a take-out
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

// Documents, each with its own history, whose steps reach into each other's trees: random moves
// within and between trees, insertions of new entries and groups, removals, undo and redo in any
// document, documents closing and opening. After every step it checks the rules each opposite
// keeps, and that every entry is in one place at most with a true parent link.
class RandomHistory
{
public:
    explicit RandomHistory(unsigned seed)
        : m_random(seed)
    {
        const size_t count = 2 + pick(3);
        while (m_documents.size() < count)
            openDocument();
    }

    // Answers what the first step that broke a rule did wrong, or nothing.
    QString run(int steps)
    {
        for (int step = 0; step < steps; ++step) {
            QString problem = takeStep();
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
        std::vector<ExpectedReplay> undoSteps;
        std::vector<ExpectedReplay> redoSteps;
        UndoManager& undoManager() const { return document->undoManager; }
    };
    struct Snapshot {
        KWTDataEntryList entries;   // keeps them alive while they are compared
        EntrySet set;
        QString outlines;
    };

    size_t pick(size_t count) { return size_t(m_random() % count); }

    void openDocument()
    {
        static constexpr char letters[] = "pqrstuvwxyzabcdefghijklmo";   // n names the new entries
        const QChar letter = QLatin1Char(letters[m_documentsOpened++ % (sizeof letters - 1)]);
        auto document = std::make_unique<Document>(
            QStringLiteral("%1a[%1b,%1c],%1d,%1e[%1f[%1g]]").arg(letter));
        document->root->setName(QString(letter.toUpper()));
        m_documents.push_back({std::move(document), letter, {}, {}});
        m_log.append(QStringLiteral("open %1").arg(letter));
    }

    KWTDataEntryPtr newEntry() { return named(QStringLiteral("n%1").arg(++m_newEntries).toLatin1().constData()); }

    History& anyDocument() { return m_documents[pick(m_documents.size())]; }

    KWTDataEntryPtr anyNodeOf(const History& history)
    {
        KWTDataEntryList nodes = entriesBelow(*history.document->root);
        nodes.push_back(history.document->root);
        return nodes[pick(nodes.size())];
    }

    Snapshot snapshot() const
    {
        Snapshot snapshot;
        for (const History& history : m_documents)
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
            parts.append(QStringLiteral("%1: %2").arg(history.letter).arg(history.document->outline()));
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
        m_log.append(QStringLiteral("move %1 into %2 at %3 (history %4)")
                         .arg(RecordingDelegate::names(entries), node->name())
                         .arg(index)
                         .arg(history.letter));
        const Snapshot before = snapshot();
        const qsizetype depthBefore = history.undoManager().undoDepth();
        dataEntryMoveEntrysToIndex(history.undoManager(), node, entries, index, openDocuments);
        const Snapshot after = snapshot();
        if (after.set != before.set)
            return QStringLiteral("the move changed which entries the open trees hold");
        return noteNewStep(history, depthBefore, before, {ExpectedReplay::Kind::Move, {}, {}});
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
            dataEntryInsertEntryAtIndex(history.undoManager(), node, entries.front(), index, openDocuments);
        else
            dataEntryInsertEntrysAtIndex(history.undoManager(), node, entries, index, openDocuments);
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
            dataEntryRemoveEntry(history.undoManager(), node, entries.front(), openDocuments);
        else
            dataEntryRemoveEntrysInRange(history.undoManager(), node, range, openDocuments);
        return noteNewStep(history, depthBefore, before, {ExpectedReplay::Kind::PutBack, weakEntries(entries), {}});
    }

    QString noteNewStep(History& history, qsizetype depthBefore, const Snapshot& before, const ExpectedReplay& expected)
    {
        if (history.undoManager().undoDepth() > depthBefore) {
            history.undoSteps.push_back(expected);
            history.redoSteps.clear();
        } else if (outlines() != before.outlines) {
            return QStringLiteral("the step changed the trees but registered no step");
        }
        return checkRecords(history);
    }

    QString checkRecords(const History& history) const
    {
        if (qsizetype(history.undoSteps.size()) != history.undoManager().undoDepth()
            || qsizetype(history.redoSteps.size()) != history.undoManager().redoDepth())
            return QStringLiteral("history %1 holds other steps than those taken").arg(history.letter);
        return {};
    }

    QString replay(bool isUndo)
    {
        std::vector<History*> candidates;
        for (History& history : m_documents)
            if (isUndo ? history.undoManager().canUndo() : history.undoManager().canRedo())
                candidates.push_back(&history);
        if (candidates.empty())
            return move();
        History& history = *candidates[pick(candidates.size())];
        std::vector<ExpectedReplay>& from = isUndo ? history.undoSteps : history.redoSteps;
        std::vector<ExpectedReplay>& inverses = isUndo ? history.redoSteps : history.undoSteps;
        const ExpectedReplay expected = from.back();
        from.pop_back();
        m_log.append(QStringLiteral("%1 in %2").arg(isUndo ? QStringLiteral("undo") : QStringLiteral("redo"))
                         .arg(history.letter));

        const Snapshot before = snapshot();
        UndoManager& undoManager = history.undoManager();
        const qsizetype inversesBefore = isUndo ? undoManager.redoDepth() : undoManager.undoDepth();
        if (isUndo)
            undoManager.undo();
        else
            undoManager.redo();
        const bool registeredInverse = (isUndo ? undoManager.redoDepth() : undoManager.undoDepth()) > inversesBefore;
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
            if (registeredInverse)
                inverses.push_back(expected);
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
                inverses.push_back({ExpectedReplay::Kind::PutBack, weakEntries(own), {}});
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
                inverses.push_back({ExpectedReplay::Kind::TakeOut, weakEntries(own), weakEntriesBelow(own)});
            }
            break;
        }
        }
        return checkRecords(history);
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
    std::vector<History> m_documents;
    int m_documentsOpened = 0;
    int m_newEntries = 0;
    QStringList m_log;
};

} // namespace

TEST(KWTDataEntryUndoables, RandomHistoriesAcrossDocumentsKeepTheRules)
{
    for (unsigned seed = 1; seed <= randomHistorySeeds; ++seed) {
        RandomHistory history(seed);
        const QString problem = history.run(stepsPerRandomHistory);
        if (!problem.isEmpty()) {
            ADD_FAILURE() << "seed " << seed << ": " << problem.toStdString() << "\nsteps:\n"
                          << history.log().toStdString();
            return;
        }
    }
}
