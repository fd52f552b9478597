#pragma once

// Work handed to another thread through Qt's own queues (a thread pool's queue, a posted event) is
// ordered by locks inside Qt. ThreadSanitizer cannot see those locks unless Qt itself was built with
// it, and then reports every such hand-off as a race. The thread handing work over marks it with
// handOff() once the work is built; the thread taking it over calls takeOver() before it touches
// the work. Outside ThreadSanitizer builds both are empty.

#if defined(__SANITIZE_THREAD__)
#define STV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define STV_THREAD_SANITIZER 1
#endif
#endif

#if defined(STV_THREAD_SANITIZER)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace Dispatch {

#if defined(STV_THREAD_SANITIZER)
// One address for every hand-off: the work's own address could only be read after taking it over.
inline char handOffMark;
inline void handOff()
{
    __tsan_release(&handOffMark);
}
inline void takeOver()
{
    __tsan_acquire(&handOffMark);
}
#else
inline void handOff()
{
}
inline void takeOver()
{
}
#endif

} // namespace Dispatch
