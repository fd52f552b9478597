/*
 * Times one run of building and first showing a pane over a store filled with label sheets, then
 * turns the figures into pass or fail lines. The two halves meet only through the benchmark's
 * name, built both times from storedLabelSheets, and through the counter keys, so a change to
 * either must be made on both sides. The store has to be filled before the pane is built, and the
 * budgets apply only when the results are printed.
 */
#include "LabelBenchmarks.h"

#include "BenchFamilies.h"
#include "MemoryUsage.h"
#include "TargetReporter.h"

#include "Application/LabelsPrefPanel.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "Labels/STVLabelManager.h"
#include "PageFormat/TRVPageFormat.h"
#include "UserDefaults/UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int storedLabelSheets = 20'000;
// What opening the preferences may cost at 20,000 sheets before it stops feeling instant, and
// the heap the shown list may hold for them.
constexpr double labelPaneBudgetMilliseconds = 300;
constexpr double labelPaneHeapBudgetMiB = 32;

void settleLabelPane()
{
    // Deferred deletions are not delivered by processEvents outside a running event loop, so they
    // are sent explicitly between the two passes. The last pass handles whatever those deletions
    // posted.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Runs once: the shared store reads the defaults at its first use only.
void labelPaneLaunch(benchmark::State& state, int count)
{
    QVariantList sheets;
    for (int index = 0; index < count; ++index)
        sheets.append(keyedObjectVariant(std::make_shared<STVLabel>(QStringLiteral("Sheet %1").arg(index + 1), 3, 8,
                                                                    QRectF(10, 10, 10, 10),
                                                                    TRVPageFormat::sizeOfPageStandardFormat(4))));
    // The archive goes in under the manager's own key before any pane exists, so the pane's list
    // is read from these sheets.
    UserDefaults::standardUserDefaults().setObjectForKey(KeyedArchiver::archivedDataWithRootObject(QVariant(sheets)),
                                                         STVLabelManager::storageKey);
    LabelsPrefPanel::registerInterfaceFile();
    settleLabelPane();
    for (auto _ : state) {
        // The heap is read before the timer starts and again after the second time is taken, so
        // reading it counts in neither time.
        const MemoryUsage before = MemoryUsage::now();
        QElapsedTimer timer;
        timer.start();
        auto pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<LabelsPrefPanel>(
            LabelsPrefPanel::interfaceFileName, LabelsPrefPanel::interfaceFileName);
        const double launchMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(pane->mainView());
        window.resize(640, 480);
        window.show();
        pane->willSelect();
        // Processing events delivers what showing and selecting posted, and repaint then paints at
        // once, so the time includes a real first painting.
        QCoreApplication::processEvents();
        window.repaint();
        const double showMs = timer.nsecsElapsed() / 1e6;
        const MemoryUsage shown = MemoryUsage::now();
        // A pane without a model counts as zero rows, so a list that was never filled ends as an
        // error rather than as a fast result.
        const int rows = pane->tableView()->model() ? pane->tableView()->model()->rowCount() : 0;
        if (rows != count) {
            state.SkipWithError("the pane does not list every stored sheet");
            return;
        }
        state.counters["launchMs"] = launchMs;
        state.counters["firstShowMs"] = showMs;
        // Both readings are unsigned, so they become doubles before the subtraction; a heap that
        // shrank gives a small negative number instead of a huge one.
        state.counters["heapMiB"] = (double(shown.heapInUseBytes) - double(before.heapInUseBytes)) / (1024 * 1024);
        state.counters["sheets"] = count;
        window.hide();
    }
    settleLabelPane();
}

} // namespace

void registerLabelBenchmarks()
{
    const std::string name = "labels/pane/" + std::to_string(storedLabelSheets);
    if (BenchFamilies::registers(name))
        benchmark::RegisterBenchmark(name.c_str(), labelPaneLaunch, storedLabelSheets)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}

int TargetReporter::printLabelTargets(std::ostream& out) const
{
    const Figure* pane = figure("labels/pane/" + std::to_string(storedLabelSheets));
    // With no figure for the pane, nothing is printed and no target counts as missed.
    if (!pane)
        return 0;
    auto counter = [pane](const char* key) {
        const auto found = pane->counters.find(key);
        return found == pane->counters.end() ? 0.0 : double(found->second.value);
    };
    const double milliseconds = counter("launchMs") + counter("firstShowMs");
    const double heap = counter("heapMiB");
    int missed = 0;
    char line[320];
    const auto ratioLine = [&](const char* name, double value, const char* detail) {
        // A ratio of exactly 1.0 still meets its budget. Making in 120 ms and showing in 90 ms
        // gives 210 / 300 = 0.70, met; a heap of 40 MiB gives 40 / 32 = 1.25, missed.
        const bool met = value <= 1.0;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line, "ratio %s: %.2f   (%s; %s)\n", name, value, detail, met ? "met" : "MISSED");
        out << line;
    };
    char detail[160];
    // The 20,000 is written out in this text, so it has to change together with storedLabelSheets.
    std::snprintf(detail, sizeof detail,
                  "label pane at 20,000 sheets: made %.1f ms, first shown %.1f ms; budget %.0f ms", counter("launchMs"),
                  counter("firstShowMs"), labelPaneBudgetMilliseconds);
    ratioLine("labels/pane/time", milliseconds / labelPaneBudgetMilliseconds, detail);
    std::snprintf(detail, sizeof detail, "heap of the shown pane %.1f MiB; budget %.0f MiB", heap,
                  labelPaneHeapBudgetMiB);
    ratioLine("labels/pane/heap", std::max(heap, 0.0) / labelPaneHeapBudgetMiB, detail);
    return missed;
}
