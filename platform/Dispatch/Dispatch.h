#pragma once

#include <QThread>

#include <cstddef>
#include <functional>
#include <memory>

class DelayedCall;

// Handing work to threads: the main thread, a thread with an event loop, a new background thread,
// and blocks that run later on the scheduling thread's event loop.
namespace Dispatch {

bool isMainThread();

// Runs the block on the main thread. Waiting, the call returns after the block has run; a caller on
// the main thread runs it at once. Not waiting, the block is queued to the main event loop.
// A worker that waits must not be waited for by the main thread.
void runOnMainThread(std::function<void()> block, bool waitUntilDone);

// The same on any thread that runs an event loop (QThread::exec()).
void runOnThread(QThread* thread, std::function<void()> block, bool waitUntilDone);

// Runs the block on a new background thread and returns at once.
void runInBackground(std::function<void()> block);

// How many bytes of its stack the calling thread has left below the caller; the largest size_t
// where the system does not tell where the thread's stack ends. For deep recursion that must stop
// before the stack runs out.
std::size_t remainingStackBytes();

// Runs the block on a new thread with a stack of the given size and returns once it has run, with
// the block's exception, if any, thrown again here. For recursion deeper than the calling thread's
// stack holds; the block must leave alone what belongs to the calling thread (its QObjects,
// widgets and thread-local state), and what it makes must not be QObjects.
void runWithStackSize(std::size_t stackBytes, const std::function<void()>& block);

// Runs the block once on this thread's event loop, no earlier than the delay, unless the call is
// cancelled first. The thread must run an event loop (the main thread, or a QThread in exec()).
DelayedCall runAfterDelay(double delaySeconds, std::function<void()> block);

} // namespace Dispatch

// A block waiting to run after a delay. Copies refer to the same request; cancel() from any copy
// stops it. Once cancel() returns the block never starts (cancel() waits when it is running on
// another thread, and may be called from inside the block). An empty DelayedCall refers to none.
class DelayedCall
{
public:
    DelayedCall() = default;

    void cancel() const;
    // Scheduled and neither run nor cancelled.
    bool isPending() const;

    friend bool operator==(const DelayedCall&, const DelayedCall&) = default;

private:
    friend DelayedCall Dispatch::runAfterDelay(double, std::function<void()>);
    struct State;
    explicit DelayedCall(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};
