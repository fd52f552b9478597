#include "TargetReporter.h"

#include "BenchCases.h"

#include <cstdio>
#include <string>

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
// "Flat": a leak of a single byte per recalculation would grow the heap by 88 KiB over the
// 90,000 recalculations after the warm-up; the peak resident size moves in whole pages.
constexpr double maximumHeapGrowthKiB = 64;
constexpr double maximumPeakRSSGrowthKiB = 1024;
// A parse keeps a chunk of bytes and its text, never the file.
constexpr double maximumCsvParsePeakGrowthKiB = 4096;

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
        Figure& figure = m_figures[run.run_name.function_name];
        // With repetitions the median stands for the benchmark; without, its single run does.
        if (figure.fromMedian && !isMedian)
            continue;
        // CPU time, the kernel's share of writing files included: other work on a shared machine
        // stretches wall-clock time several times over, but hardly this.
        figure.nanoseconds = run.GetAdjustedCPUTime() * nanosecondsPerUnit(run.time_unit);
        figure.fromMedian = isMedian;
        figure.counters = run.counters;
    }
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
    std::snprintf(line, sizeof line, "targets missed: %d\n", missed);
    out << line;
    return missed;
}
