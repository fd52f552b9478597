#pragma once

#include "PairedRounds.h"

#include <QString>

struct SymbolCase;

// Registers the benchmarks of our engine: encoding, recalculation after a content change, export
// files of every type, and the memory check. Files go to outputFolder, which must outlive the run.
void registerEngineBenchmarks(const QString& outputFolder);

// Our side of the ratios against the peer library: `count` encodings of the symbol as encode/…
// measures them, or `count` export files of the type at 300 dpi, in RGB or CMYK, written to path.
// Empty, with the benchmark skipped, when the barcode makes no symbol of its content.
PairedRounds::Round ourEncodeRound(benchmark::State& state, const SymbolCase& symbol);
PairedRounds::Round ourExportRound(benchmark::State& state, const SymbolCase& symbol, int type, bool cmyk,
                                   const QString& path);
