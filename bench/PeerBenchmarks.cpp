#include "PeerBenchmarks.h"

#include "BenchCases.h"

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
    if (status >= ZINT_ERROR) {
        state.SkipWithError(peer->errtxt);
        return false;
    }
    return true;
}

void encodeWithPeer(benchmark::State& state, const SymbolCase& symbol)
{
    const PeerSymbol peer = makeSymbol(symbol);
    if (!encodeOnce(state, peer.get(), symbol.content))
        return;
    for (auto _ : state) {
        if (!encodeOnce(state, peer.get(), symbol.content))
            return;
        benchmark::DoNotOptimize(peer->width);
    }
}

// A file of the type libzint takes from the path's extension (PNG, TIFF, GIF).
void imageFile(benchmark::State& state, const SymbolCase& symbol, const std::string& path)
{
    const PeerSymbol peer = makeSymbol(symbol);
    peer->scale = peerPngScale;
    peer->height = peerBarHeightModules;
    if (path.size() >= sizeof peer->outfile) {
        state.SkipWithError("the output path is too long for libzint");
        return;
    }
    std::strcpy(peer->outfile, path.c_str());
    const auto* content = reinterpret_cast<const unsigned char*>(symbol.content);
    const int length = int(std::strlen(symbol.content));
    for (auto _ : state) {
        ZBarcode_Clear(peer.get());
        if (ZBarcode_Encode_and_Print(peer.get(), content, length, 0) >= ZINT_ERROR) {
            state.SkipWithError(peer->errtxt);
            return;
        }
    }
}

std::string peerBenchmarkName(const char* kind, const SymbolCase& symbol)
{
    return std::string(kind) + '/' + symbol.name + "/peer";
}

} // namespace

void registerPeerBenchmarks(const QString& outputFolder)
{
    for (const SymbolCase& symbol : BenchCases::symbols())
        benchmark::RegisterBenchmark(peerBenchmarkName("encode", symbol).c_str(), encodeWithPeer, symbol);
    for (const char* symbolName : {"EAN-13", "Code128"}) {
        const SymbolCase& symbol = BenchCases::symbol(symbolName);
        // libzint knows TIFF files by the extension "tif".
        for (const auto& [kind, extension] : {std::pair{"png", "png"}, std::pair{"tiff", "tif"}, std::pair{"gif", "gif"}}) {
            const QString path = outputFolder
                + QStringLiteral("/peer-%1.%2").arg(QString::fromLatin1(symbolName), QString::fromLatin1(extension));
            benchmark::RegisterBenchmark(peerBenchmarkName(kind, symbol).c_str(), imageFile, symbol, path.toStdString())
                ->Unit(benchmark::kMicrosecond);
        }
    }
}
