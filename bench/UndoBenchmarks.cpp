#include "UndoBenchmarks.h"

#include "BenchFamilies.h"
#include "MemoryUsage.h"

#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Symbologies/Code128.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "UndoManager/UndoManager.h"

#include <benchmark/benchmark.h>

#include <memory>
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

// The target document keeps the 60 moves in its history while the sources close one after the
// other. A move's steps name the source's group only weakly, so each closed source's tree must
// be freed: the heap grows by one moved barcode and one step a cycle, not by a tree.
void movesOutOfClosedTrees(benchmark::State& state)
{
    for (auto _ : state) {
        const KWTDataEntry* openSource = nullptr;
        const KWTDataEntryPtr target = KWTDataEntry::create<KWTDataEntry>();
        const KWTDataEntryUndoables::OpenTrees openTrees = [&](const KWTDataEntry& root) {
            return &root == target.get() || &root == openSource ? KWTDataEntryUndoables::TreeAccess::Open
                                                                : KWTDataEntryUndoables::TreeAccess::Closed;
        };
        UndoManager targetHistory;
        std::vector<std::weak_ptr<KWTDataEntry>> closedSources;
        double oneTreeBytes = 0;
        MemoryUsage afterFirstCycle;
        for (int source = 0; source < sourceDocuments; ++source) {
            const MemoryUsage beforeTree = MemoryUsage::now();
            KWTDataEntryPtr root = sourceTree(source);
            if (source == 0)
                oneTreeBytes = double(MemoryUsage::now().heapInUseBytes) - double(beforeTree.heapInUseBytes);
            openSource = root.get();
            const KWTDataEntryPtr barcode = root->objectAtIndex(0)->objectAtIndex(source);
            KWTDataEntryUndoables::dataEntryMoveEntrysToIndex(targetHistory, target, {barcode},
                                                              target->objectCount(), openTrees);
            targetHistory.setActionName(QStringLiteral("Move"));
            closedSources.push_back(root);
            openSource = nullptr;
            root.reset();
            if (source == 0)
                afterFirstCycle = MemoryUsage::now();
        }
        const MemoryUsage end = MemoryUsage::now();
        int livingSources = 0;
        for (const std::weak_ptr<KWTDataEntry>& source : closedSources)
            livingSources += source.expired() ? 0 : 1;
        state.counters["sourceTreeKiB"] = oneTreeBytes / 1024;
        state.counters["heapGrowthPerCycleKiB"] =
            (double(end.heapInUseBytes) - double(afterFirstCycle.heapInUseBytes)) / 1024 / (sourceDocuments - 1);
        state.counters["residentGrowthKiB"] =
            (double(end.residentBytes) - double(afterFirstCycle.residentBytes)) / 1024;
        state.counters["livingSourceTrees"] = livingSources;
        state.counters["movedBarcodes"] = double(target->objectCount());
        state.counters["stepsKept"] = double(targetHistory.undoDepth());
    }
}

} // namespace

void registerUndoBenchmarks()
{
    if (BenchFamilies::registers("memory/moves out of closed trees"))
        benchmark::RegisterBenchmark("memory/moves out of closed trees", movesOutOfClosedTrees)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
}
