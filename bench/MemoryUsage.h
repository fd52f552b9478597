#pragma once

#include <cstdint>

// The heap in use (glibc's allocator, all arenas, mapped blocks included) and the peak resident
// set size (VmHWM of /proc/self/status) of this process.
struct MemoryUsage
{
    std::uint64_t heapInUseBytes = 0;
    std::uint64_t peakResidentBytes = 0;
    std::uint64_t residentBytes = 0;   // VmRSS: the resident set size now

    static MemoryUsage now();
    // Lowers the peak resident set size to the present one (Linux's /proc/self/clear_refs, 5).
    static void resetPeakResident();
};
