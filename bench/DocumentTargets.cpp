#include "TargetReporter.h"

#include "DocumentBenchmarks.h"
#include "UndoBenchmarks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

// What a user waits for at 10,000 barcodes before it stops feeling instant.
struct DocumentBudget
{
    const char* name;
    double budgetNanoseconds;
};
constexpr DocumentBudget documentBudgets[] = {
    {"open", 300e6},
    {"save", 150e6},
    {"search", 30e6},
    {"select-all", 50e6},
    {"remove-undo", 200e6},
    {"outline", 30e6},
    // Barcodes moved between documents' windows: the drop, its Undo and Redo, the group holding
    // them dragged on into a third document, and a Don't Save that sends them home.
    {"move-between/drop", 500e6},
    {"move-between/undo", 500e6},
    {"move-between/redo", 500e6},
    {"move-between/carry-on", 500e6},
    {"move-between/dont-save", 500e6},
};
constexpr int smallDocument = 1'000;
constexpr int largeDocument = 10'000;
// Ten times the barcodes may cost ten times the time, and a little more; beyond that some work
// grows with the square of the document.
constexpr double maximumGrowthFactor = 12;
// Four times the barcodes of a drop, its Undo or Redo: in the windows, and in the trees alone.
constexpr double maximumFourfoldGrowth = 6;
constexpr double maximumTreesFourfoldGrowth = 5;
// Closing an unedited window is instant beside however large a group another window shows.
constexpr double closeBesideBudgetNanoseconds = 50e6;
// The same in the trees alone for runs no longer whole and selections out of many groups.
constexpr double maximumScatteredFourfoldGrowth = 6;
// A discard's steps at four times the barcodes; its end at four times the session's moves; and the
// whole Don't Save that brings back a returned selection of 40,000 barcodes.
constexpr double maximumDiscardFourfoldGrowth = 6;
constexpr double maximumGrowthOverFourfoldMoves = 2;
constexpr double returnedSelectionBudgetNanoseconds = 500e6;
constexpr double maximumHeapPerBarcodeBytes = 8 * 1024;
constexpr double maximumHeapAfterRoundsKiB = 256;

std::string milliseconds(double nanoseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", nanoseconds / 1e6);
    return text;
}

} // namespace

int TargetReporter::printDocumentTargets(std::ostream& out) const
{
    int missed = 0;
    char line[320];
    auto ratioLine = [&](const std::string& name, double value, const std::string& detail) {
        const bool met = value <= 1.0;
        missed += met ? 0 : 1;
        std::snprintf(line, sizeof line, "ratio %s: %.2f   (%s; %s)\n", name.c_str(), value, detail.c_str(),
                      met ? "met" : "MISSED");
        out << line;
    };
    // Measured in passes, each of which takes both sizes back to back: the growth is the median of
    // the passes' own growth factors, so that a stretch in which the machine runs slower counts for
    // one pass and not for one size. Answers the growth and how many passes it is the median of.
    auto growthOf = [](const Figure* small, const Figure& large) -> std::pair<double, size_t> {
        std::map<int, double> passGrowth;
        if (small)
            for (const auto& [pass, nanoseconds] : large.passNanoseconds)
                if (const auto smallPass = small->passNanoseconds.find(pass);
                    smallPass != small->passNanoseconds.end() && smallPass->second > 0)
                    passGrowth[pass] = nanoseconds / smallPass->second;
        if (!passGrowth.empty())
            return {median(passGrowth), passGrowth.size()};
        return {small && small->nanoseconds > 0 ? large.nanoseconds / small->nanoseconds : 0, 0};
    };
    auto counter = [](const Figure& figure, const char* key) {
        const auto found = figure.counters.find(key);
        return found == figure.counters.end() ? 0.0 : double(found->second.value);
    };
    // The growth from 10,000 to 40,000 barcodes (or entries, in the trees alone) against its limit,
    // where both figures were taken. Answers whether they were.
    auto fourfoldGrowthLine = [&](const std::string& name, const Figure* large, const Figure* largest, const char* unit,
                                  double limit) {
        if (!large || !largest || large->nanoseconds <= 0)
            return false;
        const auto [growth, passes] = growthOf(large, *largest);
        char detail[200];
        std::snprintf(detail, sizeof detail,
                      "%s at 10,000 %s, %s at 40,000; growth %.1f, median of %zu passes, limit %.0f",
                      milliseconds(large->nanoseconds).c_str(), unit, milliseconds(largest->nanoseconds).c_str(),
                      growth, std::max<size_t>(passes, 1), limit);
        ratioLine(name, growth / limit, detail);
        return true;
    };
    const Figure* anyFigure = nullptr;
    for (const DocumentBudget& budget : documentBudgets) {
        const std::string name = std::string("document/") + budget.name;
        const Figure* small = figure(name + "/" + std::to_string(smallDocument));
        const Figure* large = figure(name + "/" + std::to_string(largeDocument));
        if (!large)
            continue;
        anyFigure = large;
        const auto [growth, passes] = growthOf(small, *large);
        const bool hasGrowth = small && small->nanoseconds > 0;
        std::snprintf(line, sizeof line, "%s: %s at 1,000 barcodes, %s at 10,000, growth %.1f\n", name.c_str(),
                      small ? milliseconds(small->nanoseconds).c_str() : "-", milliseconds(large->nanoseconds).c_str(),
                      growth);
        out << line;
        ratioLine(name + "/" + std::to_string(largeDocument), large->nanoseconds / budget.budgetNanoseconds,
                  "ours " + milliseconds(large->nanoseconds) + " CPU, budget "
                      + milliseconds(budget.budgetNanoseconds));
        if (hasGrowth) {
            char detail[96];
            std::snprintf(detail, sizeof detail, "10,000 over 1,000 barcodes %.1f, median of %zu passes, limit %.0f",
                          growth, std::max<size_t>(passes, 1), maximumGrowthFactor);
            ratioLine(name + "/growth", growth / maximumGrowthFactor, detail);
        }
    }
    // A drop, its Undo and Redo at four times the barcodes, in the windows and in the trees alone,
    // and the trees' share of the windows' time.
    for (const char* step : {"drop", "undo", "redo"}) {
        const std::string windows = std::string("document/move-between/") + step + "/";
        const std::string trees = std::string(engineMovePrefix) + step + "/";
        const Figure* windowsLarge = figure(windows + std::to_string(largeDocument));
        const Figure* windowsLargest = figure(windows + std::to_string(moveBetweenLargest));
        const Figure* treesSmall = figure(trees + std::to_string(engineMoveSmall));
        const Figure* treesLarge = figure(trees + std::to_string(engineMoveLarge));
        if (fourfoldGrowthLine(windows + "growth-40000", windowsLarge, windowsLargest, "barcodes",
                               maximumFourfoldGrowth))
            anyFigure = windowsLargest;
        fourfoldGrowthLine(trees + "growth", treesSmall, treesLarge, "entries", maximumTreesFourfoldGrowth);
        for (const auto& [windowsFigure, treesFigure] :
             {std::pair{windowsLarge, treesSmall}, std::pair{windowsLargest, treesLarge}}) {
            if (!windowsFigure || !treesFigure || windowsFigure->nanoseconds <= 0)
                continue;
            std::snprintf(line, sizeof line, "%s: the trees' share of the windows' time at %s barcodes: %.0f %%\n",
                          (engineMovePrefix + std::string(step)).c_str(),
                          treesFigure == treesSmall ? "10,000" : "40,000",
                          100 * treesFigure->nanoseconds / windowsFigure->nanoseconds);
            out << line;
        }
    }
    // A Don't Save that sends the barcodes home, with and without add-ons, and the close of an
    // unedited window beside the large group, at four times the barcodes; and that close at 40,000.
    for (const char* step : {"move-between/dont-save/", "move-between/dont-save/add-ons/", "close beside/"}) {
        const std::string name = std::string("document/") + step;
        const Figure* large = figure(name + std::to_string(largeDocument));
        const Figure* largest = figure(name + std::to_string(moveBetweenLargest));
        if (!fourfoldGrowthLine(name + "growth-40000", large, largest, "barcodes", maximumFourfoldGrowth))
            continue;
        anyFigure = largest;
        if (std::string(step) == "close beside/") {
            char detail[200];
            std::snprintf(detail, sizeof detail, "ours %s CPU (the check's note %.1f ms, its end %.1f ms), budget %s",
                          milliseconds(largest->nanoseconds).c_str(), counter(*largest, "noteMs"),
                          counter(*largest, "endMs"), milliseconds(closeBesideBudgetNanoseconds).c_str());
            ratioLine(name + std::to_string(moveBetweenLargest), largest->nanoseconds / closeBesideBudgetNanoseconds,
                      detail);
        }
    }
    for (const char* step : engineMoveScatteredSteps) {
        const std::string trees = std::string(engineMovePrefix) + step + "/";
        fourfoldGrowthLine(trees + "growth", figure(trees + std::to_string(engineMoveSmall)),
                           figure(trees + std::to_string(engineMoveLarge)), "entries", maximumScatteredFourfoldGrowth);
    }
    // A growth between two sizes of other counts than 10,000 and 40,000 against its limit.
    const auto growthLine = [&](const std::string& name, const Figure* small, const Figure* large, const char* sizes,
                                double limit) {
        if (!small || !large || small->nanoseconds <= 0)
            return;
        const auto [growth, passes] = growthOf(small, *large);
        char detail[200];
        std::snprintf(detail, sizeof detail, "%s and %s at %s; growth %.1f, median of %zu passes, limit %.0f",
                      milliseconds(small->nanoseconds).c_str(), milliseconds(large->nanoseconds).c_str(), sizes, growth,
                      std::max<size_t>(passes, 1), limit);
        ratioLine(name, growth / limit, detail);
    };
    for (const char* step : engineMoveDiscardSteps) {
        const std::string trees = std::string(engineMovePrefix) + step + "/";
        const Figure* largest = figure(trees + std::to_string(engineMoveLarge));
        fourfoldGrowthLine(trees + "growth", figure(trees + std::to_string(engineMoveSmall)), largest, "barcodes",
                           maximumDiscardFourfoldGrowth);
        if (largest && step == std::string(engineMoveDiscardSteps[0]))
            ratioLine(trees + std::to_string(engineMoveLarge),
                      largest->nanoseconds / returnedSelectionBudgetNanoseconds,
                      "ours " + milliseconds(largest->nanoseconds) + " CPU, budget "
                          + milliseconds(returnedSelectionBudgetNanoseconds));
    }
    {
        const std::string trees = std::string(engineMovePrefix) + secondLookStep + "/";
        growthLine(trees + "growth", figure(trees + std::to_string(secondLookSmall)),
                   figure(trees + std::to_string(secondLookLarge)), "8,000 and 32,000 barcodes",
                   maximumDiscardFourfoldGrowth);
    }
    {
        const std::string trees = std::string(engineMovePrefix) + exemptionByMovesStep + "/";
        growthLine(trees + "growth", figure(trees + std::to_string(exemptionDragsSmall)),
                   figure(trees + std::to_string(exemptionDragsLarge)), "250 and 1,000 drags (10,000 new barcodes)",
                   maximumGrowthOverFourfoldMoves);
    }
    for (const int count : {smallDocument, largeDocument}) {
        const std::string name = "document/memory/" + std::to_string(count);
        const Figure* memory = figure(name);
        if (!memory)
            continue;
        char detail[160];
        const double perBarcode = counter(*memory, "heapPerBarcodeBytes");
        std::snprintf(detail, sizeof detail, "heap of the open document %.0f bytes per barcode; limit %.0f", perBarcode,
                      maximumHeapPerBarcodeBytes);
        ratioLine(name + "/heap-per-barcode", std::max(perBarcode, 0.0) / maximumHeapPerBarcodeBytes, detail);
        const double growth = counter(*memory, "heapGrowthKiB");
        std::snprintf(detail, sizeof detail,
                      "heap %+.0f KiB after ten rounds of open and close over the first; limit "
                      "+-%.0f KiB",
                      growth, maximumHeapAfterRoundsKiB);
        ratioLine(name + "/rounds", std::abs(growth) / maximumHeapAfterRoundsKiB, detail);
    }
    if (anyFigure) {
        std::snprintf(line, sizeof line, "document figures taken on %.0f cores at a load average of %.2f\n",
                      counter(*anyFigure, "cores"), counter(*anyFigure, "load1"));
        out << line;
    }
    return missed;
}
