#include "TargetReporter.h"

#include "BenchCases.h"
#include "PairedRounds.h"
#include "UndoBenchmarks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// What follows a benchmark's name in the name of one of its passes.
constexpr const char* passMarker = "/pass:";

// Ours over libzint, each a paired median on the same symbol and resolution: encoding well ahead
// of it; PNG and GIF files ahead of it although ours carry 8-bit pixels with alpha (RGB) where the
// peer writes one bit or a two-colour palette; TIFF files at its speed or better.
constexpr double maximumEncodeRatio = 0.6;
constexpr double maximumPngRatio = 0.8;
constexpr double maximumGifRatio = 0.9;
constexpr double maximumTiffRatio = 1.0;
// The CSV reader next to libcsv: as fast at least.
constexpr double maximumCsvRatio = 1.0;
// What the preview may spend per keystroke, and what one PDF file may take.
constexpr double recalculateEAN13TargetNanoseconds = 20'000;
constexpr double recalculateQRTargetNanoseconds = 500'000;
constexpr double pdfEAN13TargetNanoseconds = 500'000;
// What one export file of the other types may take (bitmaps at 300 dpi).
constexpr double epsEAN13TargetNanoseconds = 500'000;
constexpr double jpegEAN13TargetNanoseconds = 2'000'000;
constexpr double jp2EAN13TargetNanoseconds = 40'000'000;
// A Code 128 of 3,000 digits at 600 dpi as PNG (129,059 × 759 pixels), on all threads.
constexpr double largePngTargetNanoseconds = 2'000'000'000;
// A data file of one character with 8,000,000 combining marks: well under a second.
constexpr double combiningMarksTargetNanoseconds = 500'000'000;
// "Flat": a leak of a single byte per recalculation would grow the heap by 88 KiB over the
// 90,000 recalculations after the warm-up; the peak resident size moves in whole pages.
constexpr double maximumHeapGrowthKiB = 64;
constexpr double maximumPeakRSSGrowthKiB = 1024;
// Moves out of documents that close afterwards: the target's history keeps a barcode and a step a
// cycle, a small share of one closed source's tree (5,000 barcodes), and no tree itself.
constexpr double maximumMoveCycleShareOfTree = 0.01;
// A group of barcodes moved 300 times keeps under a sixth of its tree in steps; a selection of them
// moved 50 times keeps as little a move.
constexpr double maximumCarriedGroupMoveShareOfTree = 0.0005;
// 2,000 cycles of a drag out of a document and its return keep less than a MiB, and the last cycle
// costs at most 1.5 times the first.
constexpr double maximumCyclesKeptKiB = 1024;
constexpr double maximumCycleSlowdown = 1.5;
// Twice the barcodes a discard sends back may cost twice the time, and a little more.
constexpr double maximumDiscardGrowth = 2.4;
// What a discard leaves behind once the barcodes it sent back lie where they came from: a record a
// run sent back, not a record a barcode.
constexpr double maximumDiscardLeftBytesPerBarcode = 8;
// A parse keeps a chunk of bytes and its text, never the file.
constexpr double maximumCsvParsePeakGrowthKiB = 4096;
// A further file that stv-render exports of a type finds the memory the one before it freed:
// a few pages at most where one that faulted its bitmap and buffers in anew took some 90.
constexpr double maximumFurtherFilePageFaults = 10;
// A large JPEG 2000 export: the bitmap and the encoder's buffers, a pixel.
constexpr double maximumJpeg2000BytesPerPixel = 8;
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

double counterValue(const benchmark::UserCounters& counters, const char* key)
{
    const auto found = counters.find(key);
    return found == counters.end() ? 0.0 : double(found->second.value);
}

// Colours only where they are shown; counters as name=value beside the times, so that a change
// of counters between benchmarks prints no new table header.
benchmark::ConsoleReporter::OutputOptions consoleOptions()
{
    return isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None;
}

// The fields of one line of writeFigures(), separated by tabs.
std::vector<std::string> tabFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t'))
        fields.push_back(field);
    return fields;
}

} // namespace

TargetReporter::TargetReporter(bool printContext)
    : benchmark::ConsoleReporter(consoleOptions())
    , m_printContext(printContext)
{
}

bool TargetReporter::ReportContext(const Context& context)
{
    if (m_printContext)
        return ConsoleReporter::ReportContext(context);
    // What the base does besides printing the machine: the width of the names, a header to come.
    name_field_width_ = context.name_field_width;
    printed_header_ = false;
    prev_counters_.clear();
    return true;
}

void TargetReporter::PrintRunData(const Run& run)
{
    if (run.error_occurred || !PairedRounds::isPaired(run)) {
        ConsoleReporter::PrintRunData(run);
        return;
    }
    // With repetitions, the mean and median of the repetitions' figures; a spread of ratios
    // (standard deviation, coefficient of variation) is no pair of times.
    std::string name = run.run_name.function_name;
    if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name != "mean" && run.aggregate_name != "median")
            return;
        name += '_' + run.aggregate_name;
    }
    const std::string other = run.report_label.empty() ? std::string("other") : run.report_label;
    char line[512];
    std::snprintf(line, sizeof line, "%-*s ours %s, %s %s: ratio %.2f (quartiles %.2f-%.2f, %.0f pairs)\n",
                  int(name_field_width_), name.c_str(),
                  formatTime(counterValue(run.counters, "oursNs")).c_str(), other.c_str(),
                  formatTime(counterValue(run.counters, "otherNs")).c_str(), counterValue(run.counters, "ratio"),
                  counterValue(run.counters, "ratioLow"), counterValue(run.counters, "ratioHigh"),
                  counterValue(run.counters, "pairs"));
    GetOutputStream() << line;
}

void TargetReporter::writeFigures(std::ostream& out) const
{
    out << std::setprecision(std::numeric_limits<double>::max_digits10);
    for (const auto& [name, figure] : m_figures) {
        out << "figure\t" << name << '\t' << figure.label << '\t' << figure.nanoseconds << '\t'
            << figure.realNanoseconds << '\t' << int(figure.fromMedian) << '\n';
        for (const auto& [pass, nanoseconds] : figure.passNanoseconds) {
            const auto real = figure.passRealNanoseconds.find(pass);
            out << "pass\t" << name << '\t' << pass << '\t' << nanoseconds << '\t'
                << (real == figure.passRealNanoseconds.end() ? 0.0 : real->second) << '\n';
        }
        for (const auto& [key, counter] : figure.counters)
            out << "counter\t" << name << '\t' << key << '\t' << double(counter.value) << '\n';
    }
}

bool TargetReporter::readFigures(std::istream& in)
{
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = tabFields(line);
        if (fields.size() == 6 && fields[0] == "figure") {
            Figure& figure = m_figures[fields[1]];
            figure.label = fields[2];
            figure.nanoseconds = std::strtod(fields[3].c_str(), nullptr);
            figure.realNanoseconds = std::strtod(fields[4].c_str(), nullptr);
            figure.fromMedian = fields[5] == "1";
        } else if (fields.size() == 5 && fields[0] == "pass") {
            Figure& figure = m_figures[fields[1]];
            const int pass = std::atoi(fields[2].c_str());
            figure.passNanoseconds[pass] = std::strtod(fields[3].c_str(), nullptr);
            figure.passRealNanoseconds[pass] = std::strtod(fields[4].c_str(), nullptr);
        } else if (fields.size() == 4 && fields[0] == "counter") {
            m_figures[fields[1]].counters[fields[2]] = benchmark::Counter(std::strtod(fields[3].c_str(), nullptr));
        } else {
            return false;
        }
    }
    return true;
}

void TargetReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !isMedian)
            continue;
        // A benchmark measured in several passes is registered once a pass (passName).
        std::string name = run.run_name.function_name;
        int pass = 0;
        if (const size_t at = name.rfind(passMarker); at != std::string::npos) {
            pass = std::atoi(name.c_str() + at + std::strlen(passMarker));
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
        // The counters of a benchmark in passes are its first pass's: what a batch adds to the
        // memory of the idle process shows in the first run only.
        if (pass <= 1)
            figure.counters = run.counters;
        figure.label = run.report_label;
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

std::string TargetReporter::passName(const std::string& name, int pass)
{
    return name + passMarker + std::to_string(pass);
}

std::string TargetReporter::passesText(const Figure& figure)
{
    if (figure.passNanoseconds.empty())
        return {};
    return "median of " + std::to_string(figure.passNanoseconds.size()) + " passes; ";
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
    char line[512];
    out << "\nTargets (reported, not enforced)\n";

    // A paired median (PairedRounds) against its target.
    auto ratioLine = [&](const std::string& name, double maximum) {
        const Figure* paired = figure(name + "/paired");
        if (!paired || counterValue(paired->counters, "pairs") <= 0)
            return;
        const benchmark::UserCounters& counters = paired->counters;
        const double ratio = counterValue(counters, "ratio");
        const bool met = ratio <= maximum;
        missed += met ? 0 : 1;
        std::snprintf(
            line, sizeof line,
            "ratio %s: %.2f   (median of %.0f pairs, quartiles %.2f-%.2f; ours %s, %s %s; target <= %.1f: %s)\n",
            name.c_str(), ratio, counterValue(counters, "pairs"), counterValue(counters, "ratioLow"),
            counterValue(counters, "ratioHigh"), formatTime(counterValue(counters, "oursNs")).c_str(),
            paired->label.c_str(), formatTime(counterValue(counters, "otherNs")).c_str(), maximum, verdict(met));
        out << line;
    };
    if (hasPeer) {
        for (const SymbolCase& symbol : BenchCases::symbols())
            ratioLine(std::string("encode/") + symbol.name, maximumEncodeRatio);
        for (const char* name : {"png/EAN-13", "png/Code128"})
            ratioLine(name, maximumPngRatio);
        for (const char* name : {"gif/EAN-13", "gif/Code128"})
            ratioLine(name, maximumGifRatio);
        for (const char* name : {"tiff/EAN-13", "tiff/Code128", "tiff-cmyk/EAN-13", "tiff-cmyk/Code128"})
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
        {"png-large/Code128", largePngTargetNanoseconds},
        {"csv/combining-marks", combiningMarksTargetNanoseconds},
    };
    for (const auto& [name, target] : timeTargets) {
        const Figure* measured = figure(name);
        if (!measured)
            continue;
        const bool met = measured->nanoseconds < target;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line, "%s: %s   (%starget < %s: %s)\n", name, formatTime(measured->nanoseconds).c_str(),
                      passesText(*measured).c_str(), formatTime(target).c_str(), verdict(met));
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
    if (const Figure* jpeg2000 = figure("memory/jp2 large export")) {
        const auto counter = [&](const char* key) {
            const auto found = jpeg2000->counters.find(key);
            return found == jpeg2000->counters.end() ? 0.0 : double(found->second.value);
        };
        const double bytesPerPixel = counter("peakBytesPerPixel");
        const bool met = bytesPerPixel < maximumJpeg2000BytesPerPixel;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line,
                      "memory of a JPEG 2000 export of %.0f Mpx: peak RSS %.2f bytes a pixel   (target < %.0f: %s)\n",
                      counter("megapixels"), bytesPerPixel, maximumJpeg2000BytesPerPixel, verdict(met));
        out << line;
    }
    for (const ExportKind& kind : BenchCases::exportKinds()) {
        const std::string name = std::string("memory/stv-render further files/") + kind.name;
        const Figure* render = figure(name);
        if (!render)
            continue;
        const double pageFaults = counterValue(render->counters, "pageFaultsPerFurtherFile");
        const bool met = pageFaults <= maximumFurtherFilePageFaults;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line, "%s: %.1f fresh pages a further file   (target <= %.0f: %s)\n", name.c_str(),
                      pageFaults, maximumFurtherFilePageFaults, verdict(met));
        out << line;
    }
    const std::pair<const char*, const char*> carriedShapes[] = {
        {"memory/moves out of closed trees", "moves out of documents that close"},
        {"memory/moves out of closed trees/sequence moved on", "sequences moved on into documents that close"},
        {"memory/moves out of closed trees/group moved on", "groups moved on through documents that close"},
        {"memory/moves out of closed trees/selection moved on",
         "selections of barcodes moved on through documents that close"},
    };
    for (const auto& [name, description] : carriedShapes) {
        const Figure* moves = figure(name);
        if (!moves)
            continue;
        const double living = counterValue(moves->counters, "livingSourceTrees");
        const double perCycle = counterValue(moves->counters, "heapGrowthPerCycleKiB");
        const double tree = counterValue(moves->counters, "sourceTreeKiB");
        const bool met = living == 0 && perCycle <= maximumMoveCycleShareOfTree * tree;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line,
                      "memory of %s: %.0f closed trees alive, heap %+.1f KiB a cycle "
                      "against %.0f KiB a tree   (target none alive, <= %.0f%% of a tree: %s)\n",
                      description, living, perCycle, tree, maximumMoveCycleShareOfTree * 100, verdict(met));
        out << line;
    }
    const std::pair<const char*, const char*> carriedGroups[] = {
        {"memory/moves of a carried group", "a group of barcodes"},
        {"memory/moves of a carried group/add-ons", "a group of EAN-13 barcodes with add-ons"},
        {"memory/moves of a selection/add-ons", "a selection of EAN-13 barcodes with add-ons"},
    };
    for (const auto& [name, description] : carriedGroups) {
        const Figure* moves = figure(name);
        if (!moves)
            continue;
        const double perMove = counterValue(moves->counters, "heapGrowthPerMoveKiB");
        const double tree = counterValue(moves->counters, "treeKiB");
        const bool met = perMove <= maximumCarriedGroupMoveShareOfTree * tree;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line,
                      "memory of %s moved again and again: heap %+.2f KiB a move against %.0f KiB "
                      "a tree   (target <= %.2f%% of a tree: %s)\n",
                      description, perMove, tree, maximumCarriedGroupMoveShareOfTree * 100, verdict(met));
        out << line;
    }
    const std::pair<const char*, const char*> undoneSelections[] = {
        {"memory/moves of a selection/add-ons/interleaved", "every other barcode"},
        {"memory/moves of a selection/add-ons/descending", "a run of descending barcodes"},
    };
    for (const auto& [name, description] : undoneSelections) {
        const Figure* moves = figure(name);
        if (!moves)
            continue;
        const double tree = counterValue(moves->counters, "treeKiB");
        const double perMove = counterValue(moves->counters, "heapGrowthPerMoveKiB");
        const double perStep = counterValue(moves->counters, "heapGrowthPerUndoOrRedoKiB");
        const double limit = maximumCarriedGroupMoveShareOfTree * tree;
        const bool met = perMove <= limit && perStep <= limit;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line,
                      "memory of a selection of %s moved and undone: heap %+.2f KiB a move with its Undo, %+.2f KiB an "
                      "Undo or Redo against %.0f KiB a tree   (target each <= %.2f%% of a tree: %s)\n",
                      description, perMove, perStep, tree, maximumCarriedGroupMoveShareOfTree * 100, verdict(met));
        out << line;
    }
    const std::pair<const char*, const char*> cycles[] = {
        {"memory/cycles/drag and undo", "drags undone"},
        {"memory/cycles/document closed with don't save", "documents dragging and closed with Don't Save"},
    };
    for (const auto& [name, description] : cycles) {
        const Figure* cycle = figure(name);
        if (!cycle)
            continue;
        const double kept = counterValue(cycle->counters, "keptKiB");
        const double left = counterValue(cycle->counters, "leftAfterAllClosedKiB");
        const double first = counterValue(cycle->counters, "firstCycleMs");
        const double last = counterValue(cycle->counters, "lastCycleMs");
        const double growth = first > 0 ? last / first : 0;
        const bool met = kept < maximumCyclesKeptKiB && left < maximumCyclesKeptKiB && growth <= maximumCycleSlowdown;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line,
                      "memory of 2,000 cycles of %s: heap %+.0f KiB kept, %+.0f KiB once all closed; last cycle "
                      "%.2f ms against first %.2f ms   (target < %.0f KiB each, <= %.1f times: %s)\n",
                      description, kept, left, last, first, maximumCyclesKeptKiB, maximumCycleSlowdown, verdict(met));
        out << line;
    }
    const Figure* discardSmall = figure("document/discard returning/" + std::to_string(discardReturningSmall));
    const Figure* discardLarge = figure("document/discard returning/" + std::to_string(discardReturningLarge));
    if (discardSmall && discardLarge && discardSmall->nanoseconds > 0) {
        const double growth = discardLarge->nanoseconds / discardSmall->nanoseconds;
        const bool met = growth <= maximumDiscardGrowth;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line,
                      "a discard sending back %d barcodes: %s, %d: %s, growth %.2f   (target <= %.1f: %s)\n",
                      discardReturningSmall, formatTime(discardSmall->nanoseconds).c_str(), discardReturningLarge,
                      formatTime(discardLarge->nanoseconds).c_str(), growth, maximumDiscardGrowth, verdict(met));
        out << line;
        const double left = counterValue(discardLarge->counters, "heapLeftPerBarcodeBytes");
        const bool isLeftMet = left <= maximumDiscardLeftBytesPerBarcode;
        missed += isLeftMet ? 0 : 1;
        std::snprintf(
            line, sizeof line,
            "memory a discard sending back %d barcodes leaves: heap %+.1f B a barcode   (target <= %.0f B: %s)\n",
            discardReturningLarge, left, maximumDiscardLeftBytesPerBarcode, verdict(isLeftMet));
        out << line;
    }
    ratioLine("csv/read", maximumCsvRatio);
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
    char line[512];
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
    // Paired batches, one a round, in wall-clock time.
    auto pairedDetail = [&](const Figure& paired) {
        char detail[160];
        std::snprintf(detail, sizeof detail, "median of %.0f pairs, quartiles %.2f-%.2f", counter(paired, "pairs"),
                      counter(paired, "ratioLow"), counter(paired, "ratioHigh"));
        return std::string(detail);
    };
    if (const Figure* paired = figure("batch/png-1000/paired"); paired && counter(*paired, "pairs") > 0) {
        const double oursWall = counter(*paired, "oursNs");
        std::string detail = pairedDetail(*paired) + "; ours " + formatTime(oursWall) + " wall";
        if (png)
            detail += ", " + formatTime(png->nanoseconds) + " CPU on " + std::to_string(int(counter(*png, "threads")))
                + " threads";
        detail += ", zint " + formatTime(counter(*paired, "otherNs")) + " wall, "
            + formatTime(counter(*paired, "otherCpuNs")) + " CPU";
        ratioLine("batch/png-1000", counter(*paired, "ratio"), detail);
    }
    if (const Figure* paired = figure("batch/png-1000-same-name/paired"); paired && counter(*paired, "pairs") > 0) {
        char detail[240];
        std::snprintf(
            detail, sizeof detail, "same-name over content-named batches %.2f, %s; ours %s wall against %s; limit %.1f",
            counter(*paired, "ratio"), pairedDetail(*paired).c_str(), formatTime(counter(*paired, "oursNs")).c_str(),
            formatTime(counter(*paired, "otherNs")).c_str(), maximumSameNameFactor);
        ratioLine("batch/png-1000-same-name", counter(*paired, "ratio") / maximumSameNameFactor, detail);
    }
    for (const auto& [name, budget] : {std::pair{"batch/pdf-1000", pdf1000BudgetNanoseconds},
                                       std::pair{"batch/labels-1000", labels1000BudgetNanoseconds}}) {
        if (const Figure* ours = figure(name))
            ratioLine(name, ours->realNanoseconds / budget,
                      passesText(*ours) + timeDetail(*ours, "budget " + formatTime(budget)));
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
