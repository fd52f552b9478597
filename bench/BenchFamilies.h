#pragma once

#include <span>
#include <string>

// stv-bench runs each family of benchmarks (the first part of their names: "encode", "tiff", …)
// in a process of its own, so that no figure depends on what ran before it: a font, a cache or
// freed memory that one family leaves behind cannot make another faster or slower. Every
// registration asks registers() first, and registers only the benchmarks of the family that its
// process runs.
namespace BenchFamilies {

// Every family, in the order they run.
std::span<const char* const> all();
// The family this process registers.
void select(const std::string& family);
// Whether the benchmark belongs to the selected family; notes the name for filterTakesAny().
bool registers(const std::string& name);
// Whether Google Benchmark's --benchmark_filter (a leading '-' negating it) takes any of the
// benchmarks registered, so that a family it leaves out runs nothing and says nothing.
bool filterTakesAny();

} // namespace BenchFamilies
