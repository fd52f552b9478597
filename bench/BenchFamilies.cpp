/*
 * Decides which benchmarks the current process registers and whether the filter leaves it any to
 * run. The selected family and the names accepted for it are state shared by the whole process, so
 * select() must come first, then the registers() calls, and filterTakesAny() last.
 */
#include "BenchFamilies.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <regex>
#include <vector>

namespace {

// A new family needs an entry here: main() starts one process per entry, and registers() asserts
// that the family is listed.
constexpr const char* familyNames[] = {
    "memory", "encode", "recalculate", "png", "png-large", "pdf",      "eps",      "tiff",   "tiff-cmyk",
    "gif",    "jpeg",   "jp2",         "csv", "batch",     "sequence", "document", "labels",
};

std::string& selectedFamily()
{
    static std::string family;
    return family;
}

std::vector<std::string>& registeredNames()
{
    static std::vector<std::string> names;
    return names;
}

} // namespace

std::span<const char* const> BenchFamilies::all()
{
    return familyNames;
}

void BenchFamilies::select(const std::string& family)
{
    selectedFamily() = family;
    registeredNames().clear();
}

bool BenchFamilies::registers(const std::string& name)
{
    // Without a slash, find() gives npos and the whole name counts as the family. Comparing the
    // whole part keeps "tiff-cmyk/..." out of the family "tiff".
    const std::string family = name.substr(0, name.find('/'));
    Q_ASSERT(std::find(std::begin(familyNames), std::end(familyNames), family) != std::end(familyNames));
    if (family != selectedFamily())
        return false;
    registeredNames().push_back(name);
    return true;
}

bool BenchFamilies::filterTakesAny()
{
    // Read as Google Benchmark reads it: POSIX extended, searched in the name, "all" for all.
    std::string filter = benchmark::GetBenchmarkFilter();
    const bool negative = !filter.empty() && filter.front() == '-';
    if (negative)
        filter.erase(0, 1);
    // A lone "-" also ends up here and, being negated, takes nothing.
    if (filter.empty() || filter == "all")
        filter = ".";
    std::regex expression;
    try {
        expression = std::regex(filter, std::regex::extended);
    } catch (const std::regex_error&) {
        // Google Benchmark says what is wrong with it.
        return true;
    }
    // The comparison with negative flips each match: "-encode" rejects names containing "encode"
    // and takes the others. With no names registered the result is false, whatever the filter.
    return std::any_of(registeredNames().begin(), registeredNames().end(),
                       [&](const std::string& name) { return std::regex_search(name, expression) != negative; });
}
