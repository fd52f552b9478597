#include "DocumentBenchmarks.h"

#include "BenchFamilies.h"
#include "MemoryUsage.h"
#include "TargetReporter.h"

#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Batch/SequenceBatch.h"
#include "Documents/DocumentModel.h"
#include "Documents/MyDocument.h"
#include "FileAccess/FileAccess.h"
#include "Outline/TRVOutlineView.h"
#include "UserDefaults/UserDefaults.h"
#include "Views/STVBarcodeView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPixmapCache>
#include <QThread>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int barcodesPerGroup = 100;
constexpr int documentSizes[] = {1'000, 10'000};
constexpr int documentPasses = 5;
constexpr int memoryRounds = 10;
// A window of a common laptop screen: what the outline paints is what fits in it.
constexpr int windowWidth = 1280;
constexpr int windowHeight = 800;

// Every tenth barcode is named after the juniper, and nothing else holds its first three letters.
const char* const nameWords[] = {"Almond", "Basil",   "Cedar",  "Dune", "Ember",
                                 "Fjord",  "Glacier", "Harbor", "Iris", "Juniper"};
const QString searchString = QStringLiteral("jun");

QString number(int value)
{
    return QStringLiteral("%1").arg(value, 8, 10, QChar(u'0'));
}

// Barcode i of a generated document: the classes in turn (EAN-13, EAN-13 with a five-digit add-on,
// Code 128, GS1-128, QR Code, Data Matrix) with the default parameters, each content distinct.
std::shared_ptr<KWTGenericBarcode> generatedBarcode(int index)
{
    QString className;
    QString content;
    QString addOn;
    switch (index % 6) {
    case 0:
        className = QStringLiteral("EAN13");
        content = QString::number(400638100000LL + index);
        break;
    case 1:
        className = QStringLiteral("EAN13");
        content = QString::number(590123400000LL + index);
        addOn = QString::number(10000 + index % 90000);
        break;
    case 2:
        className = QStringLiteral("Code128");
        content = QStringLiteral("ST-") + number(index);
        break;
    case 3:
        className = QStringLiteral("EAN128");
        content = QStringLiteral("[01]04006381333931[21]") + number(index);
        break;
    case 4:
        className = QStringLiteral("QR");
        content = QStringLiteral("https://stavelo.example/p/") + number(index);
        break;
    default:
        className = QStringLiteral("DataMatrix");
        content = QStringLiteral("SN ") + number(index);
        break;
    }
    const std::shared_ptr<KWTGenericBarcode> barcode =
        SequenceBatch::barcodeWithContentStringAndAddOnContent(content, addOn, className, nullptr);
    if (barcode)
        barcode->setName(
            QStringLiteral("%1 %2").arg(QLatin1String(nameWords[index % 10])).arg(index, 5, 10, QChar(u'0')));
    return barcode;
}

int mainBarcodeCount(const KWTDataEntry& root)
{
    return int(root.filteredFlatObjectTreeWithPredicate<KWTGenericBarcode>(
                       [](const KWTDataEntry& entry) { return !entry.isAddOn(); })
                   .size());
}

// The file of a generated document of count barcodes, written once; empty with *errorMessage set
// when a barcode could not be made or the file not written.
QString documentFile(const QString& outputFolder, int count, QString* errorMessage)
{
    static std::map<int, QString> files;
    if (const auto found = files.find(count); found != files.end())
        return found->second;
    DocumentModel model;
    KWTDataEntryList groups;
    for (int first = 0; first < count; first += barcodesPerGroup) {
        const auto group = KWTDataEntry::create<KWTDataGroupEntry>();
        group->setName(QStringLiteral("Shelf %1").arg(first / barcodesPerGroup + 1, 3, 10, QChar(u'0')));
        for (int index = first; index < first + barcodesPerGroup && index < count; ++index) {
            const std::shared_ptr<KWTGenericBarcode> barcode = generatedBarcode(index);
            if (!barcode || !barcode->validatedErrorString().isEmpty()) {
                *errorMessage = QStringLiteral("barcode %1 was not made: %2")
                                    .arg(index)
                                    .arg(barcode ? barcode->validatedErrorString() : QStringLiteral("no class"));
                return {};
            }
            group->addObject(barcode);
        }
        groups.push_back(group);
    }
    model.realDataRoot()->addObjects(groups);
    const QByteArray data = model.dataRepresentation(errorMessage);
    const QString path = outputFolder + QStringLiteral("/document-%1.stvl").arg(count);
    if (data.isEmpty() || !FileAccess::writeFile(path, data, errorMessage))
        return {};
    files.emplace(count, path);
    return path;
}

// Lets the window show, lay out and paint, and deletes what was left for later.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

std::unique_ptr<MyDocument> openDocument(const QString& path, bool withWindow, QString* errorMessage)
{
    auto document = std::make_unique<MyDocument>();
    if (!document->readFromFile(path, MyDocument::typeName, errorMessage))
        return nullptr;
    if (withWindow) {
        document->makeWindowControllers();
        document->window()->resize(windowWidth, windowHeight);
        document->showWindows();
        settle();
    }
    return document;
}

void closeDocument(std::unique_ptr<MyDocument>& document)
{
    document->close();
    document.reset();
    settle();
}

// The generated document of count barcodes, opened; with a window (every group expanded) when
// asked. Skips the benchmark and answers null when it cannot be made.
std::unique_ptr<MyDocument> benchDocument(benchmark::State& state, const QString& outputFolder, int count,
                                          bool withWindow)
{
    QString error;
    const QString path = documentFile(outputFolder, count, &error);
    std::unique_ptr<MyDocument> document = path.isEmpty() ? nullptr : openDocument(path, withWindow, &error);
    if (!document) {
        state.SkipWithError(error.toStdString().c_str());
        return nullptr;
    }
    if (mainBarcodeCount(*document->documentModel()->realDataRoot()) != count) {
        state.SkipWithError("the document does not hold the barcodes it was made with");
        return nullptr;
    }
    if (withWindow) {
        document->barcodeOutlineView()->expandAll();
        settle();
    }
    return document;
}

void setDocumentCounters(benchmark::State& state, int count)
{
    double load[1] = {0};
    state.counters["barcodes"] = count;
    state.counters["load1"] = getloadavg(load, 1) == 1 ? load[0] : -1;
    state.counters["cores"] = QThread::idealThreadCount();
}

// Reading the file into a new document: unarchiving with every check, the recalculation of each
// barcode and the parent links. The first read of a size in the process also pays for the kernel
// handing the heap its fresh pages; it is read once before the loop (its time shown as the
// counter firstOpenMs), so that the figure does not depend on how many iterations follow it.
void openFile(benchmark::State& state, QString outputFolder, int count)
{
    QString error;
    const QString path = documentFile(outputFolder, count, &error);
    if (path.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    QElapsedTimer firstOpen;
    firstOpen.start();
    if (!std::make_unique<MyDocument>()->readFromFile(path, MyDocument::typeName, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const double firstOpenMs = firstOpen.nsecsElapsed() / 1e6;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<MyDocument>();
        state.ResumeTiming();
        const bool read = document->readFromFile(path, MyDocument::typeName, &error);
        state.PauseTiming();
        if (!read || mainBarcodeCount(*document->documentModel()->realDataRoot()) != count) {
            state.SkipWithError(read ? "the file read into another number of barcodes" : error.toStdString().c_str());
            break;
        }
        document.reset();
        state.ResumeTiming();
    }
    setDocumentCounters(state, count);
    state.counters["firstOpenMs"] = firstOpenMs;
}

// The document's data (its archive) and the atomic write of the file.
void saveFile(benchmark::State& state, QString outputFolder, int count)
{
    std::unique_ptr<MyDocument> document = benchDocument(state, outputFolder, count, false);
    if (!document)
        return;
    const QString path = outputFolder + QStringLiteral("/saved-%1.stvl").arg(count);
    QString error;
    for (auto _ : state) {
        if (!document->writeToFile(path, MyDocument::typeName, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    setDocumentCounters(state, count);
}

// Typing a search string that matches a tenth of the barcodes into the toolbar's search field,
// then emptying it: each time the outline reloads. The first search after a change to the
// document also folds every text anew for the search index; it runs before the loop and its
// time is shown as the counter firstSearchMs.
// A smaller document is searched in as many copies as make up the largest, one copy after the
// other, so that every size goes through as much memory. Searched again and again alone, the
// rows, tables and texts of 1,000 barcodes (a few hundred KiB) stay in the core's own cache
// (2 MiB) while those of 10,000 cannot: the same instructions per row then take 60 % of the time,
// and the growth measured that cache rather than the work. Taken in turn, each copy is where a
// user's search finds its document once the window has laid out and painted: in the shared cache.
void search(benchmark::State& state, QString outputFolder, int count)
{
    const int largestDocument = *std::max_element(std::begin(documentSizes), std::end(documentSizes));
    std::vector<std::unique_ptr<MyDocument>> documents;
    for (int copy = 0; copy < std::max(largestDocument / count, 1); ++copy) {
        documents.push_back(benchDocument(state, outputFolder, count, true));
        if (!documents.back())
            return;
    }
    QElapsedTimer firstSearch;
    firstSearch.start();
    documents.front()->setSearchString(searchString);
    const double firstSearchMs = firstSearch.nsecsElapsed() / 1e6;
    for (const std::unique_ptr<MyDocument>& document : documents) {
        document->setSearchString(searchString);
        const qsizetype found = document->documentModel()->dataRoot()->objectCount();
        document->setSearchString({});
        if (found != count / 10 || document->documentModel()->isFiltered()) {
            state.SkipWithError("the search did not find a tenth of the barcodes");
            return;
        }
    }
    size_t turn = 0;
    for (auto _ : state) {
        MyDocument& document = *documents[turn++ % documents.size()];
        document.setSearchString(searchString);
        document.setSearchString({});
    }
    setDocumentCounters(state, count);
    state.counters["firstSearchMs"] = firstSearchMs;
    state.counters["copies"] = double(documents.size());
    for (std::unique_ptr<MyDocument>& document : documents)
        closeDocument(document);
}

// Selecting every row of the outline (every group open) and the refresh that follows: the
// inspector, the glass bar and the menus (updateUI), the selection commands work on
// (effectiveSelectedBarcodes) and the preview's paint.
void selectAll(benchmark::State& state, QString outputFolder, int count)
{
    std::unique_ptr<MyDocument> document = benchDocument(state, outputFolder, count, true);
    if (!document)
        return;
    TRVOutlineView* outline = document->barcodeOutlineView();
    QWidget* preview = document->previewView();
    for (auto _ : state) {
        outline->selectAll();
        const qsizetype effective = document->effectiveSelectedBarcodes().size();
        preview->repaint();
        state.PauseTiming();
        if (effective != count) {
            state.SkipWithError("select-all did not reach every barcode");
            break;
        }
        outline->clearSelection();
        settle();
        state.ResumeTiming();
    }
    setDocumentCounters(state, count);
    closeDocument(document);
}

// Every row selected and removed in one command (the question suppressed), then undone, with the
// window's reactions to each change of the tree.
void removeAndUndo(benchmark::State& state, QString outputFolder, int count)
{
    std::unique_ptr<MyDocument> document = benchDocument(state, outputFolder, count, true);
    if (!document)
        return;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    TRVAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(
        defaults, false, MyDocument::removeSelectedItemsAlertIdentifier);
    TRVOutlineView* outline = document->barcodeOutlineView();
    const KWTDataEntryPtr& root = document->documentModel()->realDataRoot();
    for (auto _ : state) {
        state.PauseTiming();
        outline->selectAll();
        settle();
        state.ResumeTiming();
        document->removeSelectedEntry();
        const qsizetype left = root->objectCount();
        document->undoManager().undo();
        state.PauseTiming();
        if (left != 0 || mainBarcodeCount(*root) != count) {
            state.SkipWithError("remove and undo did not empty and restore the document");
            break;
        }
        document->undoManager().removeAllActions();
        state.ResumeTiming();
    }
    TRVAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(defaults);
    setDocumentCounters(state, count);
    closeDocument(document);
}

// A full reload of the outline (every group open) and the paint of the rows it shows.
void outlineReload(benchmark::State& state, QString outputFolder, int count)
{
    std::unique_ptr<MyDocument> document = benchDocument(state, outputFolder, count, true);
    if (!document)
        return;
    QWidget* rows = document->barcodeOutlineView()->viewport();
    DocumentModel* model = document->documentModel();
    for (auto _ : state) {
        document->documentModelDataDidChanged(model);
        rows->repaint();
    }
    setDocumentCounters(state, count);
    closeDocument(document);
}

// The heap in use without Qt's pixmap cache: the widget style keeps pictures of the controls it
// paints there, keyed by each window's palette, up to a fixed bound (QPixmapCache::cacheLimit, 10 MiB
// by default). Every new window adds some until the bound is reached; that is no memory of the
// document, and would hide what a document leaves behind.
MemoryUsage heapWithoutPixmapCache()
{
    QPixmapCache::clear();
    return MemoryUsage::now();
}

// The heap an open document (with its window) holds per barcode, and what ten rounds of open and
// close leave on the heap beyond the first round.
void documentMemory(benchmark::State& state, QString outputFolder, int count)
{
    QString error;
    const QString path = documentFile(outputFolder, count, &error);
    if (path.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    settle();
    for (auto _ : state) {
        const MemoryUsage before = heapWithoutPixmapCache();
        std::unique_ptr<MyDocument> document = openDocument(path, true, &error);
        if (!document) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const MemoryUsage open = heapWithoutPixmapCache();
        closeDocument(document);
        const MemoryUsage firstRound = heapWithoutPixmapCache();
        for (int round = 1; round < memoryRounds; ++round) {
            document = openDocument(path, true, &error);
            if (document)
                closeDocument(document);
        }
        const MemoryUsage lastRound = heapWithoutPixmapCache();
        state.counters["heapPerBarcodeBytes"] = (double(open.heapInUseBytes) - double(before.heapInUseBytes)) / count;
        state.counters["heapGrowthKiB"] = (double(lastRound.heapInUseBytes) - double(firstRound.heapInUseBytes)) / 1024;
    }
    setDocumentCounters(state, count);
}

} // namespace

void registerDocumentBenchmarks(const QString& outputFolder)
{
    using Run = void (*)(benchmark::State&, QString, int);
    const std::pair<const char*, Run> benchmarks[] = {
        {"document/open/", openFile},
        {"document/save/", saveFile},
        {"document/search/", search},
        {"document/select-all/", selectAll},
        {"document/remove-undo/", removeAndUndo},
        {"document/outline/", outlineReload},
    };
    // A core of a shared machine runs at times at half its speed for seconds on end: measured once
    // each, one build's growth factors read anywhere from 8 to 17. Each pass therefore takes both
    // sizes of a benchmark back to back, and the passes are spread over the whole run.
    for (int pass = 1; pass <= documentPasses; ++pass) {
        for (const auto& [prefix, run] : benchmarks) {
            for (const int count : documentSizes) {
                const std::string name = TargetReporter::passName(prefix + std::to_string(count), pass);
                if (BenchFamilies::registers(name))
                    benchmark::RegisterBenchmark(name.c_str(), run, outputFolder, count)->Unit(benchmark::kMillisecond);
            }
        }
    }
    for (const int count : documentSizes) {
        const std::string name = "document/memory/" + std::to_string(count);
        if (BenchFamilies::registers(name))
            benchmark::RegisterBenchmark(name.c_str(), documentMemory, outputFolder, count)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    }
}
