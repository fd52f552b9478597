#pragma once

// How the process keeps the memory it frees, for work that takes and frees large blocks again
// and again (a bitmap, its compressed rows and its file for every exported barcode).
//
// glibc's allocator serves blocks of 128 KiB and more from fresh mappings, and gives the free
// memory at the top of its heap back to the system as soon as more than 128 KiB lie there; it
// raises both limits only after the first large block is freed, and only as far as that block.
// Each file then faults every page of its working memory in anew and pays for it in the kernel:
// a process that exports nothing but bitmaps paid it on every file, while one that had left
// long-lived memory above them (the fonts of a PDF export) did not.
namespace WorkingMemory {

// Keeps freed blocks below 32 MiB in the heap and up to 64 MiB of free heap in the process, the
// limits glibc itself moves to after freeing a large block, so that the next file finds its
// memory in place. The first call sets them; later calls do nothing. Thread-safe. The limits hold
// for the whole process, so a program that wants them says so as it starts (the application,
// stv-render, the benchmarks); library code never sets them.
void keepForReuse();

} // namespace WorkingMemory
