#include "BatchBenchmarks.h"

#include "BenchFamilies.h"
#include "MemoryUsage.h"
#include "PairedRounds.h"
#include "TargetReporter.h"

#include "Barcodes/Canvas/BarcodeExport.h"
#include "Barcodes/Model/KWTDataEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Batch/SequenceBatch.h"
#include "Documents/DocumentModel.h"
#include "Documents/MyDocument.h"
#include "FileAccess/FileAccess.h"
#include "Labels/STVLabel.h"
#include "Printing/BarcodePrintOperation.h"
#include "Printing/STVBarcodePrintView.h"
#include "UndoManager/UndoManager.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <sys/resource.h>

namespace {

using BarcodeList = MyDocument::BarcodeList;

constexpr int batchCount = 1000;
// Passes of a batch held to a fixed budget.
constexpr int batchBudgetPasses = 5;
constexpr uint batchExportDotsPerInch = 300;
constexpr int sequenceCount = 10'000;
constexpr int sequenceMemoryRounds = 5;
// A4 in points, three columns and eight rows of cells inside 10 pt margins.
constexpr double labelMarginPoints = 10;
constexpr quint64 labelColumns = 3;
constexpr quint64 labelRows = 8;

// "ABC-00000001" … "ABC-00001000" in Code 128.
const BarcodeList& code128Barcodes()
{
    static const BarcodeList barcodes = [] {
        BarcodeList list;
        for (int number = 1; number <= batchCount; ++number)
            list.append(SequenceBatch::barcodeWithContentString(
                QStringLiteral("ABC-%1").arg(number, 8, 10, QChar(u'0')), QStringLiteral("Code128"), nullptr));
        return list;
    }();
    return barcodes;
}

// 1,000 EAN-13 barcodes of distinct contents; the check digit is the barcode's own.
const BarcodeList& ean13Barcodes()
{
    static const BarcodeList barcodes = [] {
        BarcodeList list;
        for (int number = 1; number <= batchCount; ++number)
            list.append(SequenceBatch::barcodeWithContentString(QString::number(400638100000LL + number * 37),
                                                                QStringLiteral("EAN13"), nullptr));
        return list;
    }();
    return barcodes;
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// What a batch report shows besides the times: threads used, cores and the load meanwhile.
void setMachineCounters(benchmark::State& state, int threads)
{
    state.counters["threads"] = threads;
    state.counters["cores"] = QThread::idealThreadCount();
    state.counters["load1"] = loadAverage();
}

// The peak resident growth and the heap left over of one untimed run after a warm-up run.
template <typename Run>
void measureMemory(benchmark::State& state, Run&& run)
{
    run();
    const MemoryUsage before = MemoryUsage::now();
    MemoryUsage::resetPeakResident();
    const MemoryUsage idle = MemoryUsage::now();
    run();
    const MemoryUsage after = MemoryUsage::now();
    state.counters["peakGrowthKiB"] = (double(after.peakResidentBytes) - double(idle.residentBytes)) / 1024;
    state.counters["heapLeftKiB"] = (double(after.heapInUseBytes) - double(before.heapInUseBytes)) / 1024;
}

bool emptyFolder(const QString& path)
{
    QDir folder(path);
    return folder.removeRecursively() && QDir().mkpath(path);
}

std::string decodeFile(const QString& path, ZXing::BarcodeFormat format)
{
    const QImage image = QImage(path).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(format));
    return result.isValid() ? result.text() : std::string();
}

// The folder holds exactly the files named, in the order of the barcodes, and each reads as
// its barcode's content; an empty answer means it does.
QString checkFolder(const QString& folder, const QStringList& fileNames, const BarcodeList& barcodes)
{
    const QStringList present = QDir(folder).entryList(QDir::Files);
    if (present.size() != barcodes.size())
        return QStringLiteral("%1 files instead of %2").arg(present.size()).arg(barcodes.size());
    for (qsizetype index = 0; index < barcodes.size(); ++index) {
        const QString path = QDir(folder).filePath(fileNames.at(index));
        const std::string read = decodeFile(path, ZXing::BarcodeFormat::Code128);
        if (read != barcodes.at(index)->content().toStdString())
            return QStringLiteral("%1 reads \"%2\"").arg(fileNames.at(index), QString::fromStdString(read));
    }
    return {};
}

QStringList contentFileNames(const BarcodeList& barcodes)
{
    QStringList names;
    for (const auto& barcode : barcodes)
        names.append(barcode->content() + QStringLiteral(".png"));
    return names;
}

QStringList sameFileNames(int count)
{
    QStringList names{QStringLiteral("Stavelo.png"), QStringLiteral("Stavelo copy.png")};
    for (int number = 1; names.size() < count; ++number)
        names.append(QStringLiteral("Stavelo copy %1.png").arg(number));
    return names;
}

// The export command's bitmap folder writer: PNG at 300 dpi in RGB, no progress slot, into an
// empty folder that is emptied outside the timing.
class PngFolderWriter
{
public:
    PngFolderWriter(QString folder, QString pattern)
        : m_folder(std::move(folder))
        , m_pattern(std::move(pattern))
        , m_settings{BarcodeExport::PNG, batchExportDotsPerInch, BarcodeExport::calibratedRGBColorSpaceName(), m_pattern}
    {
    }

    void write()
    {
        MyDocument::writeBarcodesToFolder(code128Barcodes(), QUrl::fromLocalFile(m_folder), m_settings,
                                          QStringLiteral("Bench"), nullptr, &m_notWritten);
    }
    void emptyAndWrite()
    {
        emptyFolder(m_folder);
        write();
    }
    void empty() const { emptyFolder(m_folder); }

    // Writes the folder once and reads every file back, the first time a pattern is used (reading
    // 1,000 files back takes a while); false, with the benchmark skipped, when a file is missing
    // or reads otherwise.
    bool checkOnce(benchmark::State& state)
    {
        static QSet<QString> checkedPatterns;
        if (checkedPatterns.contains(m_pattern))
            return true;
        emptyAndWrite();
        const BarcodeList& barcodes = code128Barcodes();
        const QStringList expected =
            m_pattern.startsWith(u'@') ? contentFileNames(barcodes) : sameFileNames(batchCount);
        const QString error = m_notWritten.isEmpty()
            ? checkFolder(m_folder, expected, barcodes)
            : QStringLiteral("not written: %1").arg(m_notWritten.first().fileName);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return false;
        }
        checkedPatterns.insert(m_pattern);
        return true;
    }

private:
    QString m_folder;
    QString m_pattern;
    MyDocument::ExportSettings m_settings;
    MyDocument::ExportFailureList m_notWritten;
};

void pngFolder(benchmark::State& state, QString folder, QString pattern)
{
    PngFolderWriter writer(folder, pattern);
    if (!writer.checkOnce(state))
        return;
    measureMemory(state, [&writer] { writer.emptyAndWrite(); });
    for (auto _ : state) {
        state.PauseTiming();
        writer.empty();
        state.ResumeTiming();
        writer.write();
    }
    setMachineCounters(state, QThread::idealThreadCount());
}

// zint's command line over the same contents, one a line in a file outside the folder, run as a
// child process in the folder.
class ZintBatch
{
public:
    ZintBatch(QString folder, QString contentsFile)
        : m_folder(std::move(folder))
        , m_contentsFile(std::move(contentsFile))
    {
    }

    bool run() const
    {
        const QStringList arguments{QStringLiteral("--batch"),
                                    QStringLiteral("--mirror"),
                                    QStringLiteral("-b"),
                                    QStringLiteral("20"),
                                    QStringLiteral("--scale=2"),
                                    QStringLiteral("--height=77.5"),
                                    QStringLiteral("--filetype=png"),
                                    QStringLiteral("-i"),
                                    m_contentsFile};
        QProcess zint;
        zint.setWorkingDirectory(m_folder);
        zint.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        zint.setStandardOutputFile(QProcess::nullDevice());
        zint.start(QStringLiteral("zint"), arguments);
        return zint.waitForFinished(-1) && zint.exitStatus() == QProcess::NormalExit && zint.exitCode() == 0;
    }
    void empty() const { emptyFolder(m_folder); }

    // Writes the contents file, runs zint once and reads its files back; false, with the
    // benchmark skipped, when zint is missing or its files read otherwise.
    bool checkOnce(benchmark::State& state) const
    {
        static bool checked = false;
        if (checked)
            return true;
        const BarcodeList& barcodes = code128Barcodes();
        QByteArray contents;
        for (const auto& barcode : barcodes)
            contents += barcode->content().toUtf8() + '\n';
        QString error;
        if (!FileAccess::writeFile(m_contentsFile, contents, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return false;
        }
        empty();
        if (!run()) {
            state.SkipWithError("zint did not run (scripts/setup installs it)");
            return false;
        }
        error = checkFolder(m_folder, contentFileNames(barcodes), barcodes);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return false;
        }
        checked = true;
        return true;
    }

private:
    QString m_folder;
    QString m_contentsFile;
};

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Whole batches, one a round, in wall-clock time: ours spreads over the cores, zint runs on one.
PairedRounds::Settings batchPairing()
{
    PairedRounds::Settings settings;
    settings.pairs = 15;
    settings.roundSeconds = 0;
    settings.clock = PairedRounds::Clock::Wall;
    return settings;
}

// Ours and zint's command line in alternating batches; zint's CPU time (its process's) beside.
void pngFolderAgainstZint(benchmark::State& state, QString folder, QString contentsFile)
{
    auto ours = std::make_shared<PngFolderWriter>(folder, QStringLiteral("@CONTENT@.png"));
    const ZintBatch zint(folder, contentsFile);
    if (!ours->checkOnce(state) || !zint.checkOnce(state))
        return;
    int zintRuns = 0;
    const double cpuBefore = childrenCpuSeconds();
    const PairedRounds::Side oursSide(
        [ours](std::int64_t count) {
            for (std::int64_t index = 0; index < count; ++index)
                ours->write();
            return true;
        },
        [ours] { ours->empty(); });
    const PairedRounds::Side zintSide(
        [&state, &zint, &zintRuns](std::int64_t count) {
            for (std::int64_t index = 0; index < count; ++index, ++zintRuns) {
                if (!zint.run()) {
                    state.SkipWithError("zint failed");
                    return false;
                }
            }
            return true;
        },
        [&zint] { zint.empty(); });
    state.SetLabel("zint");
    for (auto _ : state)
        PairedRounds::measure(state, oursSide, zintSide, batchPairing());
    if (zintRuns > 0)
        state.counters["otherCpuNs"] = (childrenCpuSeconds() - cpuBefore) / zintRuns * 1e9;
    setMachineCounters(state, QThread::idealThreadCount());
}

// 1,000 files named alike against 1,000 named by content, in alternating batches.
void sameNamesAgainstContentNames(benchmark::State& state, QString folder)
{
    auto same = std::make_shared<PngFolderWriter>(folder, QStringLiteral("Stavelo.png"));
    auto byContent = std::make_shared<PngFolderWriter>(folder, QStringLiteral("@CONTENT@.png"));
    if (!same->checkOnce(state) || !byContent->checkOnce(state))
        return;
    auto side = [](const std::shared_ptr<PngFolderWriter>& writer) {
        return PairedRounds::Side(
            [writer](std::int64_t count) {
                for (std::int64_t index = 0; index < count; ++index)
                    writer->write();
                return true;
            },
            [writer] { writer->empty(); });
    };
    state.SetLabel("content-named");
    for (auto _ : state)
        PairedRounds::measure(state, side(same), side(byContent), batchPairing());
    setMachineCounters(state, QThread::idealThreadCount());
}

// One PDF document of 1,000 pages and its atomic write: drawn on one thread, its pages' streams
// finished on all.
void pdfDocument(benchmark::State& state, QString path)
{
    const BarcodeList& barcodes = ean13Barcodes();
    bool written = true;
    auto run = [&] {
        const QByteArray data = MyDocument::pdfDocumentForBarcodes(barcodes, nullptr);
        QString errorMessage;
        written = written && !data.isEmpty() && FileAccess::writeFile(path, data, &errorMessage);
    };
    measureMemory(state, run);
    if (!written) {
        state.SkipWithError("the PDF document was not written");
        return;
    }
    for (auto _ : state)
        run();
    setMachineCounters(state, QThread::idealThreadCount());
}

// The print view over an A4 sheet of 3 × 8 cells, laid out and printed into a PDF file.
void labelSheet(benchmark::State& state, QString path)
{
    const BarcodeList& barcodes = ean13Barcodes();
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    const auto label = std::make_shared<STVLabel>(
        QStringLiteral("Bench"), labelColumns, labelRows,
        QRectF(labelMarginPoints, labelMarginPoints, labelMarginPoints, labelMarginPoints), a4);
    quint64 pages = 0;
    bool printed = true;
    auto run = [&] {
        STVBarcodePrintView view;
        view.setBarcodes(barcodes);
        view.setLabel(label);
        view.updateView();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        BarcodePrintOperation::applyPaperOfView(printer, view);
        printed = printed
            && BarcodePrintOperation::printPages(view, printer,
                                                 BarcodePrintOperation::pageSequence(printer, view.pages()));
        pages = view.pages();
    };
    measureMemory(state, run);
    if (!printed || pages != (batchCount + labelColumns * labelRows - 1) / (labelColumns * labelRows)) {
        state.SkipWithError("the label sheet was not printed on 42 pages");
        return;
    }
    for (auto _ : state)
        run();
    state.counters["pages"] = double(pages);
    setMachineCounters(state, QThread::idealThreadCount());
}

// 10,000 EAN-13 barcodes generated, made, named and inserted into a document model as one undo
// step; the undo and the cleared undo stack lie outside the timing. Five further rounds must not
// make the heap grow.
void sequenceInsert(benchmark::State& state)
{
    const SequenceFields fields{QStringLiteral("0"), QString::number(sequenceCount), QStringLiteral("1"),
                                QStringLiteral("$$$$$$$$$$$$")};
    DocumentModel model;
    UndoManager undoManager;
    auto makeAndInsert = [&] {
        const KWTDataEntryList barcodes =
            SequenceBatch::makeSequenceBarcodes(fields, QStringLiteral("EAN13"), nullptr, {});
        SequenceBatch::insertSequenceBarcodes(
            undoManager, model.realDataRoot(), barcodes,
            [&model](const KWTDataEntry& root) {
                return &root == model.realDataRoot().get() ? KWTDataEntryUndoables::TreeAccess::Open
                                                          : KWTDataEntryUndoables::TreeAccess::Closed;
            },
            QStringLiteral("EAN-13: New Group"));
        return barcodes.size();
    };
    auto undoAndClear = [&] {
        undoManager.undo();
        undoManager.removeAllActions();
    };
    if (makeAndInsert() != size_t(sequenceCount) || model.realDataRoot()->objectCount() != 1) {
        state.SkipWithError("the series did not make 10,000 barcodes in one group");
        return;
    }
    undoAndClear();
    const MemoryUsage before = MemoryUsage::now();
    for (int round = 0; round < sequenceMemoryRounds; ++round) {
        makeAndInsert();
        undoAndClear();
    }
    const MemoryUsage after = MemoryUsage::now();
    state.counters["heapGrowthKiB"] = (double(after.heapInUseBytes) - double(before.heapInUseBytes)) / 1024;
    for (auto _ : state) {
        makeAndInsert();
        state.PauseTiming();
        undoAndClear();
        state.ResumeTiming();
    }
    setMachineCounters(state, 1);
}

} // namespace

void registerBatchBenchmarks(const QString& outputFolder)
{
    const QString pngFolderPath = outputFolder + QStringLiteral("/batch-png");
    // Wall-clock time, since the work spreads over threads; the CPU time is the whole process's.
    auto batch = [](const std::string& name, auto&& run, auto&&... arguments) {
        if (BenchFamilies::registers(name))
            benchmark::RegisterBenchmark(name.c_str(), run, arguments...)
                ->UseRealTime()
                ->MeasureProcessCPUTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    };
    auto paired = [](const char* name, auto&& run, auto&&... arguments) {
        if (BenchFamilies::registers(name))
            benchmark::RegisterBenchmark(name, run, arguments...)->Iterations(1);
    };
    batch("batch/png-1000", pngFolder, pngFolderPath, QStringLiteral("@CONTENT@.png"));
    paired("batch/png-1000/paired", pngFolderAgainstZint, pngFolderPath,
           outputFolder + QStringLiteral("/batch-contents.txt"));
    batch("batch/png-1000-same-name", pngFolder, pngFolderPath, QStringLiteral("Stavelo.png"));
    paired("batch/png-1000-same-name/paired", sameNamesAgainstContentNames, pngFolderPath);
    // The budgets against fixed times: a core of a shared machine runs at times at half its speed
    // for seconds on end, so each is measured in passes, the two taking turns, and the median
    // pass stands.
    for (int pass = 1; pass <= batchBudgetPasses; ++pass) {
        batch(TargetReporter::passName("batch/pdf-1000", pass), pdfDocument,
              outputFolder + QStringLiteral("/batch.pdf"));
        batch(TargetReporter::passName("batch/labels-1000", pass), labelSheet,
              outputFolder + QStringLiteral("/batch-labels.pdf"));
    }
    if (BenchFamilies::registers("sequence/10000"))
        benchmark::RegisterBenchmark("sequence/10000", sequenceInsert)->Unit(benchmark::kMillisecond)->Iterations(5);
}
