// stv-bench: the speed and memory benchmarks of the barcode engine, next to libzint as a peer.
// Google Benchmark's flags apply (--benchmark_filter=encode, --benchmark_repetitions=5, …); after
// the table it prints the targets and whether this run met them. Each family of benchmarks runs in
// a process of its own (BenchFamilies). Exit status: 0 after a run (missed targets included), 1 on
// a usage or setup error or when a family's process failed.

#include "BatchBenchmarks.h"
#include "BenchFamilies.h"
#include "CsvBenchmarks.h"
#include "DocumentBenchmarks.h"
#include "EngineBenchmarks.h"
#include "LabelBenchmarks.h"
#include "TargetReporter.h"
#include "UndoBenchmarks.h"
#if STV_BENCH_PEER
#include "PeerBenchmarks.h"
#endif

#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "WorkingMemory/WorkingMemory.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the child process of a family answers: it ran benchmarks (and printed the machine, when
// asked to), it had nothing to run, or it failed.
enum FamilyExit { familyRan = 0, familyFailed = 1, familyHadNothing = 2 };

std::string loadAverageText()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3)
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// The offscreen platform's notes on document windows ("This plugin does not support raise()")
// say nothing about the figures and drown them.
void quietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::cerr << qFormatLogMessage(type, context, message).toStdString() << '\n';
}

// The body of a family's process: the application, the family's benchmarks, their figures
// written to figuresPath.
int runFamily(int argc, char* argv[], const char* family, const QString& outputFolder,
              const QString& singleFileFolder, const std::string& figuresPath, bool printContext)
{
    qInstallMessageHandler(quietOffscreenNotes);
    QApplication application(argc, argv);
    registerBarcodeClasses();
    BenchFamilies::select(family);
    registerEngineBenchmarks(singleFileFolder);
    registerUndoBenchmarks();
    registerCsvBenchmarks(outputFolder);
    registerBatchBenchmarks(outputFolder);
    registerDocumentBenchmarks(outputFolder);
    registerLabelBenchmarks();
#if STV_BENCH_PEER
    registerPeerBenchmarks(singleFileFolder);
#endif
    if (!BenchFamilies::filterTakesAny())
        return familyHadNothing;
    std::cout << "\n== " << family << " (a process of its own; load average " << loadAverageText() << ")\n";
    TargetReporter reporter(printContext);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::ofstream figures(figuresPath);
    reporter.writeFigures(figures);
    figures.close();
    std::cout.flush();
    return figures ? familyRan : familyFailed;
}

} // namespace

int main(int argc, char* argv[])
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // As the application does at start-up: the memory each export file frees stays for the next.
    // The families' processes inherit it.
    WorkingMemory::keepForReuse();
    // Headless: text is measured without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir outputFolder;
    if (!outputFolder.isValid()) {
        std::cerr << "stv-bench: no temporary folder for the files: " << outputFolder.errorString().toStdString() << '\n';
        return 1;
    }
    // The built-in defaults for new barcodes, never the user's stored ones; a runtime folder of
    // its own where none is set (Qt warns in every process without one).
    qputenv("XDG_CONFIG_HOME", (outputFolder.path() + QStringLiteral("/config")).toLocal8Bit());
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString runtimeFolder = outputFolder.path() + QStringLiteral("/runtime");
        if (QDir().mkdir(runtimeFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", runtimeFolder.toLocal8Bit());
    }
    // The single-file exports (ours and the peer's) measure the encoders, not the disk: on this
    // kind of virtual machine a file truncated and closed costs 100 to 300 µs of kernel time for
    // its discard and writeback, more for a file of more blocks, and swings with the I/O of every
    // other process. They write to a memory-backed folder where there is one. The batches write
    // to the disk, as a user's batch does and as zint's command line beside them does.
    std::unique_ptr<QTemporaryDir> memoryFolder;
    if (const QFileInfo shared(QStringLiteral("/dev/shm")); shared.isDir() && shared.isWritable())
        memoryFolder = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/stv-bench-XXXXXX"));
    const QString singleFileFolder =
        memoryFolder && memoryFolder->isValid() ? memoryFolder->path() : outputFolder.path();
    std::cout << "single-file exports are written to " << singleFileFolder.toStdString()
              << (singleFileFolder == outputFolder.path() ? " (on disk)" : " (memory)") << ", batches to "
              << outputFolder.path().toStdString() << '\n';
    std::cout << "load average at the start: " << loadAverageText()
              << " (ratios are paired medians, made to hold under load; the budgets' CPU times grow with it)\n";

    // No thread is started before the families' processes are forked: this process only waits
    // for them and reads their figures.
    TargetReporter reporter;
    bool contextPrinted = false;
    int failures = 0;
    for (const char* family : BenchFamilies::all()) {
        const std::string figuresPath =
            (outputFolder.path() + QStringLiteral("/%1.figures").arg(QLatin1String(family))).toStdString();
        std::cout.flush();
        std::cerr.flush();
        const pid_t child = fork();
        if (child < 0) {
            std::perror("stv-bench: fork");
            return 1;
        }
        if (child == 0) {
            const int status = runFamily(argc, argv, family, outputFolder.path(), singleFileFolder, figuresPath,
                                         !contextPrinted);
            std::cout.flush();
            std::cerr.flush();
            std::_Exit(status);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == familyFailed) {
            std::cerr << "stv-bench: the process of the family " << family << " failed\n";
            ++failures;
            continue;
        }
        if (WEXITSTATUS(status) == familyHadNothing)
            continue;
        contextPrinted = true;
        std::ifstream figures(figuresPath);
        if (!reporter.readFigures(figures)) {
            std::cerr << "stv-bench: the figures of the family " << family << " do not read\n";
            ++failures;
        }
    }

#if STV_BENCH_PEER
    constexpr bool hasPeer = true;
#else
    constexpr bool hasPeer = false;
#endif
    reporter.printTargets(std::cout, hasPeer);
    std::cout << "load average at the end: " << loadAverageText() << '\n';
    benchmark::Shutdown();
    return failures == 0 ? 0 : 1;
}
