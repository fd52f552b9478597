#include "DocumentBenchmarks.h"

#include "BenchFamilies.h"
#include "MemoryUsage.h"
#include "TargetReporter.h"

#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"
#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Batch/SequenceBatch.h"
#include "DocumentController/DocumentController.h"
#include "Documents/DocumentModel.h"
#include "Documents/MyDocument.h"
#include "FileAccess/FileAccess.h"
#include "Outline/TRVOutlineModel.h"
#include "Outline/TRVOutlineView.h"
#include "UserDefaults/UserDefaults.h"
#include "Views/STVBarcodeView.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPixmapCache>
#include <QThread>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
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

// Answers Don't Save whenever a document asks whether to keep its changes.
class DontSavePanels : public DocumentPanels
{
public:
    QStringList runOpenPanel(QWidget*, const QStringList&) override { return {}; }
    QString runSavePanel(QWidget*, const QString&, const QStringList&) override { return {}; }
    SaveChangesAnswer askToSaveChanges(QWidget*, const QString&) override { return SaveChangesAnswer::DontSave; }
    void presentError(QWidget*, const QString&, const QString&) override { }
};

// Three documents in windows, as a user has them side by side: A holds the group "Big" of count
// EAN-13 barcodes (as a CSV import of count rows makes them), B and C a group of one barcode each.
// Every group is open.
class DocumentsToMoveBetween
{
public:
    // With addOns, each barcode of Big has a five-digit add-on.
    explicit DocumentsToMoveBetween(int count, bool withAddOns = false)
    {
        controller.registerDocumentType(MyDocument::documentType());
        controller.setAutosavingDelay(0);
        controller.setPanels(std::make_unique<DontSavePanels>());
        big = KWTDataEntry::create<KWTDataGroupEntry>();
        big->setName(QStringLiteral("Big"));
        KWTDataEntryList barcodes;
        for (int row = 0; row < count; ++row) {
            const std::shared_ptr<KWTGenericBarcode> barcode = SequenceBatch::barcodeWithContentStringAndAddOnContent(
                QString::number(400638100000LL + row), withAddOns ? QStringLiteral("52495") : QString(),
                QStringLiteral("EAN13"), nullptr);
            if (!barcode)
                return;
            barcode->setName(QStringLiteral("Row %1").arg(row + 1));
            barcodes.push_back(barcode);
        }
        big->addObjects(barcodes);
        a = openWithGroup(big);
        b = openWithGroup(groupB = smallGroup(QStringLiteral("Shelf B")));
        c = openWithGroup(groupC = smallGroup(QStringLiteral("Shelf C")));
    }
    ~DocumentsToMoveBetween()
    {
        for (MyDocument* document : {a, b, c})
            if (document && controller.documents().contains(document))
                document->close();
        settle();
    }

    bool isReady() const { return a && b && c; }

    // A new document in place of B, holding a group of one barcode; B must be closed.
    void openNewB() { b = openWithGroup(groupB = smallGroup(QStringLiteral("Shelf B"))); }
    // The same for C.
    void openNewC() { c = openWithGroup(groupC = smallGroup(QStringLiteral("Shelf C"))); }

    // Selects every row inside the group (its members, all on one level), as a click on the first and
    // a shift-click on the last do.
    static void selectMembers(MyDocument& document, const KWTDataEntry& group)
    {
        TRVOutlineModel* model = document.outlineModel();
        const QModelIndex parent = model->indexForItem(const_cast<KWTDataEntry*>(&group));
        const int rows = model->rowCount(parent);
        document.barcodeOutlineView()->selectionModel()->select(
            QItemSelection(model->index(0, 0, parent), model->index(rows - 1, 0, parent)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    static void selectRow(MyDocument& document, const KWTDataEntry& entry)
    {
        document.barcodeOutlineView()->selectionModel()->select(
            document.outlineModel()->indexForItem(const_cast<KWTDataEntry*>(&entry)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Drags the source's selected rows over the target's outline and drops them onto the group's
    // row, with the events a drag sends; then the windows lay out and paint. Answers whether the
    // drop was taken.
    static bool dragSelectionOnto(MyDocument& source, MyDocument& target, const KWTDataEntry& group)
    {
        const std::unique_ptr<QDrag> drag = source.barcodeOutlineView()->dragOfSelectedItems();
        if (!drag)
            return false;
        TRVOutlineView* outline = target.barcodeOutlineView();
        const QPoint point =
            outline->visualRect(target.outlineModel()->indexForItem(const_cast<KWTDataEntry*>(&group))).center();
        const QMimeData* pasteboard = drag->mimeData();
        QDragEnterEvent enter(point, Qt::MoveAction, pasteboard, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(outline->viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, pasteboard, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(outline->viewport(), &move);
        QDropEvent drop(point, Qt::MoveAction, pasteboard, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(outline->viewport(), &drop);
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    // The first drag: every barcode of Big from A onto B's group.
    bool dropBigIntoB()
    {
        selectMembers(*a, *big);
        return dragSelectionOnto(*a, *b, *groupB);
    }

    DocumentController controller;
    KWTDataEntryPtr big;
    KWTDataEntryPtr groupB;
    KWTDataEntryPtr groupC;
    MyDocument* a = nullptr;
    MyDocument* b = nullptr;
    MyDocument* c = nullptr;

private:
    static KWTDataEntryPtr smallGroup(const QString& name)
    {
        const KWTDataEntryPtr group = KWTDataEntry::create<KWTDataGroupEntry>();
        group->setName(name);
        if (const auto barcode = SequenceBatch::barcodeWithContentStringAndAddOnContent(
                QStringLiteral("590123412345"), {}, QStringLiteral("EAN13"), nullptr))
            group->addObject(barcode);
        return group;
    }

    MyDocument* openWithGroup(const KWTDataEntryPtr& group)
    {
        auto* document = qobject_cast<MyDocument*>(controller.openUntitledDocumentAndDisplay(true, nullptr));
        if (!document)
            return nullptr;
        document->window()->resize(windowWidth / 2, windowHeight);
        document->documentModel()->realDataRoot()->addObject(group);
        document->barcodeOutlineView()->expand(document->outlineModel()->indexForItem(group.get()));
        settle();
        return document;
    }
};

// The documents for a step of move-between; null, with the benchmark skipped, when they cannot be made.
std::unique_ptr<DocumentsToMoveBetween> documentsToMoveBetween(benchmark::State& state, int count,
                                                               bool withAddOns = false)
{
    auto documents = std::make_unique<DocumentsToMoveBetween>(count, withAddOns);
    if (!documents->isReady() || documents->big->objectCount() != count) {
        state.SkipWithError("the documents to move barcodes between were not made");
        return nullptr;
    }
    return documents;
}

// Where the barcodes are after a step: in Big, in B's group beside its own barcode, or in C's group
// inside B's group.
bool areBackInBig(const DocumentsToMoveBetween& documents, int count)
{
    return documents.big->objectCount() == count && documents.groupB->objectCount() == 1;
}
bool areInB(const DocumentsToMoveBetween& documents, int count)
{
    return documents.big->objectCount() == 0 && documents.groupB->objectCount() == count + 1;
}

// Every barcode of Big, selected in A and dragged onto B's group, with the windows' layout and paint.
void moveBetweenDrop(benchmark::State& state, QString, int count)
{
    const std::unique_ptr<DocumentsToMoveBetween> documents = documentsToMoveBetween(state, count);
    if (!documents)
        return;
    for (auto _ : state) {
        const bool dropped = documents->dropBigIntoB();
        state.PauseTiming();
        const bool moved = dropped && areInB(*documents, count);
        documents->b->undoManager().undo();
        documents->b->undoManager().removeAllActions();
        settle();
        if (!moved || !areBackInBig(*documents, count)) {
            state.SkipWithError("the drop did not move the barcodes into B, or its undo not back");
            break;
        }
        state.ResumeTiming();
    }
    setDocumentCounters(state, count);
}

// A step taken after the first drag, measured with the windows' layout and paint: each time the
// drag first (untimed), then what prepares the step, the step, and what checks that it did what it
// should and puts the barcodes back into Big (untimed). The checks answer false to stop the run.
struct StepAfterDrop
{
    std::function<void(DocumentsToMoveBetween&)> prepare;
    std::function<bool(DocumentsToMoveBetween&)> take;
    std::function<bool(DocumentsToMoveBetween&)> checkAndRestore;
    const char* failure;
};

void measureStepAfterDrop(benchmark::State& state, int count, const StepAfterDrop& step, bool withAddOns = false)
{
    const std::unique_ptr<DocumentsToMoveBetween> documents = documentsToMoveBetween(state, count, withAddOns);
    if (!documents)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        const bool isReady = documents->dropBigIntoB() && areInB(*documents, count);
        if (step.prepare)
            step.prepare(*documents);
        state.ResumeTiming();
        const bool isTaken = step.take(*documents);
        QCoreApplication::processEvents();
        state.PauseTiming();
        const bool isDone = isTaken && step.checkAndRestore(*documents);
        settle();
        if (!isReady || !isDone || !areBackInBig(*documents, count)) {
            state.SkipWithError(step.failure);
            break;
        }
        state.ResumeTiming();
    }
    setDocumentCounters(state, count);
}

// Undo of the drop in B.
void moveBetweenUndo(benchmark::State& state, QString, int count)
{
    measureStepAfterDrop(state, count,
                         {{},
                          [](DocumentsToMoveBetween& documents) {
                              documents.b->undoManager().undo();
                              return true;
                          },
                          [](DocumentsToMoveBetween& documents) {
                              documents.b->undoManager().removeAllActions();
                              return true;
                          },
                          "the undo did not move the barcodes back"});
}

// Redo of the drop in B, after its Undo.
void moveBetweenRedo(benchmark::State& state, QString, int count)
{
    measureStepAfterDrop(state, count,
                         {[](DocumentsToMoveBetween& documents) {
                              documents.b->undoManager().undo();
                              settle();
                          },
                          [](DocumentsToMoveBetween& documents) {
                              documents.b->undoManager().redo();
                              return true;
                          },
                          [count](DocumentsToMoveBetween& documents) {
                              const bool isRedone = areInB(documents, count);
                              documents.b->undoManager().undo();
                              documents.b->undoManager().removeAllActions();
                              return isRedone;
                          },
                          "the redo did not move the barcodes into B again"});
}

// B's group, holding the barcodes, dragged on onto C's group.
void moveBetweenCarryOn(benchmark::State& state, QString, int count)
{
    measureStepAfterDrop(state, count,
                         {[](DocumentsToMoveBetween& documents) {
                              DocumentsToMoveBetween::selectRow(*documents.b, *documents.groupB);
                              settle();
                          },
                          [](DocumentsToMoveBetween& documents) {
                              return DocumentsToMoveBetween::dragSelectionOnto(*documents.b, *documents.c,
                                                                               *documents.groupC);
                          },
                          [](DocumentsToMoveBetween& documents) {
                              const bool isCarried = documents.groupC->indexOfObject(documents.groupB.get()) >= 0;
                              documents.c->undoManager().undo();
                              documents.b->undoManager().undo();
                              for (MyDocument* document : {documents.b, documents.c})
                                  document->undoManager().removeAllActions();
                              return isCarried;
                          },
                          "B's group was not carried on into C, or its undo and the drop's not back"});
}

// B closed with Don't Save: its discard sends the barcodes back into Big. A new B takes its place.
void measureDontSave(benchmark::State& state, int count, bool withAddOns)
{
    measureStepAfterDrop(state, count,
                         {{},
                          [](DocumentsToMoveBetween& documents) {
                              if (!documents.b->canCloseDocument())
                                  return false;
                              documents.b->close();
                              return true;
                          },
                          [](DocumentsToMoveBetween& documents) {
                              settle();
                              documents.openNewB();
                              return documents.b != nullptr;
                          },
                          "Don't Save did not send the barcodes back into Big"},
                         withAddOns);
}

void moveBetweenDontSave(benchmark::State& state, QString, int count)
{
    measureDontSave(state, count, false);
}

// The same with barcodes that each have an add-on: each holds an entry, which the give-back's
// second look at what went back asks about.
void moveBetweenDontSaveWithAddOns(benchmark::State& state, QString, int count)
{
    measureDontSave(state, count, true);
}

// C, unedited, closed beside A, whose one group holds the barcodes: every close runs the check that
// a discard keeps what the documents left open hold. A new C takes its place. The check's note and
// end are also timed on their own, over A's and B's trees (noteMs, endMs).
void closeBeside(benchmark::State& state, QString, int count)
{
    const std::unique_ptr<DocumentsToMoveBetween> documents = documentsToMoveBetween(state, count);
    if (!documents)
        return;
    for (auto _ : state) {
        if (!documents->c->canCloseDocument()) {
            state.SkipWithError("the unedited window asked before it closed");
            break;
        }
        documents->c->close();
        QCoreApplication::processEvents();
        state.PauseTiming();
        settle();
        documents->openNewC();
        const bool isWhole = documents->c && documents->big->objectCount() == count;
        state.ResumeTiming();
        if (!isWhole) {
            state.SkipWithError("closing C changed the other documents, or no new C was made");
            break;
        }
    }
    const std::vector<KWTDataEntryPtr> keptRoots = {documents->a->documentModel()->realDataRoot(),
                                                    documents->b->documentModel()->realDataRoot()};
    const KWTDataEntryUndoables::OpenTrees allOpen = [](const KWTDataEntry&) {
        return KWTDataEntryUndoables::TreeAccess::Open;
    };
    QElapsedTimer timer;
    timer.start();
    KWTDataEntryUndoables::DiscardCheck check(keptRoots, {}, {});
    const qint64 noteNanoseconds = timer.nsecsElapsed();
    timer.restart();
    check.keepWhatWouldBeLost(allOpen);
    const qint64 endNanoseconds = timer.nsecsElapsed();
    setDocumentCounters(state, count);
    state.counters["noteMs"] = double(noteNanoseconds) / 1e6;
    state.counters["endMs"] = double(endNanoseconds) / 1e6;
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
    struct Benchmark
    {
        const char* prefix;
        Run run;
        bool isAlsoLargest = false; // taken at moveBetweenLargest barcodes too
    };
    const Benchmark benchmarks[] = {
        {"document/open/", openFile},
        {"document/save/", saveFile},
        {"document/search/", search},
        {"document/select-all/", selectAll},
        {"document/remove-undo/", removeAndUndo},
        {"document/outline/", outlineReload},
        {"document/move-between/drop/", moveBetweenDrop, true},
        {"document/move-between/undo/", moveBetweenUndo, true},
        {"document/move-between/redo/", moveBetweenRedo, true},
        {"document/move-between/carry-on/", moveBetweenCarryOn},
        {"document/move-between/dont-save/", moveBetweenDontSave, true},
        {"document/move-between/dont-save/add-ons/", moveBetweenDontSaveWithAddOns, true},
        {"document/close beside/", closeBeside, true},
    };
    // A core of a shared machine runs at times at half its speed for seconds on end: measured once
    // each, one build's growth factors read anywhere from 8 to 17. Each pass therefore takes all
    // sizes of a benchmark back to back, and the passes are spread over the whole run.
    for (int pass = 1; pass <= documentPasses; ++pass) {
        for (const auto& [prefix, run, isAlsoLargest] : benchmarks) {
            std::vector<int> counts(std::begin(documentSizes), std::end(documentSizes));
            if (isAlsoLargest)
                counts.push_back(moveBetweenLargest);
            for (const int count : counts) {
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
