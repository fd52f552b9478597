#include "TargetReporter.h"

#include "BenchCases.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The peer encodes and draws as fast as we must at least be: ratios (ours over the peer's) up to 1.
constexpr double maximumRatio = 1.0;
// The peer's TIFF holds 1-bit pixels; ours the 8-bit RGBA with alpha that exports carry.
constexpr double maximumTiffRatio = 1.5;
// What the preview may spend per keystroke, and what one PDF file may take.
constexpr double recalculateEAN13TargetNanoseconds = 20'000;
constexpr double recalculateQRTargetNanoseconds = 500'000;
constexpr double pdfEAN13TargetNanoseconds = 500'000;
// What one export file of the other types may take (bitmaps at 300 dpi).
constexpr double epsEAN13TargetNanoseconds = 500'000;
constexpr double jpegEAN13TargetNanoseconds = 2'000'000;
constexpr double jp2EAN13TargetNanoseconds = 40'000'000;
// A data file of one character with 8,000,000 combining marks: well under a second.
constexpr double combiningMarksTargetNanoseconds = 500'000'000;
// "Flat": a leak of a single byte per recalculation would grow the heap by 88 KiB over the
// 90,000 recalculations after the warm-up; the peak resident size moves in whole pages.
constexpr double maximumHeapGrowthKiB = 64;
constexpr double maximumPeakRSSGrowthKiB = 1024;
// A parse keeps a chunk of bytes and its text, never the file.
constexpr double maximumCsvParsePeakGrowthKiB = 4096;
// Naming 1,000 files alike may cost a fifth more than naming them by content, never the square.
constexpr double maximumSameNameFactor = 1.2;
// 5,000 PDF pages a second (zint writes no PDF); a sheet of 1,000 labels in half a second.
constexpr double pdf1000BudgetNanoseconds = 200e6;
constexpr double labels1000BudgetNanoseconds = 500e6;
// A series of 10,000 barcodes made and inserted on one core.
constexpr double sequence10000BudgetNanoseconds = 300e6;
// A 1,000-barcode run: peak resident growth over the idle process, and the heap it leaves behind.
constexpr double maximumBatchPeakGrowthKiB = 64 * 1024;
constexpr double maximumBatchHeapLeftKiB = 256;
// Five rounds of a 10,000-barcode series, undone and forgotten.
constexpr double maximumSequenceHeapGrowthKiB = 1024;

double nanosecondsPerUnit(benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond:
        return 1;
    case benchmark::kMicrosecond:
        return 1e3;
    case benchmark::kMillisecond:
        return 1e6;
    case benchmark::kSecond:
        return 1e9;
    }
    return 1;
}

std::string formatTime(double nanoseconds)
{
    char text[32];
    if (nanoseconds < 1e3)
        std::snprintf(text, sizeof text, "%.0f ns", nanoseconds);
    else if (nanoseconds < 1e6)
        std::snprintf(text, sizeof text, "%.2f µs", nanoseconds / 1e3);
    else
        std::snprintf(text, sizeof text, "%.3f ms", nanoseconds / 1e6);
    return text;
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

void TargetReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !isMedian)
            continue;
        // A benchmark measured in several passes is registered once a pass as "<name>/pass:<n>".
        std::string name = run.run_name.function_name;
        int pass = 0;
        if (const size_t at = name.rfind("/pass:"); at != std::string::npos) {
            pass = std::atoi(name.c_str() + at + std::strlen("/pass:"));
            name.erase(at);
        }
        Figure& figure = m_figures[name];
        // With repetitions the median stands for the benchmark; without, its single run does.
        if (figure.fromMedian && !isMedian)
            continue;
        // CPU time, the kernel's share of writing files included: other work on a shared machine
        // stretches wall-clock time several times over, but hardly this.
        const double nanoseconds = run.GetAdjustedCPUTime() * nanosecondsPerUnit(run.time_unit);
        const double realNanoseconds = run.GetAdjustedRealTime() * nanosecondsPerUnit(run.time_unit);
        figure.counters = run.counters;
        figure.fromMedian = isMedian;
        if (pass == 0) {
            figure.nanoseconds = nanoseconds;
            figure.realNanoseconds = realNanoseconds;
            continue;
        }
        // Passes: each is kept, and their medians stand for the benchmark.
        figure.passNanoseconds[pass] = nanoseconds;
        figure.passRealNanoseconds[pass] = realNanoseconds;
        figure.nanoseconds = median(figure.passNanoseconds);
        figure.realNanoseconds = median(figure.passRealNanoseconds);
    }
}

double TargetReporter::median(const std::map<int, double>& values)
{
    std::vector<double> sorted;
    for (const auto& [key, value] : values)
        sorted.push_back(value);
    if (sorted.empty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const TargetReporter::Figure* TargetReporter::figure(const std::string& name) const
{
    const auto found = m_figures.find(name);
    return found == m_figures.end() ? nullptr : &found->second;
}

int TargetReporter::printTargets(std::ostream& out, bool hasPeer) const
{
    int missed = 0;
    char line[256];
    out << "\nTargets (reported, not enforced)\n";

    auto ratioLine = [&](const std::string& name, double maximum) {
        const Figure* ours = figure(name);
        const Figure* peer = figure(name + "/peer");
        if (!ours || !peer || peer->nanoseconds <= 0)
            return;
        const double ratio = ours->nanoseconds / peer->nanoseconds;
        const bool met = ratio <= maximum;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line, "ratio %s: %.2f   (ours %s, peer %s; target <= %.1f: %s)\n", name.c_str(), ratio,
                      formatTime(ours->nanoseconds).c_str(), formatTime(peer->nanoseconds).c_str(), maximum,
                      verdict(met));
        out << line;
    };
    if (hasPeer) {
        for (const SymbolCase& symbol : BenchCases::symbols())
            ratioLine(std::string("encode/") + symbol.name, maximumRatio);
        for (const char* name : {"png/EAN-13", "png/Code128", "gif/EAN-13", "gif/Code128"})
            ratioLine(name, maximumRatio);
        for (const char* name : {"tiff/EAN-13", "tiff/Code128"})
            ratioLine(name, maximumTiffRatio);
    } else {
        out << "no ratios: built without libzint (scripts/setup installs libzint-dev)\n";
    }

    const std::pair<const char*, double> timeTargets[] = {
        {"recalculate/EAN-13", recalculateEAN13TargetNanoseconds},
        {"recalculate/QR", recalculateQRTargetNanoseconds},
        {"pdf/EAN-13", pdfEAN13TargetNanoseconds},
        {"eps/EAN-13", epsEAN13TargetNanoseconds},
        {"jpeg/EAN-13", jpegEAN13TargetNanoseconds},
        {"jp2/EAN-13", jp2EAN13TargetNanoseconds},
        {"csv/combining-marks", combiningMarksTargetNanoseconds},
    };
    for (const auto& [name, target] : timeTargets) {
        const Figure* measured = figure(name);
        if (!measured)
            continue;
        const bool met = measured->nanoseconds < target;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line, "%s: %s   (target < %s: %s)\n", name, formatTime(measured->nanoseconds).c_str(),
                      formatTime(target).c_str(), verdict(met));
        out << line;
    }

    if (const Figure* memory = figure("memory/EAN-13 recalculations")) {
        auto counter = [&](const char* key) {
            const auto found = memory->counters.find(key);
            return found == memory->counters.end() ? 0.0 : double(found->second.value);
        };
        const double heapGrowth = counter("heapAfter100kKiB") - counter("heapAfter10kKiB");
        const double peakGrowth = counter("peakRSSAfter100kKiB") - counter("peakRSSAfter10kKiB");
        const bool met = heapGrowth <= maximumHeapGrowthKiB && peakGrowth <= maximumPeakRSSGrowthKiB;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line,
                      "memory over 100,000 recalculations: heap in use %+.0f KiB, peak RSS %+.0f KiB after the first "
                      "10,000   (target flat, <= %.0f KiB and <= %.0f KiB: %s)\n",
                      heapGrowth, peakGrowth, maximumHeapGrowthKiB, maximumPeakRSSGrowthKiB, verdict(met));
        out << line;
    }
    ratioLine("csv/read", maximumRatio);
    if (const Figure* parse = figure("memory/csv parse")) {
        const auto found = parse->counters.find("peakRSSGrowthKiB");
        const double growth = found == parse->counters.end() ? 0.0 : double(found->second.value);
        const bool met = growth < maximumCsvParsePeakGrowthKiB;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line, "memory of a CSV parse keeping nothing: peak RSS %+.0f KiB   (target < %.0f KiB: %s)\n",
                      growth, maximumCsvParsePeakGrowthKiB, verdict(met));
        out << line;
    }
    missed += printBatchTargets(out);
    missed += printDocumentTargets(out);
    missed += printLabelTargets(out);
    std::snprintf(line, sizeof line, "targets missed: %d\n", missed);
    out << line;
    return missed;
}

int TargetReporter::printBatchTargets(std::ostream& out) const
{
    int missed = 0;
    char line[320];
    auto counter = [](const Figure& figure, const char* key) {
        const auto found = figure.counters.find(key);
        return found == figure.counters.end() ? 0.0 : double(found->second.value);
    };
    auto ratioLine = [&](const std::string& name, double value, const std::string& detail) {
        const bool met = value <= 1.0;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line, "ratio %s: %.2f   (%s; %s)\n", name.c_str(), value, detail.c_str(),
                      verdict(met));
        out << line;
    };
    // Ours over a wall-clock reference, with the CPU time beside it.
    auto timeDetail = [&](const Figure& ours, const std::string& reference) {
        char detail[200];
        std::snprintf(detail, sizeof detail, "ours %s wall, %s CPU on %.0f threads, %s",
                      formatTime(ours.realNanoseconds).c_str(), formatTime(ours.nanoseconds).c_str(),
                      counter(ours, "threads"), reference.c_str());
        return std::string(detail);
    };

    const Figure* png = figure("batch/png-1000");
    if (const Figure* peer = figure("batch/png-1000/peer"); png && peer && peer->realNanoseconds > 0) {
        ratioLine("batch/png-1000", png->realNanoseconds / peer->realNanoseconds,
                  timeDetail(*png,
                             "zint " + formatTime(peer->realNanoseconds) + " wall, "
                                 + formatTime(counter(*peer, "childCPU_ms") * 1e6) + " CPU"));
    }
    if (const Figure* same = figure("batch/png-1000-same-name"); same && png && png->realNanoseconds > 0) {
        const double reference = maximumSameNameFactor * png->realNanoseconds;
        ratioLine("batch/png-1000-same-name", same->realNanoseconds / reference,
                  timeDetail(*same, "1.2 x batch/png-1000 = " + formatTime(reference)));
    }
    for (const auto& [name, budget] : {std::pair{"batch/pdf-1000", pdf1000BudgetNanoseconds},
                                       std::pair{"batch/labels-1000", labels1000BudgetNanoseconds}}) {
        if (const Figure* ours = figure(name))
            ratioLine(name, ours->realNanoseconds / budget, timeDetail(*ours, "budget " + formatTime(budget)));
    }
    if (const Figure* sequence = figure("sequence/10000")) {
        ratioLine("sequence/10000", sequence->nanoseconds / sequence10000BudgetNanoseconds,
                  "ours " + formatTime(sequence->nanoseconds) + " CPU on one thread, budget "
                      + formatTime(sequence10000BudgetNanoseconds));
        char detail[160];
        const double growth = counter(*sequence, "heapGrowthKiB");
        std::snprintf(detail, sizeof detail,
                      "heap %+.0f KiB after five rounds of make, insert, undo, clear; limit %.0f KiB", growth,
                      maximumSequenceHeapGrowthKiB);
        ratioLine("memory/sequence/10000/heap", std::max(growth, 0.0) / maximumSequenceHeapGrowthKiB, detail);
    }
    for (const char* name : {"batch/png-1000", "batch/png-1000-same-name", "batch/pdf-1000", "batch/labels-1000"}) {
        const Figure* ours = figure(name);
        if (!ours)
            continue;
        char detail[160];
        const double peak = counter(*ours, "peakGrowthKiB");
        std::snprintf(detail, sizeof detail, "peak resident %+.0f KiB over the idle process; limit %.0f KiB", peak,
                      maximumBatchPeakGrowthKiB);
        ratioLine(std::string("memory/") + name + "/peak", std::max(peak, 0.0) / maximumBatchPeakGrowthKiB, detail);
        const double heap = counter(*ours, "heapLeftKiB");
        std::snprintf(detail, sizeof detail, "heap %+.0f KiB after the run; limit +-%.0f KiB", heap,
                      maximumBatchHeapLeftKiB);
        ratioLine(std::string("memory/") + name + "/heap", std::abs(heap) / maximumBatchHeapLeftKiB, detail);
    }
    if (const Figure* any = png ? png : figure("batch/pdf-1000")) {
        std::snprintf(line, sizeof line, "batch figures taken on %.0f cores at a load average of %.2f\n",
                      counter(*any, "cores"), counter(*any, "load1"));
        out << line;
    }
    return missed;
}
