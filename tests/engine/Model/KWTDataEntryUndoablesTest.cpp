#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "UndoManager/UndoManager.h"

#include "RecordingDelegate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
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
// nodes; the step then does nothing, leaves the history and lets go of its entries.
TEST(KWTDataEntryUndoables, AStepKeepsNoNodeAliveAndThenDoesNothing)
{
    struct Row {
        const char* name;
        std::function<void(TwoDocuments&, const KWTDataEntryPtr& a, const KWTDataEntryPtr& x)> step;
    };
    const Row rows[] = {
        {"a removal from the node",
         [](TwoDocuments& d, const KWTDataEntryPtr& a, const KWTDataEntryPtr& x) {
             a->addObject(x);
             dataEntryRemoveEntry(d.second->undoManager, a, x, openDocuments);
         }},
        {"an insertion into the node",
         [](TwoDocuments& d, const KWTDataEntryPtr& a, const KWTDataEntryPtr& x) {
             dataEntryAddEntry(d.second->undoManager, a, x, openDocuments);
         }},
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
        EXPECT_FALSE(x.expired());   // the step holds its entry
        documents.second->undoManager.undo();
        EXPECT_EQ(documents.second->outline(), "P");
        EXPECT_FALSE(documents.second->undoManager.canRedo());
        EXPECT_TRUE(x.expired());
    }
}
