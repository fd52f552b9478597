#pragma once

#include <benchmark/benchmark.h>

#include <istream>
#include <map>
#include <ostream>
#include <string>

// The console report, and afterwards the figures the issue sets targets for: one line
// "ratio <name>: <value>" (our time over the peer's) per pair, the absolute times and the memory
// check, each next to its target. The targets are reported, never enforced.
//
// Each family of benchmarks runs in a process of its own: the process's reporter writes the
// figures it collected (writeFigures), and the reporter of the process that prints the targets
// reads them all (readFigures).
class TargetReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal; counters beside the times. printContext: whether this process
    // prints the machine (the first family does, the others do not repeat it).
    explicit TargetReporter(bool printContext = true);

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void writeFigures(std::ostream& out) const;
    // False when the stream holds something else than writeFigures() writes.
    bool readFigures(std::istream& in);
    // Answers how many targets were missed.
    int printTargets(std::ostream& out, bool hasPeer) const;
    // The batch commands' targets: wall-clock ratios against zint's command line and budgets, and
    // their memory. Answers how many were missed.
    int printBatchTargets(std::ostream& out) const;
    // The large documents' targets: budgets at 10,000 barcodes, the growth from 1,000 and the heap.
    int printDocumentTargets(std::ostream& out) const;
    // The label pane's time and heap at 20,000 stored sheets.
    int printLabelTargets(std::ostream& out) const;

    // The name a benchmark measured in passes is registered under for one pass ("<name>/pass:<n>");
    // its figure is the median pass.
    static std::string passName(const std::string& name, int pass);

private:
    // Paired runs (PairedRounds) in a line of their own: both medians and the ratio's spread.
    void PrintRunData(const Run& run) override;

    struct Figure
    {
        std::string label; // the other side of a paired run
        double nanoseconds = 0;
        double realNanoseconds = 0;   // wall-clock time, for work spread over threads
        bool fromMedian = false;
        // Where the benchmark ran in passes: each pass's CPU and wall-clock time, by pass.
        std::map<int, double> passNanoseconds;
        std::map<int, double> passRealNanoseconds;
        benchmark::UserCounters counters;
    };
    const Figure* figure(const std::string& name) const;
    // "median of <n> passes; " for a figure measured in passes, else nothing.
    static std::string passesText(const Figure& figure);
    // The middle value (the mean of the two middle ones), 0 for none.
    static double median(const std::map<int, double>& values);

    std::map<std::string, Figure> m_figures;
    bool m_printContext = true;
};
