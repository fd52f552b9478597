/*
 * Compares the speed of two pieces of work by first finding how many repetitions fill a short
 * round for each side, then timing the rounds in pairs and reducing them to medians and quartiles.
 * A negative time or a zero count carries an error upwards, and measure then returns without
 * setting its counters. That absence is also how isPaired tells a finished comparison from other
 * runs.
 */
#include "PairedRounds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <time.h>

namespace {

double roundClockSeconds(PairedRounds::Clock clock)
{
    timespec now{};
    clock_gettime(clock == PairedRounds::Clock::Wall ? CLOCK_MONOTONIC : CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The seconds one round of `count` took, or a negative number after an error.
double timedRound(const PairedRounds::Side& side, std::int64_t count, PairedRounds::Clock clock)
{
    // Preparation runs before the clock is read, so its cost stays out of the round.
    if (side.prepare)
        side.prepare();
    const double start = roundClockSeconds(clock);
    if (!side.round(count))
        return -1;
    return roundClockSeconds(clock) - start;
}

// How often a round repeats the work to take about `seconds`: grown from one until a round is
// long enough to tell. Zero after an error.
std::int64_t calibratedRoundCount(const PairedRounds::Side& side, const PairedRounds::Settings& settings)
{
    // The first piece of work pays what only the first one pays (tables, caches) outside the rounds.
    if (timedRound(side, 1, settings.clock) < 0)
        return 0;
    std::int64_t count = 1;
    for (;;) {
        const double seconds = timedRound(side, count, settings.clock);
        if (seconds < 0)
            return 0;
        // A quarter of the round length is enough to estimate one piece. At 10 µs a piece and 4 ms
        // rounds, the counts 1, 8 and 64 stay under 1 ms; 512 takes 5.12 ms, so the result is 400.
        // The count limit ends the growth for work too fast to measure, and the 1e-12 floor
        // prevents a division by zero.
        if (seconds >= settings.roundSeconds / 4 || count >= (std::int64_t(1) << 40)) {
            const double perPiece = seconds / double(count);
            return std::max<std::int64_t>(1, std::llround(settings.roundSeconds / std::max(perPiece, 1e-12)));
        }
        count *= 8;
    }
}

// The value at fraction q of the sorted values, between neighbours where it falls between them.
double sortedQuantile(const std::vector<double>& sorted, double q)
{
    if (sorted.empty())
        return 0;
    // With 31 values, q = 0.5 falls on index 15, while q = 0.25 gives 7.5, halfway between the
    // values at 7 and 8.
    const double position = q * double(sorted.size() - 1);
    const auto below = std::size_t(std::floor(position));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (position - double(below));
}

} // namespace

void PairedRounds::measure(benchmark::State& state, const Side& ours, const Side& other, const Settings& settings)
{
    const std::int64_t oursCount = calibratedRoundCount(ours, settings);
    const std::int64_t otherCount = oursCount > 0 ? calibratedRoundCount(other, settings) : 0;
    if (oursCount == 0 || otherCount == 0)
        return;
    std::vector<double> ratios;
    std::vector<double> oursTimes;
    std::vector<double> otherTimes;
    for (int pair = 0; pair < settings.pairs; ++pair) {
        double oursSeconds = 0;
        double otherSeconds = 0;
        if (pair % 2 == 0) {
            oursSeconds = timedRound(ours, oursCount, settings.clock);
            // When the first side fails, the second is not run, and the pair ends the measurement.
            otherSeconds = oursSeconds < 0 ? -1 : timedRound(other, otherCount, settings.clock);
        } else {
            otherSeconds = timedRound(other, otherCount, settings.clock);
            oursSeconds = otherSeconds < 0 ? -1 : timedRound(ours, oursCount, settings.clock);
        }
        if (oursSeconds < 0 || otherSeconds < 0)
            return;
        // The two sides may repeat their work a different number of times, so times are compared
        // per piece.
        const double oursPiece = oursSeconds / double(oursCount);
        const double otherPiece = otherSeconds / double(otherCount);
        oursTimes.push_back(oursPiece);
        otherTimes.push_back(otherPiece);
        ratios.push_back(otherPiece > 0 ? oursPiece / otherPiece : 0);
    }
    // The ratios were formed pair by pair before this sorting. The three lists are sorted
    // independently, so "ratio" need not equal "oursNs" divided by "otherNs".
    std::sort(ratios.begin(), ratios.end());
    std::sort(oursTimes.begin(), oursTimes.end());
    std::sort(otherTimes.begin(), otherTimes.end());
    state.counters["ratio"] = sortedQuantile(ratios, 0.5);
    state.counters["ratioLow"] = sortedQuantile(ratios, 0.25);
    state.counters["ratioHigh"] = sortedQuantile(ratios, 0.75);
    state.counters["oursNs"] = sortedQuantile(oursTimes, 0.5) * 1e9;
    state.counters["otherNs"] = sortedQuantile(otherTimes, 0.5) * 1e9;
    state.counters["pairs"] = double(ratios.size());
    double load[1] = {0};
    // getloadavg returns how many samples it got; -1 marks a load that could not be read.
    state.counters["load1"] = getloadavg(load, 1) == 1 ? load[0] : -1;
}

bool PairedRounds::isPaired(const benchmark::BenchmarkReporter::Run& run)
{
    return run.counters.find("pairs") != run.counters.end() && run.counters.find("ratio") != run.counters.end();
}
