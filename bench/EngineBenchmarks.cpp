#include "EngineBenchmarks.h"

#include "BenchCases.h"
#include "MemoryUsage.h"

#include "Barcodes/Canvas/BarcodeExport.h"
#include "Barcodes/Matrix/KWTGeneric2DBarcode.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "KeyedArchiver/ClassRegistry.h"

#include <QColor>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Enough distinct contents that a recalculation never meets the content it already has.
constexpr int contentVariants = 256;
constexpr uint exportDotsPerInch = 300;
constexpr int memoryWarmUpRecalculations = 10'000;
constexpr int memoryRecalculations = 100'000;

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
void encode(benchmark::State& state, const SymbolCase& symbol)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = makeBarcode(symbol);
    if (!checkValid(state, *barcode))
        return;
    if (auto* matrix = dynamic_cast<KWTGeneric2DBarcode*>(barcode.get())) {
        for (auto _ : state) {
            matrix->encodeContentWithZBridge();
            benchmark::DoNotOptimize(matrix->zBridge());
        }
        return;
    }
    for (auto _ : state) {
        if (barcode->calculateChecksum())
            barcode->generateChecksum();
        benchmark::DoNotOptimize(barcode->completeEncodedBarcode());
    }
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

// One export file of the type (bitmaps at 300 dpi in RGB), made as export makes it and written.
void exportFile(benchmark::State& state, const SymbolCase& symbol, int type, const QString& path)
{
    const std::shared_ptr<KWTGenericBarcode> barcode = makeBarcode(symbol);
    if (!checkValid(state, *barcode))
        return;
    const QString colorSpace = BarcodeExport::calibratedRGBColorSpaceName();
    for (auto _ : state) {
        const QByteArray data = BarcodeExport::dataForBarcode(barcode.get(), type, exportDotsPerInch, colorSpace);
        QFile file(path);
        if (data.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            state.SkipWithError("the file could not be written");
            return;
        }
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

std::string name(const char* kind, const SymbolCase& symbol)
{
    return std::string(kind) + '/' + symbol.name;
}

} // namespace

void registerEngineBenchmarks(const QString& outputFolder)
{
    // First, so that no other benchmark's buffers raise the peak before the check reads it.
    benchmark::RegisterBenchmark("memory/EAN-13 recalculations", memoryOverRecalculations)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);

    for (const SymbolCase& symbol : BenchCases::symbols())
        benchmark::RegisterBenchmark(name("encode", symbol).c_str(), encode, symbol);
    for (const SymbolCase& symbol : BenchCases::symbols())
        benchmark::RegisterBenchmark(name("recalculate", symbol).c_str(), recalculate, symbol)
            ->Unit(benchmark::kMicrosecond);
    // Named by the types' extensions, except JPEG's ("jpeg", as stv-render --export calls it).
    const std::pair<const char*, BarcodeExport::Type> types[] = {
        {"png", BarcodeExport::PNG},   {"pdf", BarcodeExport::PDF},       {"eps", BarcodeExport::EPS},
        {"tiff", BarcodeExport::TIFF}, {"gif", BarcodeExport::GIF},       {"jpeg", BarcodeExport::JPEG},
        {"jp2", BarcodeExport::JPEG2000},
    };
    for (const char* symbolName : {"EAN-13", "Code128"}) {
        const SymbolCase& symbol = BenchCases::symbol(symbolName);
        for (const auto& [kind, type] : types) {
            const QString path = outputFolder
                + QStringLiteral("/ours-%1.%2").arg(QString::fromLatin1(symbolName), BarcodeExport::extensionForType(type));
            benchmark::RegisterBenchmark(name(kind, symbol).c_str(), exportFile, symbol, int(type), path)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}
