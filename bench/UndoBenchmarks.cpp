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
#include <chrono>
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

// How the barcodes of a selection lie in their group, in the order of their unique numbers.
enum class SelectionShape {
    // Every other barcode of the group, the others made in between.
    Interleaved,
    // All of the group, each made before the one above it, as dropping them one at a time onto the
    // group's top leaves them.
    Descending,
};

constexpr int selectionUndoRounds = 20;

// 10,000 EAN-13 barcodes with add-ons moved as one selection into another document and undone, 20
// times, then moved once more and undone and redone 20 times: what a move keeps with its Undo, and
// what each Undo and Redo of one move keeps more, against the tree.
void undoneAndRedoneSelection(benchmark::State& state, SelectionShape shape)
{
    for (auto _ : state) {
        const MemoryUsage beforeTree = MemoryUsage::now();
        const KWTDataEntryList selection = barcodesToCarry(CarriedBarcodes::WithAddOns);
        const KWTDataEntryList others =
            shape == SelectionShape::Interleaved ? barcodesToCarry(CarriedBarcodes::WithAddOns) : KWTDataEntryList{};
        if (selection.empty() || (shape == SelectionShape::Interleaved && others.empty())) {
            state.SkipWithError("an EAN-13 with an add-on was not made");
            return;
        }
        KWTDataEntryList children;
        if (shape == SelectionShape::Interleaved) {
            for (size_t index = 0; index < selection.size(); ++index) {
                children.push_back(selection[index]);
                children.push_back(others[index]);
            }
        } else {
            children.assign(selection.rbegin(), selection.rend());
        }
        const KWTDataEntryPtr source = KWTDataEntry::create<KWTDataEntry>();
        const KWTDataEntryPtr group = KWTDataEntry::create<KWTDataGroupEntry>();
        source->addObject(group);
        group->addObjects(children);
        children.clear();
        const double treeBytes = double(MemoryUsage::now().heapInUseBytes) - double(beforeTree.heapInUseBytes);
        const KWTDataEntryPtr target = KWTDataEntry::create<KWTDataEntry>();
        const KWTDataEntryPtr into = KWTDataEntry::create<KWTDataGroupEntry>();
        target->addObject(into);
        const KWTDataEntryUndoables::OpenTrees openTrees = twoOpenSavedTrees(*source, *target);
        UndoManager history;
        const KWTDataEntryList moved =
            shape == SelectionShape::Interleaved ? selection : KWTDataEntryList(selection.rbegin(), selection.rend());
        // A first move and its Undo size the groups' lists; then 20 more, each a new move of the
        // selection where it lies again, whose record the next one drops from the redo stack.
        const auto moveAndUndo = [&] {
            KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(history, into, moved, 0, openTrees);
            history.undo();
        };
        moveAndUndo();
        const MemoryUsage beforeMoves = MemoryUsage::now();
        for (int round = 0; round < selectionUndoRounds; ++round)
            moveAndUndo();
        const MemoryUsage afterMoves = MemoryUsage::now();
        KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(history, into, moved, 0, openTrees);
        const MemoryUsage afterMove = MemoryUsage::now();
        for (int round = 0; round < selectionUndoRounds; ++round) {
            history.undo();
            history.redo();
        }
        const MemoryUsage end = MemoryUsage::now();
        if (into->objectCount() != qsizetype(selection.size())) {
            state.SkipWithError("the Redo did not carry the whole selection");
            return;
        }
        state.counters["treeKiB"] = treeBytes / 1024;
        state.counters["heapGrowthPerMoveKiB"] =
            (double(afterMoves.heapInUseBytes) - double(beforeMoves.heapInUseBytes)) / 1024 / selectionUndoRounds;
        state.counters["heapGrowthPerUndoOrRedoKiB"] =
            (double(end.heapInUseBytes) - double(afterMove.heapInUseBytes)) / 1024 / (2 * selectionUndoRounds);
    }
}

constexpr int memoryCycles = 2'000;
constexpr int cycleBarcodes = 50;

// How each cycle of memory/cycles ends.
enum class CycleEnd {
    // B drags 50 of A's barcodes into its group and undoes it.
    Undo,
    // C, opened afresh, drags them into its group and closes with Don't Save.
    DontSave,
};

// A = GA[a0 … a99], saved and open; 2,000 cycles of another document taking 50 of its barcodes and
// giving them back. What the cycles keep in all, the time of the first and of the last cycles, and,
// once A has closed too, what is left of the heap since before it opened.
void memoryOverCycles(benchmark::State& state, CycleEnd end)
{
    for (auto _ : state) {
        const MemoryUsage beforeAll = MemoryUsage::now();
        double keptBytes = 0;
        double firstMilliseconds = 0;
        double lastMilliseconds = 0;
        {
            const KWTDataEntryPtr a = KWTDataEntry::create<KWTDataEntry>();
            const KWTDataEntryPtr ga = KWTDataEntry::create<KWTDataGroupEntry>();
            a->addObject(ga);
            KWTDataEntryList barcodes;
            for (int index = 0; index < 100; ++index) {
                std::shared_ptr<KWTGenericBarcode> barcode = KWTDataEntry::create<Code128>();
                barcode->setContent(QStringLiteral("a%1").arg(index));
                barcodes.push_back(barcode);
            }
            ga->addObjects(barcodes);
            KWTDataEntryUndoables::noteSavedTree(*a, KWTDataEntryUndoables::FileStamp{QStringLiteral("A"), {}});
            const KWTDataEntryList taken(barcodes.begin(), barcodes.begin() + cycleBarcodes);
            barcodes.clear();
            KWTDataEntryPtr other;
            bool isDiscarding = false;
            bool isThrownAway = false;
            const KWTDataEntryUndoables::OpenTrees openTrees = [&](const KWTDataEntry& root) {
                using KWTDataEntryUndoables::TreeAccess;
                if (&root == other.get())
                    return isThrownAway ? TreeAccess::ThrownAway
                        : isDiscarding  ? TreeAccess::ThrowingAway
                                        : TreeAccess::Open;
                if (&root == a.get())
                    return isDiscarding ? TreeAccess::ReturnsOnly : TreeAccess::Open;
                return TreeAccess::Closed;
            };
            UndoManager keptHistory;
            std::optional<MemoryUsage> afterFirst;
            for (int cycle = 0; cycle < memoryCycles; ++cycle) {
                const auto started = std::chrono::steady_clock::now();
                UndoManager discardedHistory;
                UndoManager& history = end == CycleEnd::Undo ? keptHistory : discardedHistory;
                if (end == CycleEnd::DontSave || !other) {
                    other = KWTDataEntry::create<KWTDataEntry>();
                    other->addObject(KWTDataEntry::create<KWTDataGroupEntry>());
                    KWTDataEntryUndoables::noteSavedTree(*other,
                                                         KWTDataEntryUndoables::FileStamp{QStringLiteral("other"), {}});
                    history.noteSavedPoint();
                }
                KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(history, other->objectAtIndex(0), taken, 0,
                                                                  openTrees);
                if (end == CycleEnd::Undo) {
                    history.undo();
                } else {
                    KWTDataEntryUndoables::DiscardCheck check({a}, {other}, {});
                    isDiscarding = true;
                    UndoManager::undoStepsAfterSavedPoints({&history});
                    isDiscarding = false;
                    isThrownAway = true;
                    KWTDataEntryUndoables::giveBackEntriesOfThrownAwayTree(*other, openTrees);
                    check.keepWhatWouldBeLost(openTrees);
                    isThrownAway = false;
                    other.reset();
                }
                const double milliseconds =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
                // The first and the last ten cycles, each a mean: one cycle takes well under a
                // millisecond.
                if (cycle < 10)
                    firstMilliseconds += milliseconds / 10;
                if (cycle >= memoryCycles - 10)
                    lastMilliseconds += milliseconds / 10;
                if (cycle == 0)
                    afterFirst = MemoryUsage::now();
            }
            if (ga->objectCount() != 100) {
                state.SkipWithError("a cycle did not give every barcode back");
                return;
            }
            keptBytes = double(MemoryUsage::now().heapInUseBytes) - double(afterFirst->heapInUseBytes);
        }
        state.counters["keptKiB"] = keptBytes / 1024;
        state.counters["firstCycleMs"] = firstMilliseconds;
        state.counters["lastCycleMs"] = lastMilliseconds;
        state.counters["leftAfterAllClosedKiB"] =
            (double(MemoryUsage::now().heapInUseBytes) - double(beforeAll.heapInUseBytes)) / 1024;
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

// Documents in the trees alone, each saved to a file of its own or untitled, with its history, thrown
// away with their changes as a document does it: the steps undone newest first, the trees given back,
// and the discard's end.
class SessionOfDocuments
{
public:
    size_t add(const KWTDataEntryPtr& root, bool isSaved = true)
    {
        m_documents.push_back(std::make_unique<Document>());
        Document& document = *m_documents.back();
        document.root = root;
        if (isSaved)
            save(m_documents.size() - 1);
        return m_documents.size() - 1;
    }
    const KWTDataEntryPtr& root(size_t document) const { return m_documents[document]->root; }
    UndoManager& history(size_t document) { return m_documents[document]->history; }
    void save(size_t document)
    {
        Document& saved = *m_documents[document];
        saved.history.noteSavedPoint();
        ++saved.writes;
        KWTDataEntryUndoables::noteSavedTree(*saved.root, stampOf(document));
        saved.isSaved = true;
    }
    KWTDataEntryUndoables::OpenTrees treesSeenBy(size_t history) const
    {
        using KWTDataEntryUndoables::TreeAccess;
        return [this, history](const KWTDataEntry& root) {
            for (size_t index = 0; index < m_documents.size(); ++index) {
                const Document& document = *m_documents[index];
                if (document.root.get() != &root || document.isClosed)
                    continue;
                if (document.isThrownAway)
                    return TreeAccess::ThrownAway;
                if (!m_documents[history]->isDiscarding)
                    return TreeAccess::Open;
                return index == history ? TreeAccess::ThrowingAway : TreeAccess::ReturnsOnly;
            }
            return TreeAccess::Closed;
        };
    }
    // Don't Save of the document: the discard's end timed alone where asked (paused before it).
    void closeWithDontSave(size_t thrownAway, benchmark::State* timingTheEndOnly = nullptr)
    {
        std::vector<KWTDataEntryPtr> kept;
        for (const auto& document : m_documents)
            if (!document->isClosed && document.get() != m_documents[thrownAway].get())
                kept.push_back(document->root);
        Document& document = *m_documents[thrownAway];
        KWTDataEntryUndoables::DiscardCheck check(kept, {document.root},
                                                  [this](const KWTDataEntryUndoables::FileStamp& file) {
                                                      return file.identity == stampOf(file.path.toULongLong()).identity;
                                                  });
        document.isDiscarding = true;
        UndoManager::undoStepsAfterSavedPoints({&document.history});
        document.isDiscarding = false;
        document.isThrownAway = true;
        KWTDataEntryUndoables::giveBackEntriesOfThrownAwayTree(*document.root, treesSeenBy(thrownAway));
        if (timingTheEndOnly)
            timingTheEndOnly->ResumeTiming();
        check.keepWhatWouldBeLost(treesSeenBy(thrownAway));
        if (timingTheEndOnly)
            timingTheEndOnly->PauseTiming();
        document.isClosed = true;
        document.history.removeAllActions();
    }

private:
    struct Document
    {
        KWTDataEntryPtr root;
        UndoManager history;
        qint64 writes = 0;
        bool isSaved = false;
        bool isDiscarding = false;
        bool isThrownAway = false;
        bool isClosed = false;
    };
    KWTDataEntryUndoables::FileStamp stampOf(size_t document) const
    {
        KWTDataEntryUndoables::FileStamp stamp{QString::number(quint64(document)), {}};
        stamp.identity.size = m_documents[document]->writes;
        return stamp;
    }
    std::vector<std::unique_ptr<Document>> m_documents;
};

// A document's top level holding one group of count barcodes, or of every other of twice as many
// where interleaved; answers the group.
KWTDataEntryPtr bigGroupIn(const KWTDataEntryPtr& root, int count)
{
    const KWTDataEntryPtr big = KWTDataEntry::create<KWTDataGroupEntry>();
    big->addObjects(numberedBarcodes(count, 400638100000LL));
    root->addObject(big);
    return big;
}

// What the selection of a drop out of the group is: every barcode of it, or every other one.
KWTDataEntryList selectionOf(const KWTDataEntry& group, bool isInterleaved)
{
    KWTDataEntryList selection;
    for (qsizetype index = 0; index < group.objectCount(); index += isInterleaved ? 2 : 1)
        selection.push_back(group.objectAtIndex(index));
    return selection;
}

// B drags count barcodes of A's group onto its own (all of them, or every other of twice as many),
// A is saved without them and B's Undo puts them back: A's Don't Save, whose end brings them back
// into B, where the drag had put them. The whole Don't Save grows with the barcodes.
void dontSaveBringingBackAReturnedSelection(benchmark::State& state, bool isInterleaved, int count)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            SessionOfDocuments session;
            const size_t a = session.add(KWTDataEntry::create<KWTDataEntry>(), false);
            const KWTDataEntryPtr big = bigGroupIn(session.root(a), isInterleaved ? 2 * count : count);
            session.save(a);
            const size_t b = session.add(KWTDataEntry::create<KWTDataEntry>(), false);
            const KWTDataEntryPtr shelf = addShelf(*session.root(b));
            session.save(b);
            KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(
                session.history(b), shelf, selectionOf(*big, isInterleaved), 0, session.treesSeenBy(b));
            session.save(a);
            session.history(b).undo();
            state.ResumeTiming();
            session.closeWithDontSave(a);
            state.PauseTiming();
            if (shelf->objectCount() != count + 1)
                state.SkipWithError("the end of the discard did not bring every barcode back");
        }
        state.ResumeTiming();
    }
    state.counters["barcodes"] = count;
}

// B makes count barcodes inside its n18 in one step, F drags them into its group, D drags n18 into
// its own; B's Don't Save throws their making away, and F's Don't Save returns them into n18, in D,
// from where its give-back's second look sends them away again, all in one pass.
void dontSaveSendingReturnedNewBarcodesAway(benchmark::State& state, int count)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            SessionOfDocuments session;
            const size_t b = session.add(KWTDataEntry::create<KWTDataEntry>());
            const KWTDataEntryPtr n18 = addShelf(*session.root(b));
            session.save(b);
            const KWTDataEntryList made = numberedBarcodes(count, 400638100000LL);
            KWTDataEntryUndoables::dataEntryInsertEntrysAtIndex(session.history(b), n18, made, 0,
                                                                session.treesSeenBy(b));
            const size_t f = session.add(KWTDataEntry::create<KWTDataEntry>(), false);
            const KWTDataEntryPtr fg = addShelf(*session.root(f));
            session.save(f);
            KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(session.history(f), fg, made, 0, session.treesSeenBy(f));
            const size_t d = session.add(KWTDataEntry::create<KWTDataEntry>(), false);
            const KWTDataEntryPtr dc = addShelf(*session.root(d));
            session.save(d);
            KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(session.history(d), dc, {n18}, 0, session.treesSeenBy(d));
            session.closeWithDontSave(b);
            state.ResumeTiming();
            session.closeWithDontSave(f);
            state.PauseTiming();
            if (n18->objectCount() != 1)
                state.SkipWithError("the give-back did not send the returned barcodes away");
        }
        state.ResumeTiming();
    }
    state.counters["barcodes"] = count;
}

// An untitled document with count new barcodes from one insertion, as a data-file import makes them,
// closed with Don't Save after the session ran drags of single barcodes between two other documents:
// the end of the discard, timed alone, asks for each new barcode whether a document kept open carried
// it, and grows with neither the session's moves nor the square of the barcodes.
void discardEndAfterManyMoves(benchmark::State& state, int drags, int count)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            SessionOfDocuments session;
            const size_t left = session.add(KWTDataEntry::create<KWTDataEntry>(), false);
            const KWTDataEntryPtr leftShelf = bigGroupIn(session.root(left), drags);
            session.save(left);
            const size_t right = session.add(KWTDataEntry::create<KWTDataEntry>(), false);
            const KWTDataEntryPtr rightShelf = addShelf(*session.root(right));
            session.save(right);
            const KWTDataEntryList dragged = leftShelf->subObjects();
            for (const KWTDataEntryPtr& barcode : dragged)
                KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(session.history(right), rightShelf, {barcode}, 0,
                                                                  session.treesSeenBy(right));
            const size_t untitled = session.add(KWTDataEntry::create<KWTDataEntry>(), false);
            KWTDataEntryUndoables::dataEntryInsertEntrysAtIndex(session.history(untitled), session.root(untitled),
                                                                numberedBarcodes(count, 500638100000LL), 0,
                                                                session.treesSeenBy(untitled));
            session.closeWithDontSave(untitled, &state);
        }
        state.ResumeTiming();
    }
    state.counters["drags"] = drags;
    state.counters["barcodes"] = count;
}

// B drags every other barcode of A's group (count of twice as many) onto its own, then undoes it:
// each goes back to an index of its own, all in one pass.
void undoOfAnInterleavedSelection(benchmark::State& state, int count)
{
    SessionOfDocuments session;
    const size_t a = session.add(KWTDataEntry::create<KWTDataEntry>(), false);
    const KWTDataEntryPtr big = bigGroupIn(session.root(a), 2 * count);
    session.save(a);
    const size_t b = session.add(KWTDataEntry::create<KWTDataEntry>(), false);
    const KWTDataEntryPtr shelf = addShelf(*session.root(b));
    session.save(b);
    const KWTDataEntryList selection = selectionOf(*big, true);
    for (auto _ : state) {
        state.PauseTiming();
        KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(session.history(b), shelf, selection, 0,
                                                          session.treesSeenBy(b));
        state.ResumeTiming();
        session.history(b).undo();
        state.PauseTiming();
        session.history(b).removeAllActions();
        if (big->objectCount() != 2 * count || big->objectAtIndex(2) != selection[1])
            state.SkipWithError("the undo did not put every barcode back where it lay");
        state.ResumeTiming();
    }
    state.counters["barcodes"] = count;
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
    const std::pair<const char*, SelectionShape> selectionShapes[] = {
        {"memory/moves of a selection/add-ons/interleaved", SelectionShape::Interleaved},
        {"memory/moves of a selection/add-ons/descending", SelectionShape::Descending},
    };
    registerMeasuredOnce(selectionShapes, undoneAndRedoneSelection);
    const std::pair<const char*, CycleEnd> cycleEnds[] = {
        {"memory/cycles/drag and undo", CycleEnd::Undo},
        {"memory/cycles/document closed with don't save", CycleEnd::DontSave},
    };
    registerMeasuredOnce(cycleEnds, memoryOverCycles);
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
    // The steps of a discard at four times the barcodes, and of its end at four times the session's
    // moves: the same passes.
    const std::pair<const char*, std::function<void(benchmark::State&, int)>> discardSteps[] = {
        {engineMoveDiscardSteps[0],
         [](benchmark::State& state, int count) { dontSaveBringingBackAReturnedSelection(state, false, count); }},
        {engineMoveDiscardSteps[1],
         [](benchmark::State& state, int count) { dontSaveBringingBackAReturnedSelection(state, true, count); }},
        {engineMoveDiscardSteps[2], undoOfAnInterleavedSelection},
        {engineMoveDiscardSteps[3],
         [](benchmark::State& state, int count) { discardEndAfterManyMoves(state, exemptionDragsSmall, count); }},
    };
    for (int pass = 1; pass <= engineMovePasses; ++pass) {
        for (const auto& [stepName, run] : discardSteps)
            for (const int count : {engineMoveSmall, engineMoveLarge}) {
                const std::string name = TargetReporter::passName(
                    std::string(engineMovePrefix) + stepName + "/" + std::to_string(count), pass);
                if (BenchFamilies::registers(name))
                    benchmark::RegisterBenchmark(name.c_str(), run, count)->Unit(benchmark::kMillisecond);
            }
        for (const int count : {secondLookSmall, secondLookLarge}) {
            const std::string name = TargetReporter::passName(
                std::string(engineMovePrefix) + secondLookStep + "/" + std::to_string(count), pass);
            if (BenchFamilies::registers(name))
                benchmark::RegisterBenchmark(name.c_str(), dontSaveSendingReturnedNewBarcodesAway, count)
                    ->Unit(benchmark::kMillisecond);
        }
        for (const int drags : {exemptionDragsSmall, exemptionDragsLarge}) {
            const std::string name = TargetReporter::passName(
                std::string(engineMovePrefix) + exemptionByMovesStep + "/" + std::to_string(drags), pass);
            if (BenchFamilies::registers(name))
                benchmark::RegisterBenchmark(name.c_str(), discardEndAfterManyMoves, drags, engineMoveSmall)
                    ->Unit(benchmark::kMillisecond);
        }
    }
    for (const int count : {discardReturningSmall, discardReturningLarge}) {
        const std::string name = "document/discard returning/" + std::to_string(count);
        if (BenchFamilies::registers(name))
            benchmark::RegisterBenchmark(name.c_str(), discardReturningAMove, count)->Unit(benchmark::kMillisecond);
    }
}
