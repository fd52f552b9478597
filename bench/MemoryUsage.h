#pragma once

#include <cstdint>

// The heap in use (glibc's allocator, all arenas, mapped blocks included) and the peak resident
// set size (VmHWM of /proc/self/status) of this process.
struct MemoryUsage
{
    std::uint64_t heapInUseBytes = 0;
    std::uint64_t peakResidentBytes = 0;

    static MemoryUsage now();
};
