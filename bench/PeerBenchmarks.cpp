/*
 * Sets our encoder and exporter against libzint on the same symbols. Each benchmark first builds a
 * round for our side and then one for libzint, and hands both to PairedRounds::measure, which does
 * the repeating and timing; an empty round means that side could not be set up, and nothing is
 * measured. Registration fixes the names and output paths, while libzint's symbols are created
 * only when a benchmark runs.
 */
#include "PeerBenchmarks.h"

#include "BenchCases.h"
#include "BenchFamilies.h"
#include "EngineBenchmarks.h"

#include "Barcodes/Canvas/BarcodeExport.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// At 300 dpi our default module of 0.33 mm is 3.9 pixels; libzint draws 2 pixels per module at
// scale 1 and whole pixels only, so scale 2 (4 pixels) is the nearest symbol it makes.
constexpr float peerPngScale = 2.0f;
// Our default bar height of 26.26 mm at 300 dpi is 310 pixels: 77.5 modules of 4 pixels.
constexpr float peerBarHeightModules = 77.5f;

// Lets the smart pointers release a symbol through libzint, which allocated it.
struct SymbolDeleter
{
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using PeerSymbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

PeerSymbol makeSymbol(const SymbolCase& symbol)
{
    PeerSymbol peer(ZBarcode_Create());
    peer->symbology = symbol.peerSymbology;
    peer->option_3 = symbol.peerOption3;
    return peer;
}

// Clears what the last encoding left (libzint would stack a linear symbol under the previous one)
// and encodes; false with the peer's message on an error.
bool encodeOnce(benchmark::State& state, zint_symbol* peer, const char* content)
{
    ZBarcode_Clear(peer);
    const int status = ZBarcode_Encode(peer, reinterpret_cast<const unsigned char*>(content), int(std::strlen(content)));
    // Statuses below ZINT_ERROR are warnings, with which libzint still makes the symbol, so they
    // count as success.
    if (status >= ZINT_ERROR) {
        state.SkipWithError(peer->errtxt);
        return false;
    }
    return true;
}

// `count` encodings of the symbol.
PairedRounds::Round peerEncodeRound(benchmark::State& state, const SymbolCase& symbol)
{
    // A std::function must be copyable, so the unique pointer becomes a shared one, which keeps
    // its deleter. Copies of the round share this one symbol and must not run at the same time.
    std::shared_ptr<zint_symbol> peer(makeSymbol(symbol));
    // A trial encoding finds content that libzint rejects before any round is timed.
    if (!encodeOnce(state, peer.get(), symbol.content))
        return {};
    // The round holds a reference to state and a bare pointer to the content, so both must outlive
    // it.
    return [&state, peer, content = symbol.content](std::int64_t count) {
        for (std::int64_t index = 0; index < count; ++index) {
            if (!encodeOnce(state, peer.get(), content))
                return false;
            // Using the width keeps the compiler from treating the encoding's result as unused.
            benchmark::DoNotOptimize(peer->width);
        }
        return true;
    };
}

// `count` files of the type libzint takes from the path's extension (PNG, TIFF, GIF), in CMYK
// where asked (TIFF).
PairedRounds::Round peerImageRound(benchmark::State& state, const SymbolCase& symbol, const std::string& path,
                                   bool cmyk)
{
    std::shared_ptr<zint_symbol> peer(makeSymbol(symbol));
    peer->scale = peerPngScale;
    peer->height = peerBarHeightModules;
    if (cmyk)
        peer->output_options |= CMYK_COLOUR;
    // The array must also hold the terminating zero, so a path exactly as long as the array is
    // refused before strcpy.
    if (path.size() >= sizeof peer->outfile) {
        state.SkipWithError("the output path is too long for libzint");
        return {};
    }
    std::strcpy(peer->outfile, path.c_str());
    return [&state, peer, content = symbol.content](std::int64_t count) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(content);
        const int length = int(std::strlen(content));
        for (std::int64_t index = 0; index < count; ++index) {
            // The symbol is reused for every file; clearing it drops the previous drawing but
            // keeps the scale, height and path set above.
            ZBarcode_Clear(peer.get());
            if (ZBarcode_Encode_and_Print(peer.get(), bytes, length, 0) >= ZINT_ERROR) {
                state.SkipWithError(peer->errtxt);
                return false;
            }
        }
        return true;
    };
}

void pairedEncode(benchmark::State& state, const SymbolCase& symbol)
{
    const PairedRounds::Round ours = ourEncodeRound(state, symbol);
    // Our side is built first; when it comes back empty, libzint's is not built, so the error
    // already reported stands.
    const PairedRounds::Round peer = ours ? peerEncodeRound(state, symbol) : PairedRounds::Round();
    state.SetLabel("libzint");
    for (auto _ : state) {
        if (ours && peer)
            PairedRounds::measure(state, ours, peer);
    }
}

// Works like pairedEncode, but each piece of work writes a file. Each side writes to its own path
// again and again, so a round replaces one file rather than filling the folder.
void pairedExport(benchmark::State& state, const SymbolCase& symbol, const ExportKind& kind, const QString& oursPath,
                  const std::string& peerPath)
{
    const PairedRounds::Round ours = ourExportRound(state, symbol, kind.type, kind.cmyk, oursPath);
    const PairedRounds::Round peer = ours ? peerImageRound(state, symbol, peerPath, kind.cmyk) : PairedRounds::Round();
    state.SetLabel("libzint");
    for (auto _ : state) {
        if (ours && peer)
            PairedRounds::measure(state, ours, peer);
    }
}

std::string pairedName(const char* kind, const SymbolCase& symbol)
{
    return std::string(kind) + '/' + symbol.name + "/paired";
}

} // namespace

void registerPeerBenchmarks(const QString& outputFolder)
{
    for (const SymbolCase& symbol : BenchCases::symbols()) {
        const std::string name = pairedName("encode", symbol);
        if (BenchFamilies::registers(name))
            benchmark::RegisterBenchmark(name.c_str(), pairedEncode, symbol)->Iterations(1);
    }
    for (const ExportKind& kind : BenchCases::exportKinds()) {
        // An empty extension marks a kind that has no libzint counterpart here, so it gets no
        // paired benchmark.
        if (*kind.peerExtension == '\0')
            continue;
        for (const char* symbolName : BenchCases::exportSymbols()) {
            const SymbolCase& symbol = BenchCases::symbol(symbolName);
            const std::string name = pairedName(kind.name, symbol);
            if (!BenchFamilies::registers(name))
                continue;
            // Kind and symbol together make the file name unique to a benchmark, and the prefixes
            // added below keep the two sides from overwriting each other's file.
            const QString symbolFile = QString::fromLatin1(kind.name) + u'-' + QString::fromLatin1(symbolName);
            const QString oursPath = outputFolder
                + QStringLiteral("/paired-ours-%1.%2").arg(symbolFile, BarcodeExport::extensionForType(kind.type));
            const QString peerPath = outputFolder
                + QStringLiteral("/paired-peer-%1.%2").arg(symbolFile, QString::fromLatin1(kind.peerExtension));
            // The arguments are stored by value with the benchmark, so the local paths may go out
            // of scope before it runs.
            benchmark::RegisterBenchmark(name.c_str(), pairedExport, symbol, kind, oursPath, peerPath.toStdString())
                ->Iterations(1);
        }
    }
}
