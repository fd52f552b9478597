#include "UndoBenchmarks.h"

#include "BenchFamilies.h"
#include "MemoryUsage.h"
#include "TargetReporter.h"

#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Symbologies/Code128.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Batch/SequenceBatch.h"
#include "UndoManager/UndoManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int sourceDocuments = 60;
constexpr int barcodesPerSource = 5'000;

// A source document's tree: one group of barcodes, Code 128 and EAN-13 in turn, each content distinct.
KWTDataEntryPtr sourceTree(int source)
{
    const KWTDataEntryPtr root = KWTDataEntry::create<KWTDataEntry>();
    const KWTDataEntryPtr group = KWTDataEntry::create<KWTDataGroupEntry>();
    KWTDataEntryList barcodes;
    barcodes.reserve(barcodesPerSource);
    for (int index = 0; index < barcodesPerSource; ++index) {
        const qint64 serial = qint64(source) * barcodesPerSource + index;
        std::shared_ptr<KWTGenericBarcode> barcode;
        if (index % 2 == 0) {
            barcode = KWTDataEntry::create<Code128>();
            barcode->setContent(QStringLiteral("STV-%1").arg(serial));
        } else {
            barcode = KWTDataEntry::create<EAN13>();
            barcode->setContent(QStringLiteral("%1").arg(400000000000LL + serial, 12, 10, QChar(u'0')));
        }
        barcodes.push_back(barcode);
    }
    group->addObjects(barcodes);
    root->addObject(group);
    return root;
}

// How an entry goes on into a document that closes while another document's history keeps a step
// that names it.
enum class CarriedShape {
    // A barcode moved out of each source into the target; the source closes.
    MoveOutOfSource,
    // The target's Sequence step inserts a group of barcodes, which is moved on into a document
    // that is saved and closed.
    SequenceMovedOn,
    // A group moved from a source into the target and on into a third document; source and third
    // document close.
    GroupMovedOn,
    // Every barcode of a source moved as one selection into the target and on into a third
    // document; source and third document close.
    SelectionMovedOn,
};

// The target document keeps one step a cycle in its history while the other documents close one
// after the other. Steps keep the entries they find only in a tree by number, and the nodes they
// act on by weak references, which keep a node's own storage but nothing it holds; so each closed
// document's tree must be freed: the heap grows by a step a cycle (and a moved barcode for the
// first shape), not by a tree.
void carriedOutOfClosedTrees(benchmark::State& state, CarriedShape shape)
{
    using KWTDataEntryUndoables::TreeAccess;
    for (auto _ : state) {
        const KWTDataEntry* openSource = nullptr;
        const KWTDataEntry* openThird = nullptr;
        const KWTDataEntryPtr target = KWTDataEntry::create<KWTDataEntry>();
        const KWTDataEntryUndoables::OpenTrees openTrees = [&](const KWTDataEntry& root) {
            return &root == target.get() || &root == openSource || &root == openThird ? TreeAccess::Open : TreeAccess::Closed;
        };
        UndoManager targetHistory;
        std::vector<std::weak_ptr<KWTDataEntry>> closedTrees;
        double oneTreeBytes = 0;
        MemoryUsage afterFirstCycle;
        for (int source = 0; source < sourceDocuments; ++source) {
            const MemoryUsage beforeTree = MemoryUsage::now();
            KWTDataEntryPtr root = sourceTree(source);
            if (source == 0)
                oneTreeBytes = double(MemoryUsage::now().heapInUseBytes) - double(beforeTree.heapInUseBytes);
            const KWTDataEntryPtr group = root->objectAtIndex(0);
            KWTDataEntryPtr third = KWTDataEntry::create<KWTDataEntry>();
            UndoManager thirdHistory;
            switch (shape) {
            case CarriedShape::MoveOutOfSource:
                openSource = root.get();
                KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(targetHistory, target, {group->objectAtIndex(source)},
                                                                  target->objectCount(), openTrees);
                closedTrees.push_back(root);
                break;
            case CarriedShape::SequenceMovedOn:
                root->removeObject(group);
                openThird = third.get();
                KWTDataEntryUndoables::dataEntryAddEntry(targetHistory, target, group, openTrees);
                KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(thirdHistory, third, {group}, 0, openTrees);
                closedTrees.push_back(group);
                break;
            case CarriedShape::SelectionMovedOn: {
                openSource = root.get();
                openThird = third.get();
                const KWTDataEntryList selection = group->subObjects();
                KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(targetHistory, target, selection,
                                                                  target->objectCount(), openTrees);
                KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(thirdHistory, third, selection, 0, openTrees);
                closedTrees.push_back(selection.back());
                break;
            }
            case CarriedShape::GroupMovedOn:
                openSource = root.get();
                openThird = third.get();
                KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(targetHistory, target, {group}, target->objectCount(),
                                                                  openTrees);
                KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(thirdHistory, third, {group}, 0, openTrees);
                closedTrees.push_back(group);
                break;
            }
            targetHistory.setActionName(QStringLiteral("Move"));
            openSource = nullptr;
            openThird = nullptr;
            root.reset();
            third.reset();
            if (source == 0)
                afterFirstCycle = MemoryUsage::now();
        }
        const MemoryUsage end = MemoryUsage::now();
        int livingTrees = 0;
        for (const std::weak_ptr<KWTDataEntry>& tree : closedTrees)
            livingTrees += tree.expired() ? 0 : 1;
        state.counters["sourceTreeKiB"] = oneTreeBytes / 1024;
        state.counters["heapGrowthPerCycleKiB"] =
            (double(end.heapInUseBytes) - double(afterFirstCycle.heapInUseBytes)) / 1024 / (sourceDocuments - 1);
        state.counters["residentGrowthKiB"] =
            (double(end.residentBytes) - double(afterFirstCycle.residentBytes)) / 1024;
        state.counters["livingSourceTrees"] = livingTrees;
        state.counters["movedBarcodes"] = double(target->objectCount());
        state.counters["stepsKept"] = double(targetHistory.undoDepth());
    }
}

constexpr int engineMovePasses = 5;

// How a run comes into the group before another document's step breaks it.
enum class BrokenRun { Drop, Insertion };

// Two documents' trees, both open, each as its file holds it.
KWTDataEntryUndoables::OpenTrees twoOpenSavedTrees(KWTDataEntry& first, KWTDataEntry& second)
{
    using KWTDataEntryUndoables::TreeAccess;
    KWTDataEntryUndoables::noteSavedTree(first, KWTDataEntryUndoables::FileStamp{QStringLiteral("first"), {}});
    KWTDataEntryUndoables::noteSavedTree(second, KWTDataEntryUndoables::FileStamp{QStringLiteral("second"), {}});
    return [&first, &second](const KWTDataEntry& root) {
        return &root == &first || &root == &second ? TreeAccess::Open : TreeAccess::Closed;
    };
}

constexpr int carriedGroupBarcodes = 10'000;
constexpr int carriedGroupMoves = 300;

// The barcodes of a carried group.
enum class CarriedBarcodes {
    // Code 128, made one after the other: their unique numbers follow each other.
    Plain,
    // EAN-13 with a five-digit add-on: each add-on takes the unique number between two barcodes.
    WithAddOns,
};

// The barcodes a document's moves carry, made one after the other; empty where one was not made.
KWTDataEntryList barcodesToCarry(CarriedBarcodes kind)
{
    KWTDataEntryList barcodes;
    for (int index = 0; index < carriedGroupBarcodes; ++index) {
        std::shared_ptr<KWTGenericBarcode> barcode;
        if (kind == CarriedBarcodes::WithAddOns) {
            barcode = SequenceBatch::barcodeWithContentStringAndAddOnContent(QString::number(590123400000LL + index),
                                                                             QString::number(10000 + index % 90000),
                                                                             QStringLiteral("EAN13"), nullptr);
            if (!barcode)
                return {};
        } else {
            barcode = KWTDataEntry::create<Code128>();
            barcode->setContent(QStringLiteral("STV-%1").arg(index));
        }
        barcodes.push_back(barcode);
    }
    return barcodes;
}

// A document holding the barcodes to carry, with the heap its tree took, and another document with
// two groups to move them between; none where a barcode was not made.
struct TreesToMoveBetween
{
    KWTDataEntryPtr source;
    KWTDataEntryList barcodes;
    double treeBytes = 0;
    KWTDataEntryPtr target;
    KWTDataEntryPtr left;
    KWTDataEntryPtr right;
};

std::optional<TreesToMoveBetween> treesToMoveBetween(CarriedBarcodes kind)
{
    TreesToMoveBetween trees;
    const MemoryUsage beforeTree = MemoryUsage::now();
    trees.source = KWTDataEntry::create<KWTDataEntry>();
    trees.barcodes = barcodesToCarry(kind);
    if (trees.barcodes.empty())
        return std::nullopt;
    trees.source->addObjects(trees.barcodes);
    trees.treeBytes = double(MemoryUsage::now().heapInUseBytes) - double(beforeTree.heapInUseBytes);
    trees.target = KWTDataEntry::create<KWTDataEntry>();
    trees.left = KWTDataEntry::create<KWTDataGroupEntry>();
    trees.right = KWTDataEntry::create<KWTDataGroupEntry>();
    trees.target->addObjects({trees.left, trees.right});
    return trees;
}

// 10,000 barcodes moved as one selection into a group, which is then moved back and forth between
// two groups of its document, 300 times without a save. Each move keeps a record of what it carried
// and the document keeps every step: the heap grows by a step a move, not by its barcodes, however
// their unique numbers interleave with others'.
void movesOfACarriedGroup(benchmark::State& state, CarriedBarcodes kind)
{
    for (auto _ : state) {
        std::optional<TreesToMoveBetween> trees = treesToMoveBetween(kind);
        if (!trees) {
            state.SkipWithError("an EAN-13 with an add-on was not made");
            return;
        }
        auto& [source, barcodes, treeBytes, target, left, right] = *trees;
        const KWTDataEntryPtr carried = KWTDataEntry::create<KWTDataGroupEntry>();
        left->addObject(carried);
        const KWTDataEntryUndoables::OpenTrees openTrees = twoOpenSavedTrees(*source, *target);
        UndoManager history;
        KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(history, carried, barcodes, 0, openTrees);
        barcodes.clear();
        const MemoryUsage afterSelection = MemoryUsage::now();
        for (int move = 0; move < carriedGroupMoves; ++move)
            KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(history, move % 2 == 0 ? right : left, {carried}, 0,
                                                              openTrees);
        const MemoryUsage end = MemoryUsage::now();
        state.counters["treeKiB"] = treeBytes / 1024;
        state.counters["heapGrowthPerMoveKiB"] =
            (double(end.heapInUseBytes) - double(afterSelection.heapInUseBytes)) / 1024 / carriedGroupMoves;
        state.counters["stepsKept"] = double(history.undoDepth());
    }
}

constexpr int selectionMoves = 50;

// The same 10,000 barcodes, EAN-13 with add-ons, moved as one selection back and forth between two
// groups of another document, 50 times: each move keeps a record of its own entries, which grows by
// a step a move, not by its barcodes, though each add-on takes the unique number between two of them.
void movesOfASelection(benchmark::State& state)
{
    for (auto _ : state) {
        const std::optional<TreesToMoveBetween> trees = treesToMoveBetween(CarriedBarcodes::WithAddOns);
        if (!trees) {
            state.SkipWithError("an EAN-13 with an add-on was not made");
            return;
        }
        const auto& [source, selection, treeBytes, target, left, right] = *trees;
        const KWTDataEntryUndoables::OpenTrees openTrees = twoOpenSavedTrees(*source, *target);
        UndoManager history;
        KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(history, left, selection, 0, openTrees);
        const MemoryUsage afterFirstMove = MemoryUsage::now();
        for (int move = 0; move < selectionMoves; ++move)
            KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(history, move % 2 == 0 ? right : left, selection, 0,
                                                              openTrees);
        const MemoryUsage end = MemoryUsage::now();
        if ((selectionMoves % 2 == 0 ? left : right)->objectCount() != qsizetype(selection.size())) {
            state.SkipWithError("the moves did not carry the whole selection");
            return;
        }
        state.counters["treeKiB"] = treeBytes / 1024;
        state.counters["heapGrowthPerMoveKiB"] =
            (double(end.heapInUseBytes) - double(afterFirstMove.heapInUseBytes)) / 1024 / selectionMoves;
        state.counters["stepsKept"] = double(history.undoDepth());
    }
}

// Two saved documents, the target's move having brought it every barcode of the source's group:
// what one discard of the target sends back.
struct ReturningDiscard
{
    explicit ReturningDiscard(int count)
    {
        source->addObject(sourceGroup);
        KWTDataEntryList barcodes;
        for (int index = 0; index < count; ++index)
            barcodes.push_back(KWTDataEntry::create<KWTDataEntry>());
        sourceGroup->addObjects(barcodes);
        target->addObject(targetGroup);
        KWTDataEntryUndoables::noteSavedTree(*source, KWTDataEntryUndoables::FileStamp{QStringLiteral("source"), {}});
        KWTDataEntryUndoables::noteSavedTree(*target, KWTDataEntryUndoables::FileStamp{QStringLiteral("target"), {}});
        history.noteSavedPoint();
    }
    void move()
    {
        // A copy: the move takes the barcodes out of the group whose list it would be.
        const KWTDataEntryList barcodes = sourceGroup->subObjects();
        KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(history, targetGroup, barcodes, 0, openTrees);
    }
    // As a document does it: the discard's check notes what the source holds, and its end checks
    // that none of it is lost.
    void discard()
    {
        KWTDataEntryUndoables::DiscardCheck check({source}, {target}, {});
        isDiscarding = true;
        UndoManager::undoStepsAfterSavedPoints({&history});
        isDiscarding = false;
        isThrownAway = true;
        KWTDataEntryUndoables::giveBackEntriesOfThrownAwayTree(*target, openTrees);
        check.keepWhatWouldBeLost(openTrees);
    }

    const KWTDataEntryPtr source = KWTDataEntry::create<KWTDataEntry>();
    const KWTDataEntryPtr sourceGroup = KWTDataEntry::create<KWTDataGroupEntry>();
    const KWTDataEntryPtr target = KWTDataEntry::create<KWTDataEntry>();
    const KWTDataEntryPtr targetGroup = KWTDataEntry::create<KWTDataGroupEntry>();
    bool isDiscarding = false;
    bool isThrownAway = false;
    const KWTDataEntryUndoables::OpenTrees openTrees = [this](const KWTDataEntry& root) {
        using KWTDataEntryUndoables::TreeAccess;
        if (&root == target.get())
            return isThrownAway ? TreeAccess::ThrownAway : isDiscarding ? TreeAccess::ThrowingAway : TreeAccess::Open;
        if (&root == source.get())
            return isDiscarding ? TreeAccess::ReturnsOnly : TreeAccess::Open;
        return TreeAccess::Closed;
    };
    UndoManager history;
};

// A document that throws its changes away sends back, as one discard, every barcode that one move
// brought it from another open document. The time grows with the barcodes, not with their square;
// what the discard leaves behind once the target and its history are gone, with the barcodes back
// in the source, is kept per run sent back, not per barcode.
void discardReturningAMove(benchmark::State& state, int count)
{
    for (auto _ : state) {
        state.PauseTiming();
        ReturningDiscard returning(count);
        returning.move();
        state.ResumeTiming();
        returning.discard();
        state.PauseTiming();
        if (returning.sourceGroup->objectCount() != count)
            state.SkipWithError("the discard did not send every barcode back");
        state.ResumeTiming();
    }
    // Two rounds, each source kept: the second's figure, once what the timed rounds left has gone
    // in the first.
    KWTDataEntryList sources;
    double leftBytes = 0;
    for (int round = 0; round < 2; ++round) {
        MemoryUsage before;
        {
            ReturningDiscard returning(count);
            sources.push_back(returning.source);
            before = MemoryUsage::now();
            returning.move();
            returning.discard();
        }
        leftBytes = double(MemoryUsage::now().heapInUseBytes) - double(before.heapInUseBytes);
    }
    state.counters["barcodes"] = count;
    state.counters["heapLeftPerBarcodeBytes"] = leftBytes / count;
}

// count EAN-13 barcodes, each content distinct.
KWTDataEntryList numberedBarcodes(int count, qint64 first)
{
    KWTDataEntryList barcodes;
    barcodes.reserve(size_t(count));
    for (int index = 0; index < count; ++index) {
        const auto barcode = KWTDataEntry::create<EAN13>();
        barcode->setContent(QString::number(first + index));
        barcodes.push_back(barcode);
    }
    return barcodes;
}

// A group holding one barcode, put at the top of the root: where the move benchmarks drop theirs.
KWTDataEntryPtr addShelf(KWTDataEntry& root)
{
    const KWTDataEntryPtr shelf = KWTDataEntry::create<KWTDataGroupEntry>();
    shelf->addObject(KWTDataEntry::create<EAN13>());
    root.addObject(shelf);
    return shelf;
}

// One group of count EAN-13 barcodes in one document, dropped as one selection onto a group of
// another, and the drop's Undo and Redo: the steps in the trees alone, without the windows that the
// move-between benchmarks of the documents also pay for.
void moveOfAGroupsEntries(benchmark::State& state, EngineMoveStep step, int count)
{
    const KWTDataEntryPtr source = KWTDataEntry::create<KWTDataEntry>();
    const KWTDataEntryPtr big = KWTDataEntry::create<KWTDataGroupEntry>();
    big->addObjects(numberedBarcodes(count, 400638100000LL));
    source->addObject(big);
    const KWTDataEntryPtr target = KWTDataEntry::create<KWTDataEntry>();
    const KWTDataEntryPtr shelf = addShelf(*target);
    const KWTDataEntryUndoables::OpenTrees openTrees = twoOpenSavedTrees(*source, *target);
    UndoManager history;
    // The selection, as the drag takes it: a list of its own, not the group's, which the drop changes.
    const KWTDataEntryList selection = big->subObjects();
    const auto drop = [&] {
        KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(history, shelf, selection, shelf->objectCount(), openTrees);
    };
    const auto areMoved = [&] { return big->objectCount() == 0 && shelf->objectCount() == count + 1; };
    for (auto _ : state) {
        state.PauseTiming();
        if (step != EngineMoveStep::Drop)
            drop();
        if (step == EngineMoveStep::Redo)
            history.undo();
        state.ResumeTiming();
        switch (step) {
        case EngineMoveStep::Drop: drop(); break;
        case EngineMoveStep::Undo: history.undo(); break;
        case EngineMoveStep::Redo: history.redo(); break;
        }
        state.PauseTiming();
        const bool isDone = step == EngineMoveStep::Undo ? big->objectCount() == count : areMoved();
        if (step != EngineMoveStep::Undo)
            history.undo();
        history.removeAllActions();
        if (!isDone || big->objectCount() != count) {
            state.SkipWithError("the drop, its undo or its redo did not move every barcode");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["barcodes"] = count;
}

// A run of count barcodes that one document's step put into a group of another, dropped there from
// a group of its own or inserted as a data-file import does; then a third document drops one barcode
// of its own into the middle of the run, and the first step's Undo takes the run out again. The Undo
// finds the run no longer whole, and still grows with its entries, not with their square.
void undoOfABrokenRun(benchmark::State& state, BrokenRun run, int count)
{
    const KWTDataEntryPtr source = KWTDataEntry::create<KWTDataEntry>();
    const KWTDataEntryPtr big = KWTDataEntry::create<KWTDataGroupEntry>();
    const KWTDataEntryList barcodes = numberedBarcodes(count, 400638100000LL);
    if (run == BrokenRun::Drop)
        big->addObjects(barcodes);
    source->addObject(big);
    const KWTDataEntryPtr target = KWTDataEntry::create<KWTDataEntry>();
    const KWTDataEntryPtr shelf = addShelf(*target);
    const KWTDataEntryPtr third = KWTDataEntry::create<KWTDataEntry>();
    const KWTDataEntryPtr stranger = KWTDataEntry::create<EAN13>();
    third->addObject(stranger);
    const KWTDataEntryUndoables::OpenTrees twoTrees = twoOpenSavedTrees(*source, *target);
    KWTDataEntryUndoables::noteSavedTree(*third, KWTDataEntryUndoables::FileStamp{QStringLiteral("third"), {}});
    const KWTDataEntryUndoables::OpenTrees openTrees = [&](const KWTDataEntry& root) {
        return &root == third.get() ? KWTDataEntryUndoables::TreeAccess::Open : twoTrees(root);
    };
    UndoManager history;
    UndoManager thirdHistory;
    for (auto _ : state) {
        state.PauseTiming();
        if (run == BrokenRun::Drop)
            KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(history, shelf, barcodes, shelf->objectCount(),
                                                              openTrees);
        else
            KWTDataEntryUndoables::dataEntryInsertEntrysAtIndex(history, shelf, barcodes, shelf->objectCount(),
                                                                openTrees);
        KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(thirdHistory, shelf, {stranger}, 1 + count / 2, openTrees);
        const bool isBroken = shelf->objectCount() == count + 2 && stranger->parent() == shelf;
        state.ResumeTiming();
        history.undo();
        state.PauseTiming();
        const bool isUndone = shelf->objectCount() == 2 && (run == BrokenRun::Insertion || big->objectCount() == count);
        thirdHistory.undo();
        for (UndoManager* each : {&history, &thirdHistory})
            each->removeAllActions();
        if (!isBroken || !isUndone || shelf->objectCount() != 1 || third->objectCount() != 1) {
            state.SkipWithError("the run was not broken, or its undo did not take every barcode out");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["barcodes"] = count;
}

// One barcode out of each of count groups of one document (each group holds two), dropped as one
// selection onto a group of another document, and the drop's Undo or Redo: each entry goes back into
// a group of its own, and the steps grow with the groups, not with their square.
void moveOutOfManyGroups(benchmark::State& state, EngineMoveStep step, int count)
{
    const KWTDataEntryPtr source = KWTDataEntry::create<KWTDataEntry>();
    const KWTDataEntryList barcodes = numberedBarcodes(2 * count, 400638100000LL);
    KWTDataEntryList groups;
    KWTDataEntryList selection;
    for (int index = 0; index < count; ++index) {
        const KWTDataEntryPtr group = KWTDataEntry::create<KWTDataGroupEntry>();
        group->addObjects({barcodes[size_t(2 * index)], barcodes[size_t(2 * index + 1)]});
        groups.push_back(group);
        // The first barcode of one group, the second of the next.
        selection.push_back(barcodes[size_t(2 * index + index % 2)]);
    }
    source->addObjects(groups);
    const KWTDataEntryPtr target = KWTDataEntry::create<KWTDataEntry>();
    const KWTDataEntryPtr shelf = addShelf(*target);
    const KWTDataEntryUndoables::OpenTrees openTrees = twoOpenSavedTrees(*source, *target);
    UndoManager history;
    const auto areBack = [&] {
        return shelf->objectCount() == 1 && std::all_of(groups.begin(), groups.end(), [](const KWTDataEntryPtr& group) {
                   return group->objectCount() == 2;
               });
    };
    for (auto _ : state) {
        state.PauseTiming();
        KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(history, shelf, selection, shelf->objectCount(), openTrees);
        if (step == EngineMoveStep::Redo)
            history.undo();
        state.ResumeTiming();
        if (step == EngineMoveStep::Redo)
            history.redo();
        else
            history.undo();
        state.PauseTiming();
        const bool isDone = step == EngineMoveStep::Redo ? shelf->objectCount() == count + 1 : areBack();
        if (step == EngineMoveStep::Redo)
            history.undo();
        history.removeAllActions();
        if (!isDone || !areBack()) {
            state.SkipWithError("the undo or redo did not move every barcode");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["groups"] = count;
}

// Registers each row's benchmark, run once with the row's argument, where its family runs.
template <class Argument, size_t rows, class Run>
void registerMeasuredOnce(const std::pair<const char*, Argument> (&table)[rows], const Run& run)
{
    for (const auto& [name, argument] : table)
        if (BenchFamilies::registers(name))
            benchmark::RegisterBenchmark(name, run, argument)->Iterations(1)->Unit(benchmark::kMillisecond);
}

} // namespace

void registerUndoBenchmarks()
{
    const std::pair<const char*, CarriedShape> shapes[] = {
        {"memory/moves out of closed trees", CarriedShape::MoveOutOfSource},
        {"memory/moves out of closed trees/sequence moved on", CarriedShape::SequenceMovedOn},
        {"memory/moves out of closed trees/group moved on", CarriedShape::GroupMovedOn},
        {"memory/moves out of closed trees/selection moved on", CarriedShape::SelectionMovedOn},
    };
    registerMeasuredOnce(shapes, carriedOutOfClosedTrees);
    const std::pair<const char*, CarriedBarcodes> carriedKinds[] = {
        {"memory/moves of a carried group", CarriedBarcodes::Plain},
        {"memory/moves of a carried group/add-ons", CarriedBarcodes::WithAddOns},
    };
    registerMeasuredOnce(carriedKinds, movesOfACarriedGroup);
    if (BenchFamilies::registers("memory/moves of a selection/add-ons"))
        benchmark::RegisterBenchmark("memory/moves of a selection/add-ons", movesOfASelection)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    // Both sizes back to back in each pass, as the documents' move-between benchmarks are taken.
    const std::pair<const char*, EngineMoveStep> engineSteps[] = {
        {"drop", EngineMoveStep::Drop},
        {"undo", EngineMoveStep::Undo},
        {"redo", EngineMoveStep::Redo},
    };
    for (int pass = 1; pass <= engineMovePasses; ++pass)
        for (const auto& [stepName, step] : engineSteps)
            for (const int count : {engineMoveSmall, engineMoveLarge}) {
                const std::string name = TargetReporter::passName(
                    std::string(engineMovePrefix) + stepName + "/" + std::to_string(count), pass);
                if (BenchFamilies::registers(name))
                    benchmark::RegisterBenchmark(name.c_str(), moveOfAGroupsEntries, step, count)
                        ->Unit(benchmark::kMillisecond);
            }
    // Runs broken by another document's step, and selections out of many groups: the same sizes,
    // taken the same way.
    const std::pair<const char*, std::function<void(benchmark::State&, int)>> scatteredSteps[] = {
        {engineMoveScatteredSteps[0],
         [](benchmark::State& state, int count) { undoOfABrokenRun(state, BrokenRun::Drop, count); }},
        {engineMoveScatteredSteps[1],
         [](benchmark::State& state, int count) { undoOfABrokenRun(state, BrokenRun::Insertion, count); }},
        {engineMoveScatteredSteps[2],
         [](benchmark::State& state, int count) { moveOutOfManyGroups(state, EngineMoveStep::Undo, count); }},
        {engineMoveScatteredSteps[3],
         [](benchmark::State& state, int count) { moveOutOfManyGroups(state, EngineMoveStep::Redo, count); }},
    };
    for (int pass = 1; pass <= engineMovePasses; ++pass)
        for (const auto& [stepName, run] : scatteredSteps)
            for (const int count : {engineMoveSmall, engineMoveLarge}) {
                const std::string name = TargetReporter::passName(
                    std::string(engineMovePrefix) + stepName + "/" + std::to_string(count), pass);
                if (BenchFamilies::registers(name))
                    benchmark::RegisterBenchmark(name.c_str(), run, count)->Unit(benchmark::kMillisecond);
            }
    for (const int count : {discardReturningSmall, discardReturningLarge}) {
        const std::string name = "document/discard returning/" + std::to_string(count);
        if (BenchFamilies::registers(name))
            benchmark::RegisterBenchmark(name.c_str(), discardReturningAMove, count)->Unit(benchmark::kMillisecond);
    }
}
