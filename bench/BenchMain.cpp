// stv-bench: the speed and memory benchmarks of the barcode engine, next to libzint as a peer.
// Google Benchmark's flags apply (--benchmark_filter=encode, --benchmark_repetitions=5, …); after
// the table it prints the targets and whether this run met them. Exit status: 0 after a run
// (missed targets included), 1 on a usage or setup error.

#include "BatchBenchmarks.h"
#include "CsvBenchmarks.h"
#include "DocumentBenchmarks.h"
#include "EngineBenchmarks.h"
#include "LabelBenchmarks.h"
#include "TargetReporter.h"
#if STV_BENCH_PEER
#include "PeerBenchmarks.h"
#endif

#include "Barcodes/Registry/BarcodeClassRegistry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char* argv[])
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Headless: text is measured without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir outputFolder;
    if (!outputFolder.isValid()) {
        std::cerr << "stv-bench: no temporary folder for the files: " << outputFolder.errorString().toStdString() << '\n';
        return 1;
    }
    // The built-in defaults for new barcodes, never the user's stored ones.
    qputenv("XDG_CONFIG_HOME", (outputFolder.path() + QStringLiteral("/config")).toLocal8Bit());
    QApplication application(argc, argv);
    registerBarcodeClasses();
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::cout << "cores: " << QThread::idealThreadCount() << ", load average: " << load[0] << ' ' << load[1] << ' '
                  << load[2] << " (ratios from a loaded machine mean little)\n";
    registerEngineBenchmarks(outputFolder.path());
    registerCsvBenchmarks(outputFolder.path());
    registerBatchBenchmarks(outputFolder.path());
    registerDocumentBenchmarks(outputFolder.path());
    registerLabelBenchmarks();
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
