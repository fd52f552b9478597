// stv-bench: the speed and memory benchmarks of the barcode engine, next to libzint as a peer.
// Google Benchmark's flags apply (--benchmark_filter=encode, --benchmark_repetitions=5, …); after
// the table it prints the targets and whether this run met them. Exit status: 0 after a run
// (missed targets included), 1 on a usage or setup error.

#include "CsvBenchmarks.h"
#include "EngineBenchmarks.h"
#include "TargetReporter.h"
#if STV_BENCH_PEER
#include "PeerBenchmarks.h"
#endif

#include "Barcodes/Registry/BarcodeClassRegistry.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <iostream>

int main(int argc, char* argv[])
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Headless: text is measured without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    registerBarcodeClasses();

    const QTemporaryDir outputFolder;
    if (!outputFolder.isValid()) {
        std::cerr << "stv-bench: no temporary folder for the files: " << outputFolder.errorString().toStdString() << '\n';
        return 1;
    }
    registerEngineBenchmarks(outputFolder.path());
    registerCsvBenchmarks(outputFolder.path());
#if STV_BENCH_PEER
    registerPeerBenchmarks(outputFolder.path());
    constexpr bool hasPeer = true;
#else
    constexpr bool hasPeer = false;
#endif

    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTargets(std::cout, hasPeer);
    benchmark::Shutdown();
    return 0;
}
