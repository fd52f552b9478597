/*
 * Checks the entry tree through small trees whose walks, changes and copies are compared as short
 * texts of entry names. Trees are built from the leaves up by the helpers, and a recording
 * delegate set on the root turns each notification into a line of text. Tests that count
 * notifications set the delegate after building, or clear it before the step under test, so the
 * expected list holds that step alone. Entries are also kept in local variables, which lets a test
 * look at their parent links after they have left a list.
 */
#include "Barcodes/Model/KWTDataEntry.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Model/STVFilteredDataEntryRoot.h"

#include "RecordingDelegate.h"
#include "TestSupport.h"

#include <QFontDatabase>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Children are passed in ready made, so a tree has to be built bottom up. No delegate is set on
// the new entry here, so building a tree records nothing.
template <class T = KWTDataEntry>
std::shared_ptr<T> named(const char* name, const KWTDataEntryList& children = {})
{
    auto entry = KWTDataEntry::create<T>();
    entry->setName(QString::fromLatin1(name));
    entry->addObjects(children);
    return entry;
}

QString names(const KWTDataEntryList& entries)
{
    return RecordingDelegate::names(entries);
}

// root: A, G (B, H (C))
struct SampleTree {
    // Members are initialised in the order of declaration, and later ones use earlier ones: h
    // takes c, g takes b and h, root takes a and g. Moving one above an entry it uses would read a
    // pointer that is not yet constructed.
    std::shared_ptr<KWTGenericBarcode> a = named<KWTGenericBarcode>("A");
    std::shared_ptr<KWTGenericBarcode> b = named<KWTGenericBarcode>("B");
    std::shared_ptr<KWTGenericBarcode> c = named<KWTGenericBarcode>("C");
    std::shared_ptr<KWTDataGroupEntry> h = named<KWTDataGroupEntry>("H", {c});
    std::shared_ptr<KWTDataGroupEntry> g = named<KWTDataGroupEntry>("G", {b, h});
    KWTDataEntryPtr root = named("R", {a, g});

    // Gives a null pointer for a name outside the six entries, and list() passes that null on
    // unchecked, so the test tables may only use names from this tree.
    KWTDataEntryPtr byName(const QString& name) const
    {
        for (const KWTDataEntryPtr& entry : KWTDataEntryList{root, a, b, c, g, h}) {
            if (entry->name() == name)
                return entry;
        }
        return {};
    }
    KWTDataEntryList list(const char* commaSeparatedNames) const
    {
        KWTDataEntryList entries;
        // Skipping empty parts makes "" an empty list. Without it the split would yield one empty
        // name and so a list holding one null entry.
        for (const QString& name : QString::fromLatin1(commaSeparatedNames).split(u',', Qt::SkipEmptyParts))
            entries.push_back(byName(name));
        return entries;
    }
};

} // namespace

TEST(KWTDataEntry, WalksTheTree)
{
    const SampleTree tree;
    // The path runs from the root down to the entry and includes both ends, so the root's own path
    // is just itself.
    EXPECT_EQ(names(tree.root->objectTree()), "R");
    EXPECT_EQ(names(tree.a->objectTree()), "R,A");
    EXPECT_EQ(names(tree.c->objectTree()), "R,G,H,C");
    EXPECT_EQ(tree.c->rootObject(), tree.root.get());
    EXPECT_EQ(tree.root->rootObject(), tree.root.get());
    EXPECT_TRUE(tree.c->isDescendantOfNode(tree.g.get()));
    // An entry counts as its own descendant.
    EXPECT_TRUE(tree.c->isDescendantOfNode(tree.c.get()));
    EXPECT_FALSE(tree.a->isDescendantOfNode(tree.g.get()));
    EXPECT_FALSE(tree.g->isDescendantOfNode(tree.c.get()));
    // One matching node in the array is enough: B is below G but not below A.
    EXPECT_TRUE(tree.b->isDescendantOfNodeInArray(tree.list("A,G")));
    EXPECT_EQ(tree.g->subObjectNames(), QStringList({"B", "H"}));
    // Positions count direct children only. A sits beside G, not in it, and gives -1.
    EXPECT_EQ(tree.g->indexOfObject(tree.h.get()), 1);
    EXPECT_EQ(tree.g->indexOfObject(tree.a.get()), -1);
}

TEST(KWTDataEntry, MinimumNodeCover)
{
    const SampleTree tree;
    const struct {
        const char* selection;   // outline rows, parents before children
        const char* cover;
    } rows[] = {
        {"G,B,A", "G,A"},        // a group and its child: the group covers it
        {"B,G", "G"},            // child before its parent
        {"B,G,B", "G"},          // a node listed twice leaves at its earliest place first
        {"G,H,C", "G"},          // a chain of parents
        {"A", "A"},
        {"C,G", "C,G"},          // the climb follows direct parents only: H is not selected
        {"", ""},
    };
    // For "G,H,C", C goes because its parent H is selected, H goes because G is, and G stays
    // because R is not. Survivors keep the order of the selection, not of the tree: "G,B,A" gives
    // "G,A" although A comes before G under R.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.selection);
        EXPECT_EQ(names(KWTDataEntry::minimumNodeCoverFromNodesInArray(tree.list(row.selection))), row.cover);
    }
}

TEST(KWTDataEntry, FilteredFlatWalkListsEachLevelBeforeItsSubgroups)
{
    // root: barcode A, group G (barcode B), barcode C
    auto b = named<KWTGenericBarcode>("B");
    auto root = named("R", {named<KWTGenericBarcode>("A"), named<KWTDataGroupEntry>("G", {b}),
                            named<KWTGenericBarcode>("C")});
    const auto all = [](const KWTDataEntry&) { return true; };
    // C comes before B although G stands between A and C: the root's own barcodes A and C are
    // listed first, and only then the content of G.
    EXPECT_EQ(names(root->filteredFlatObjectTreeWithPredicate<KWTGenericBarcode>(all)), "A,C,B");
    EXPECT_EQ(names(root->filteredFlatObjectTreeWithPredicate<KWTDataGroupEntry>(all)), "G");
    const auto notA = [](const KWTDataEntry& entry) { return entry.name() != QLatin1String("A"); };
    EXPECT_EQ(names(root->filteredFlatObjectTreeWithPredicate<KWTGenericBarcode>(notA)), "C,B");

    // The search results keep the barcodes' real parents and tell nobody.
    RecordingDelegate delegate;
    root->setDelegate(&delegate);
    auto results = KWTDataEntry::create<STVFilteredDataEntryRoot>();
    results->addFilteredObjects(root->filteredFlatObjectTreeWithPredicate<KWTGenericBarcode>(all));
    EXPECT_EQ(results->objectCount(), 3);
    EXPECT_EQ(b->parent()->name(), "G");
    EXPECT_TRUE(delegate.messages.isEmpty());
}

TEST(KWTDataGroupEntry, AnswersNeutralValuesForBarcodeKeys)
{
    auto group = KWTDataEntry::create<KWTDataGroupEntry>();
    const std::map<QString, QVariant> neutral = {
        {"barWidth", 0.0}, {"height", 0.0}, {"fontSize", 0.0}, {"fontOffset", 0.0}, {"width", 0.0},
        {"quietZoneTop", 0.0}, {"quietZoneBottom", 0.0}, {"quietZoneRight", 0.0}, {"quietZoneLeft", 0.0},
        {"barColor", QColor(Qt::black)}, {"backgroundColor", QColor(Qt::black)},
        {"calculateChecksum", false}, {"drawCaption", false}, {"anyOtherKey", false},
    };
    for (const auto& [key, value] : neutral) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(group->valueForKey(key), value);
    }
    // Compared apart from the map, as a QFont taken out of the variant. QFontDatabase needs a
    // QGuiApplication to exist by the time this runs.
    EXPECT_EQ(group->valueForKey("font").value<QFont>(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // Values bound to a group are dropped; its own keys still work.
    EXPECT_NO_THROW(group->setValueForKey(2.0, "barWidth"));
    EXPECT_EQ(group->valueForKey("barWidth"), 0.0);
    group->setValueForKey(QStringLiteral("Labels"), "name");
    EXPECT_EQ(group->name(), "Labels");
    EXPECT_EQ(group->valueForKey("isAddOn"), false);
}

TEST(KWTDataEntry, AttributesReportOnlyWithinARootWithDelegate)
{
    // A date far in the past makes the later comparison certain; a date taken just before the
    // rename could equal the new one within the clock's resolution.
    const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    RecordingDelegate delegate;
    auto detached = named("Detached", {named("Child")});
    detached->setModificationDate(longAgo);
    detached->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(detached->name(), "Renamed");
    EXPECT_GT(detached->modificationDate(), longAgo);

    auto root = named("R");
    root->setDelegate(&delegate);
    root->addObject(detached);
    delegate.clear();
    // The message already carries the new name, so the report comes after the value is stored. It
    // also comes from a child two levels below the root that holds the delegate.
    detached->objectAtIndex(0)->setName(QStringLiteral("Leaf"));
    detached->setDescr(QStringLiteral("text"));
    detached->setLabelColorType(-1);
    EXPECT_EQ(delegate.messages, QStringList({"attributes Leaf", "attributes Renamed", "attributes Renamed"}));
    EXPECT_EQ(detached->labelColorType(), -1);
}

TEST(KWTDataEntry, StructureChangesReachTheRootDelegateOncePerChange)
{
    RecordingDelegate delegate;
    auto root = named("R", {named("A")});
    root->setDelegate(&delegate);
    const KWTDataEntryList run = {named("X"), named("Y"), named("Z")};
    root->insertObjectsAtIndex(run, 1);
    EXPECT_EQ(delegate.messages, QStringList({"insert X,Y,Z at 1 in R"}));
    EXPECT_EQ(names(root->subObjects()), "A,X,Y,Z");
    EXPECT_EQ(run[1]->parent(), root);

    auto results = KWTDataEntry::create<STVFilteredDataEntryRoot>();
    results->addFilteredObjects({run[0], run[2], root->objectAtIndex(0)});
    delegate.clear();
    // The pair is start and length: from A,X,Y,Z it takes indexes 1 and 2, which leaves A,Z.
    root->removeObjectsInRange({1, 2});
    // The removed entries travel with the range: the range alone names other entries now.
    EXPECT_EQ(delegate.messages, QStringList({"remove range 1+2 (X,Y) from R"}));
    // The results hold X,Z,A. X is dropped, and Y, which was never among them, changes nothing.
    results->removeFilteredObjectsWithin({run[0], run[1]});
    EXPECT_EQ(names(results->subObjects()), "Z,A");

    delegate.clear();
    root->removeObject(run[2]);
    root->removeObject(run[2]);   // no longer a child: nothing changes, still reported
    EXPECT_EQ(delegate.messages, QStringList({"remove Z from R", "remove Z from R"}));
    EXPECT_EQ(run[2]->parent(), root);   // removal keeps the parent link

    // A run put in one by one at one index, in one pass: an addition each, last first.
    delegate.clear();
    const KWTDataEntryList back = {named("P"), named("Q")};
    // Working from the last entry keeps the run's order at a fixed index: Q goes to 0, then P goes
    // to 0 and pushes Q to 1. First to last would give Q,P.
    root->insertObjectsAtIndexOneByOne(back, 0);
    EXPECT_EQ(delegate.messages, QStringList({"add Q to R", "add P to R"}));
    EXPECT_EQ(names(root->subObjects()), "P,Q,A");
    EXPECT_EQ(back[0]->parent(), root);

    // Entries taken out at their indexes in one pass: a removal each, in the order given, parent
    // links kept, the references handed over in that order; put back as a run that takes them over.
    delegate.clear();
    // The list is P,Q,A. Taking index 2 first leaves P's place at 0 unchanged.
    KWTDataEntryList taken = root->takeObjectsAtIndexesOneByOne({2, 0});
    EXPECT_EQ(delegate.messages, QStringList({"remove A from R", "remove P from R"}));
    EXPECT_EQ(names(root->subObjects()), "Q");
    EXPECT_EQ(names(taken), "A,P");
    EXPECT_EQ(back[0]->parent(), root);
    delegate.clear();
    // The list is given up here and must not be read afterwards. Index 1 equals the number of
    // children left, so the run goes in at the end.
    root->insertObjectsTakenAtIndex(std::move(taken), 1);
    EXPECT_EQ(delegate.messages, QStringList({"insert A,P at 1 in R"}));
    EXPECT_EQ(names(root->subObjects()), "Q,A,P");

    // A range taken out hands its references over, reported as removeObjectsInRange reports; put in
    // again one by one at an index, last first.
    delegate.clear();
    KWTDataEntryList range = root->takeObjectsInRange({1, 2});
    EXPECT_EQ(names(range), "A,P");
    root->insertObjectsTakenAtIndexOneByOne(std::move(range), 0);
    // The delegate is not cleared between taking and putting back, so both steps show up here in
    // order.
    EXPECT_EQ(delegate.messages, QStringList({"remove range 1+2 (A,P) from R", "add P to R", "add A to R"}));
    EXPECT_EQ(names(root->subObjects()), "A,P,Q");
}

TEST(KWTDataEntry, CopyIsDeepAndDetached)
{
    RecordingDelegate delegate;
    auto original = named<KWTDataGroupEntry>("G", {named<KWTGenericBarcode>("B1"), named<KWTGenericBarcode>("B2")});
    original->setDescr(QStringLiteral("shelf"));
    original->setLabelColorType(3);
    auto root = named("R", {original});
    root->setDelegate(&delegate);
    delegate.clear();

    const KWTDataEntryPtr copy = original->copy();
    EXPECT_TRUE(delegate.messages.isEmpty());
    // The copy comes back as a pointer to the base type, so the cast is what shows that it is
    // still a group.
    ASSERT_NE(std::dynamic_pointer_cast<KWTDataGroupEntry>(copy), nullptr);
    EXPECT_EQ(copy->name(), "G");
    EXPECT_EQ(copy->descr(), "shelf");
    EXPECT_EQ(copy->labelColorType(), 3);
    EXPECT_EQ(copy->parent(), nullptr);
    // Stops the test on a wrong count, since the loop below indexes both children.
    ASSERT_EQ(copy->objectCount(), 2);
    for (qsizetype index = 0; index < 2; ++index) {
        EXPECT_NE(copy->objectAtIndex(index), original->objectAtIndex(index));
        EXPECT_EQ(copy->objectAtIndex(index)->name(), original->objectAtIndex(index)->name());
        EXPECT_EQ(copy->objectAtIndex(index)->parent(), copy);
        EXPECT_NE(std::dynamic_pointer_cast<KWTGenericBarcode>(copy->objectAtIndex(index)), nullptr);
    }
}

namespace {

// The tree as text: names, a node's children in brackets.
QString shapeOfTree(const KWTDataEntry& node)
{
    // The node's own name is left out, and a group without children prints like a leaf, so an
    // emptied H shows as "H".
    QStringList children;
    for (const KWTDataEntryPtr& child : node.subObjects())
        children << (child->objectCount() ? child->name() + u'[' + shapeOfTree(*child) + u']' : child->name());
    return children.join(u',');
}

// Checks the links below the node, not the node's own parent. A node without children passes.
bool isEveryParentLinkRight(const KWTDataEntry& node)
{
    return std::all_of(node.subObjects().begin(), node.subObjects().end(), [&node](const KWTDataEntryPtr& child) {
        return child->parent().get() == &node && isEveryParentLinkRight(*child);
    });
}

} // namespace

// Outline order: top to bottom, a group's row before its members.
TEST(KWTDataEntry, KeepsAnEntryListedMoreThanOnceAtItsFirstPlaceInOutlineOrder)
{
    // In the third row C is met first under the root, so the one in H goes and H is left empty. In
    // the last row only H is reported as repeated; its member C stays with the H that is kept.
    const struct {
        const char* name;
        const char* listedAgain;   // the entry, listed again in the node at the index
        const char* node;
        int index;
        const char* after;
    } rows[] = {
        {"a sound tree", nullptr, nullptr, 0, "A,G[B,H[C]]"},
        {"again below its first place", "A", "H", 1, "A,G[B,H[C]]"},
        {"again above its first place", "C", "R", 0, "C,A,G[B,H]"},
        {"twice in one group, with its members", "H", "G", 0, "A,G[H[C],B]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row alters its tree, so each gets a new one.
        const SampleTree tree;
        if (row.listedAgain)
            tree.byName(row.node)->insertObjectsAtIndex({tree.byName(row.listedAgain)}, row.index);
        RecordingDelegate delegate;
        // Set after the repeat is inserted, so that insertion is not recorded and any message
        // would come from the clean-up.
        tree.root->setDelegate(&delegate);

        const KWTDataEntryList repeated = tree.root->keepRepeatedEntriesAtFirstPlace();
        EXPECT_EQ(shapeOfTree(*tree.root), row.after);
        EXPECT_EQ(names(repeated), row.listedAgain ? row.listedAgain : "");
        // Inserting an entry sets its parent to the new place, so a repeat of A in H leaves A
        // linked to H. Keeping A under the root therefore means its link must lead back to the
        // root.
        EXPECT_TRUE(isEveryParentLinkRight(*tree.root));
        EXPECT_TRUE(delegate.messages.isEmpty());
    }
}
