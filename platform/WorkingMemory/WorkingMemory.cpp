#include "WorkingMemory/WorkingMemory.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr int heapBlockLimitBytes = 32 * 1024 * 1024;
constexpr int keptFreeHeapBytes = 64 * 1024 * 1024;

} // namespace

void WorkingMemory::keepForReuse()
{
#if defined(__GLIBC__)
    static const bool kept = [] {
        // Either setting fixes both limits where they stand: the allocator no longer moves them.
        return mallopt(M_MMAP_THRESHOLD, heapBlockLimitBytes) == 1 && mallopt(M_TRIM_THRESHOLD, keptFreeHeapBytes) == 1;
    }();
    (void)kept;
#endif
}
