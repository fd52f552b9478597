#include "EngineBenchmarks.h"

#include "BenchCases.h"
#include "BenchFamilies.h"
#include "MemoryUsage.h"
#include "TargetReporter.h"

#include "Barcodes/Canvas/BarcodeExport.h"
#include "Barcodes/Matrix/KWTGeneric2DBarcode.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "KeyedArchiver/ClassRegistry.h"

#include <QColor>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace {

// Enough distinct contents that a recalculation never meets the content it already has.
constexpr int contentVariants = 256;
constexpr uint exportDotsPerInch = 300;
// Passes of a single-file export held to a fixed budget.
constexpr int exportPasses = 5;
constexpr int memoryWarmUpRecalculations = 10'000;
constexpr int memoryRecalculations = 100'000;
// A large JPEG 2000 export: a Code 128 of 3,000 digits at 450 dpi, 96,795 × 568 pixels (55 Mpx).
constexpr int largeExportDigits = 3'000;
constexpr uint largeExportDotsPerInch = 450;
// The same symbol to PNG at print resolution, 129,059 × 759 pixels: caption glyphs beyond the size
// Qt caches, drawn as outlines.
constexpr uint largePngDotsPerInch = 600;
// stv-render runs that export 11 files and 101 files of a type, three of each.
constexpr int renderSettlingFiles = 11;
constexpr int renderFurtherFiles = 90;
constexpr int renderPageFaultRuns = 3;

std::shared_ptr<KWTGenericBarcode> makeBarcode(const SymbolCase& symbol)
{
    auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(
        ClassRegistry::shared().makeObject(QString::fromLatin1(symbol.className)));
    Q_ASSERT(barcode);
    barcode->setContent(QString::fromLatin1(symbol.content));
    // The colours a new barcode gets: device CMYK black on device CMYK white.
    barcode->setBarColor(QColor::fromCmykF(0, 0, 0, 1));
    barcode->setBackgroundColor(QColor::fromCmykF(0, 0, 0, 0));
    return barcode;
}

// Skips the benchmark when the barcode does not make a symbol of its content: a slow error path
// must not pass for a fast encoder.
bool checkValid(benchmark::State& state, const KWTGenericBarcode& barcode)
{
    const QString message = !barcode.validatedErrorString().isEmpty() ? barcode.validatedErrorString()
                                                                      : barcode.encodingErrorString();
    if (message.isEmpty())
        return true;
    state.SkipWithError(message.toStdString().c_str());
    return false;
}

// Validation, check characters and the module string or matrix, as a new barcode or a changed
// content needs them; no geometry and no text.
class EngineEncoding
{
public:
    explicit EngineEncoding(std::shared_ptr<KWTGenericBarcode> barcode)
        : m_barcode(std::move(barcode))
        , m_matrix(dynamic_cast<KWTGeneric2DBarcode*>(m_barcode.get()))
    {
    }

    void once()
    {
        if (m_matrix) {
            m_matrix->encodeContentWithZBridge();
            benchmark::DoNotOptimize(m_matrix->zBridge());
            return;
        }
        if (m_barcode->calculateChecksum())
            m_barcode->generateChecksum();
        benchmark::DoNotOptimize(m_barcode->completeEncodedBarcode());
    }

private:
    std::shared_ptr<KWTGenericBarcode> m_barcode;
    KWTGeneric2DBarcode* m_matrix;
};

void encode(benchmark::State& state, const SymbolCase& symbol)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = makeBarcode(symbol);
    if (!checkValid(state, *barcode))
        return;
    EngineEncoding encoding(barcode);
    for (auto _ : state)
        encoding.once();
}

// What the preview pays per keystroke: a new content, then validation, check characters, encoding,
// caption measuring and geometry.
void recalculate(benchmark::State& state, const SymbolCase& symbol)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = makeBarcode(symbol);
    std::vector<QString> contents;
    for (int index = 0; index < contentVariants; ++index)
        contents.push_back(BenchCases::variant(symbol.content, index));
    barcode->setContent(contents.back());
    if (!checkValid(state, *barcode))
        return;
    std::size_t next = 0;
    for (auto _ : state) {
        barcode->setContent(contents[next]);
        next = (next + 1) % contents.size();
        benchmark::DoNotOptimize(barcode->workAreaSize());
    }
}

// One export file of the type (bitmaps at 300 dpi), made as export makes it and written.
class EngineExportFile
{
public:
    EngineExportFile(std::shared_ptr<KWTGenericBarcode> barcode, int type, bool cmyk, QString path)
        : m_barcode(std::move(barcode))
        , m_type(type)
        , m_colorSpace(cmyk ? BarcodeExport::deviceCMYKColorSpaceName() : BarcodeExport::calibratedRGBColorSpaceName())
        , m_path(std::move(path))
    {
    }

    // False when no file was written.
    bool once()
    {
        const QByteArray data = BarcodeExport::dataForBarcode(m_barcode.get(), m_type, exportDotsPerInch, m_colorSpace);
        // Unbuffered, as the export's own file writing opens it: no copy into a buffer first.
        QFile file(m_path);
        return !data.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
            && file.write(data) == data.size();
    }

private:
    std::shared_ptr<KWTGenericBarcode> m_barcode;
    int m_type;
    QString m_colorSpace;
    QString m_path;
};

long minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// With the pages the export touches counted: memory that the process hands back to the system
// after every file and takes again for the next costs every file the faults of taking it.
void exportFile(benchmark::State& state, const SymbolCase& symbol, int type, bool cmyk, const QString& path)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = makeBarcode(symbol);
    if (!checkValid(state, *barcode))
        return;
    EngineExportFile file(barcode, type, cmyk, path);
    const long faultsBefore = minorPageFaults();
    for (auto _ : state) {
        if (!file.once()) {
            state.SkipWithError("the file could not be written");
            return;
        }
    }
    state.counters["pageFaultsPerFile"] = double(minorPageFaults() - faultsBefore) / double(state.iterations());
}

// The pages that the child processes waited for so far have touched for the first time.
long childMinorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_minflt;
}

// stv-render exporting files of one type, as a user who exports nothing but TIFF files runs it:
// every further file takes and frees the same bitmap and buffers, and should find them in place
// instead of touching fresh pages (a TIFF of an EAN-13 at 300 dpi touched some 90 a file, a JPEG
// some 80, while the allocator gave their memory back after each). The first files settle the
// heap; the ninety after them take what it holds. A process's start alone varies by a few hundred
// pages from run to run (most for JPEG 2000), so each count is the least of three runs, over
// enough files to outweigh what is left of that.
void renderFurtherFilesPageFaults(benchmark::State& state, const ExportKind& kind, const QString& outputFolder)
{
    const QString extension = BarcodeExport::extensionForType(kind.type);
    const auto pageFaultsOfFiles = [&](int files) -> std::optional<long> {
        QStringList arguments{"--class", "EAN13", "--content", "400638133393"};
        for (int file = 0; file < files; ++file)
            arguments << "--export" << QString::fromLatin1(kind.name)
                      << outputFolder + QStringLiteral("/stv-render-%1.%2").arg(file).arg(extension);
        const long before = childMinorPageFaults();
        QProcess render;
        render.start(QStringLiteral(STV_RENDER_PATH), arguments);
        if (!render.waitForFinished(60000) || render.exitStatus() != QProcess::NormalExit || render.exitCode() != 0)
            return std::nullopt;
        return childMinorPageFaults() - before;
    };
    const auto leastPageFaultsOfFiles = [&](int files) -> std::optional<long> {
        std::optional<long> least;
        for (int run = 0; run < renderPageFaultRuns; ++run) {
            const std::optional<long> faults = pageFaultsOfFiles(files);
            if (!faults)
                return std::nullopt;
            least = std::min(least.value_or(*faults), *faults);
        }
        return least;
    };
    for (auto _ : state) {
        const std::optional<long> settled = leastPageFaultsOfFiles(renderSettlingFiles);
        const std::optional<long> all = leastPageFaultsOfFiles(renderSettlingFiles + renderFurtherFiles);
        if (!settled || !all) {
            state.SkipWithError("stv-render did not write the files");
            return;
        }
        state.counters["pageFaultsPerFurtherFile"] = double(*all - *settled) / renderFurtherFiles;
    }
}

// Recalculations of ever new contents (as a numbered series makes them) must not make the heap
// grow: what is in use after the warm-up is what is in use at the end.
void memoryOverRecalculations(benchmark::State& state)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = makeBarcode(BenchCases::symbol("EAN-13"));
    for (auto _ : state) {
        MemoryUsage warm;
        for (int index = 0; index < memoryRecalculations; ++index) {
            barcode->setContent(QString::number(400638100000LL + index));
            if (index + 1 == memoryWarmUpRecalculations)
                warm = MemoryUsage::now();
        }
        const MemoryUsage end = MemoryUsage::now();
        state.counters["heapAfter10kKiB"] = double(warm.heapInUseBytes) / 1024;
        state.counters["heapAfter100kKiB"] = double(end.heapInUseBytes) / 1024;
        state.counters["peakRSSAfter10kKiB"] = double(warm.peakResidentBytes) / 1024;
        state.counters["peakRSSAfter100kKiB"] = double(end.peakResidentBytes) / 1024;
    }
}

std::shared_ptr<KWTGenericBarcode> makeLargeCode128()
{
    auto barcode =
        std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(QStringLiteral("Code128")));
    Q_ASSERT(barcode);
    QString digits;
    for (int index = 0; index < largeExportDigits; ++index)
        digits += QChar(u'0' + index % 10);
    barcode->setContent(digits);
    return barcode;
}

// The peak resident growth of one large JPEG 2000 export over the idle process, a pixel of the
// bitmap: the bitmap itself and the encoder's buffers, which openjpeg holds a tile at a time.
void jpeg2000ExportMemory(benchmark::State& state)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = makeLargeCode128();
    if (!checkValid(state, *barcode))
        return;
    const QSize pixels = BarcodeExport::pixelSizeForFrame(BarcodeRenderer::frameForBarcode(barcode.get()).size(),
                                                          largeExportDotsPerInch);
    const QString colorSpace = BarcodeExport::calibratedRGBColorSpaceName();
    for (auto _ : state) {
        MemoryUsage::resetPeakResident();
        const MemoryUsage idle = MemoryUsage::now();
        const QByteArray data =
            BarcodeExport::dataForBarcode(barcode.get(), BarcodeExport::JPEG2000, largeExportDotsPerInch, colorSpace);
        const MemoryUsage after = MemoryUsage::now();
        if (data.isEmpty()) {
            state.SkipWithError("no JPEG 2000 file was made");
            return;
        }
        state.counters["megapixels"] = double(pixels.width()) * pixels.height() / 1e6;
        state.counters["peakBytesPerPixel"] =
            (double(after.peakResidentBytes) - double(idle.residentBytes)) / (double(pixels.width()) * pixels.height());
    }
}

// What a user waits for one long symbol at print resolution as a PNG file.
void largePngExport(benchmark::State& state)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = makeLargeCode128();
    if (!checkValid(state, *barcode))
        return;
    const QString colorSpace = BarcodeExport::calibratedRGBColorSpaceName();
    for (auto _ : state) {
        if (BarcodeExport::dataForBarcode(barcode.get(), BarcodeExport::PNG, largePngDotsPerInch, colorSpace)
                .isEmpty()) {
            state.SkipWithError("no PNG file was made");
            return;
        }
    }
}

std::string name(const char* kind, const SymbolCase& symbol)
{
    return std::string(kind) + '/' + symbol.name;
}

} // namespace

PairedRounds::Round ourEncodeRound(benchmark::State& state, const SymbolCase& symbol)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = makeBarcode(symbol);
    if (!checkValid(state, *barcode))
        return {};
    return [encoding = std::make_shared<EngineEncoding>(barcode)](std::int64_t count) {
        for (std::int64_t index = 0; index < count; ++index)
            encoding->once();
        return true;
    };
}

PairedRounds::Round ourExportRound(benchmark::State& state, const SymbolCase& symbol, int type, bool cmyk,
                                   const QString& path)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = makeBarcode(symbol);
    if (!checkValid(state, *barcode))
        return {};
    return [&state, file = std::make_shared<EngineExportFile>(barcode, type, cmyk, path)](std::int64_t count) {
        for (std::int64_t index = 0; index < count; ++index) {
            if (!file->once()) {
                state.SkipWithError("the file could not be written");
                return false;
            }
        }
        return true;
    };
}

void registerEngineBenchmarks(const QString& outputFolder)
{
    if (BenchFamilies::registers("memory/EAN-13 recalculations"))
        benchmark::RegisterBenchmark("memory/EAN-13 recalculations", memoryOverRecalculations)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);

    if (BenchFamilies::registers("memory/jp2 large export"))
        benchmark::RegisterBenchmark("memory/jp2 large export", jpeg2000ExportMemory)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);

    // stv-render in processes of its own: the figure is their page faults, not a time.
    for (const ExportKind& kind : BenchCases::exportKinds()) {
        const std::string benchmarkName = std::string("memory/stv-render further files/") + kind.name;
        if (!kind.cmyk && BenchFamilies::registers(benchmarkName))
            benchmark::RegisterBenchmark(benchmarkName.c_str(), renderFurtherFilesPageFaults, kind, outputFolder)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    }

    for (const SymbolCase& symbol : BenchCases::symbols()) {
        if (BenchFamilies::registers(name("encode", symbol)))
            benchmark::RegisterBenchmark(name("encode", symbol).c_str(), encode, symbol);
    }
    for (const SymbolCase& symbol : BenchCases::symbols()) {
        if (BenchFamilies::registers(name("recalculate", symbol)))
            benchmark::RegisterBenchmark(name("recalculate", symbol).c_str(), recalculate, symbol)
                ->Unit(benchmark::kMicrosecond);
    }
    // The types libzint does not write are held to fixed budgets instead of a paired ratio. A core
    // of a shared machine runs at times at half its speed for seconds on end (cairo alone took
    // 256 to 372 µs for the same page within a minute), so each such file is measured in passes
    // spread over its family's run, the symbols taking turns, and the median pass stands.
    for (const ExportKind& kind : BenchCases::exportKinds()) {
        const bool hasBudget = *kind.peerExtension == '\0';
        for (int pass = 1; pass <= (hasBudget ? exportPasses : 1); ++pass) {
            for (const char* symbolName : BenchCases::exportSymbols()) {
                const SymbolCase& symbol = BenchCases::symbol(symbolName);
                const std::string benchmarkName =
                    hasBudget ? TargetReporter::passName(name(kind.name, symbol), pass) : name(kind.name, symbol);
                if (!BenchFamilies::registers(benchmarkName))
                    continue;
                const QString path = outputFolder
                    + QStringLiteral("/ours-%1-%2.%3")
                          .arg(QString::fromLatin1(kind.name), QString::fromLatin1(symbolName),
                               BarcodeExport::extensionForType(kind.type));
                benchmark::RegisterBenchmark(benchmarkName.c_str(), exportFile, symbol, kind.type, kind.cmyk, path)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }

    // The CPU time of every thread: Qt blends the pixels of large fills on its own threads.
    if (BenchFamilies::registers("png-large/Code128"))
        benchmark::RegisterBenchmark("png-large/Code128", largePngExport)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
}
