#include "BatchBenchmarks.h"

#include "MemoryUsage.h"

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
#include <string>

#include <sys/resource.h>

namespace {

using BarcodeList = MyDocument::BarcodeList;

constexpr int batchCount = 1000;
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
void pngFolder(benchmark::State& state, QString folder, QString pattern)
{
    const BarcodeList& barcodes = code128Barcodes();
    const MyDocument::ExportSettings settings{BarcodeExport::PNG, batchExportDotsPerInch,
                                              BarcodeExport::calibratedRGBColorSpaceName(), pattern};
    const QUrl folderURL = QUrl::fromLocalFile(folder);
    QStringList notWritten;
    auto run = [&] {
        emptyFolder(folder);
        MyDocument::writeBarcodesToFolder(barcodes, folderURL, settings, QStringLiteral("Bench"), nullptr, &notWritten);
    };
    // Checked once, not at every repetition: reading 1,000 files back takes a while.
    static QSet<QString> checkedPatterns;
    if (!checkedPatterns.contains(pattern)) {
        run();
        const QStringList expected = pattern.startsWith(u'@') ? contentFileNames(barcodes) : sameFileNames(batchCount);
        const QString error = notWritten.isEmpty() ? checkFolder(folder, expected, barcodes)
                                                   : QStringLiteral("not written: %1").arg(notWritten.first());
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        checkedPatterns.insert(pattern);
    }
    measureMemory(state, run);
    for (auto _ : state) {
        state.PauseTiming();
        emptyFolder(folder);
        state.ResumeTiming();
        MyDocument::writeBarcodesToFolder(barcodes, folderURL, settings, QStringLiteral("Bench"), nullptr, &notWritten);
    }
    setMachineCounters(state, QThread::idealThreadCount());
}

// zint's command line over the same contents, one a line in a file outside the folder, run as a
// child process in the empty folder. Its CPU time is the child's, reported as a counter.
void pngFolderPeer(benchmark::State& state, QString folder, QString contentsFile)
{
    const BarcodeList& barcodes = code128Barcodes();
    QByteArray contents;
    for (const auto& barcode : barcodes)
        contents += barcode->content().toUtf8() + '\n';
    QString writeError;
    if (!FileAccess::writeFile(contentsFile, contents, &writeError)) {
        state.SkipWithError(writeError.toStdString().c_str());
        return;
    }
    const QStringList arguments{QStringLiteral("--batch"),
                                QStringLiteral("--mirror"),
                                QStringLiteral("-b"),
                                QStringLiteral("20"),
                                QStringLiteral("--scale=2"),
                                QStringLiteral("--height=77.5"),
                                QStringLiteral("--filetype=png"),
                                QStringLiteral("-i"),
                                contentsFile};
    auto run = [&]() -> bool {
        QProcess zint;
        zint.setWorkingDirectory(folder);
        zint.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        zint.setStandardOutputFile(QProcess::nullDevice());
        zint.start(QStringLiteral("zint"), arguments);
        return zint.waitForFinished(-1) && zint.exitStatus() == QProcess::NormalExit && zint.exitCode() == 0;
    };
    static bool checked = false;
    if (!checked) {
        emptyFolder(folder);
        if (!run()) {
            state.SkipWithError("zint did not run (scripts/setup installs it)");
            return;
        }
        const QString error = checkFolder(folder, contentFileNames(barcodes), barcodes);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        checked = true;
    }
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    for (auto _ : state) {
        state.PauseTiming();
        emptyFolder(folder);
        state.ResumeTiming();
        run();
    }
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    const double childCPU =
        seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
    state.counters["childCPU_ms"] = childCPU * 1e3 / double(state.iterations());
    setMachineCounters(state, 1);
}

// One PDF document of 1,000 pages and its atomic write.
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
    setMachineCounters(state, 1);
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
        SequenceBatch::insertSequenceBarcodes(undoManager, model.realDataRoot(), barcodes,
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
    auto batch = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    };
    batch(benchmark::RegisterBenchmark("batch/png-1000", pngFolder, pngFolderPath, QStringLiteral("@CONTENT@.png")));
    batch(benchmark::RegisterBenchmark("batch/png-1000/peer", pngFolderPeer, pngFolderPath,
                                       outputFolder + QStringLiteral("/batch-contents.txt")));
    batch(benchmark::RegisterBenchmark("batch/png-1000-same-name", pngFolder, pngFolderPath,
                                       QStringLiteral("Stavelo.png")));
    batch(benchmark::RegisterBenchmark("batch/pdf-1000", pdfDocument, outputFolder + QStringLiteral("/batch.pdf")));
    batch(benchmark::RegisterBenchmark("batch/labels-1000", labelSheet,
                                       outputFolder + QStringLiteral("/batch-labels.pdf")));
    benchmark::RegisterBenchmark("sequence/10000", sequenceInsert)->Unit(benchmark::kMillisecond)->Iterations(5);
}
