/*
 * Takes a snapshot of the process's memory from the allocator's statistics and the kernel's status
 * text; a value whose line is absent stays zero.
 */
#include "MemoryUsage.h"

#include <malloc.h>

#include <fstream>
#include <string>

MemoryUsage MemoryUsage::now()
{
    MemoryUsage usage;
    const struct mallinfo2 info = mallinfo2();
    // uordblks leaves out blocks mapped individually, which hblkhd counts.
    usage.heapInUseBytes = info.uordblks + info.hblkhd;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            usage.peakResidentBytes = std::stoull(line.substr(6)) * 1024;   // given in kB
        if (line.rfind("VmRSS:", 0) == 0)
            usage.residentBytes = std::stoull(line.substr(6)) * 1024;
    }
    return usage;
}

void MemoryUsage::resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
