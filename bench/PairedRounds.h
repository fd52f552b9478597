#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <utility>

// A ratio of our time over another's that the rest of the machine's work cannot swing: the two
// sides run in alternating short rounds (which side goes first alternates too), each pair of
// rounds gives one ratio, and the median of those ratios is the figure, with the lower and upper
// quartile as its spread. A stretch in which the machine runs slower then weighs on one pair,
// and on both of its sides alike, instead of on one side's whole figure.
namespace PairedRounds {

// Does the work `count` times; false after an error, which the round reports with
// State::SkipWithError.
using Round = std::function<bool(std::int64_t count)>;

// One side of a ratio: its round, and what must happen before each round outside its time
// (emptying the folder that a round of file writing writes into).
struct Side
{
    Side(Round round, std::function<void()> prepare = {})
        : round(std::move(round))
        , prepare(std::move(prepare))
    {
    }

    Round round;
    std::function<void()> prepare;
};

enum class Clock {
    ProcessCpu, // the process's CPU time, the kernel's share (writing files) included
    Wall, // wall-clock time, for work spread over threads or done by child processes
};

struct Settings
{
    int pairs = 31;
    // A round repeats the work until it takes about this long (one piece of work at least).
    double roundSeconds = 0.004;
    Clock clock = Clock::ProcessCpu;
};

// The body of a benchmark registered with Iterations(1): calibrates both rounds, runs the pairs
// and sets the counters "ratio", "ratioLow" and "ratioHigh" (median and quartiles of the pairs'
// ratios), "oursNs" and "otherNs" (each side's median time of one piece of work), "pairs" and
// "load1" (the load average when it ended).
void measure(benchmark::State& state, const Side& ours, const Side& other, const Settings& settings = {});

// Whether a run is such a benchmark's.
bool isPaired(const benchmark::BenchmarkReporter::Run& run);

} // namespace PairedRounds
