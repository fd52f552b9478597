/*
 * Runs blocks on a thread pool and keeps its own list of those not yet started, which decides
 * whether a block still runs. Adding a block lists it, raises the count and hands the pool a
 * runnable; the runnable takes its entry off the list, runs the block and lowers the count. Count
 * changes are numbered under the mutex and reported after it is released.
 */
#include "Dispatch/OperationQueue.h"

#include "Dispatch/HandOff.h"

#include <algorithm>

struct OperationQueue::Operation
{
    std::function<void()> block;
};

OperationQueue::OperationQueue(int maxConcurrentOperations)
{
    if (maxConcurrentOperations > 0)
        m_pool.setMaxThreadCount(maxConcurrentOperations);
}

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard lock(m_mutex);
        // Dropped first, so that the count change made by the cancel below finds no observer.
        m_observer.reset();
    }
    cancelAllOperations();
    m_pool.waitForDone();
    Dispatch::takeOver();
}

void OperationQueue::addOperation(std::function<void()> block)
{
    auto operation = std::make_shared<Operation>();
    operation->block = std::move(block);
    {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(operation);
    }
    changeCount(+1);
    QRunnable* runnable = QRunnable::create([this, operation] {
        Dispatch::takeOver();
        {
            // Taken off the waiting list here; when it is no longer there it was cancelled.
            std::lock_guard lock(m_mutex);
            const auto found = std::find(m_waiting.begin(), m_waiting.end(), operation);
            if (found == m_waiting.end())
                return;
            m_waiting.erase(found);
        }
        if (operation->block)
            operation->block();
        // Frees what the block captured before the count falls.
        operation->block = nullptr;
        changeCount(-1);
        Dispatch::handOff();   // what the block did is seen by whoever waits for the queue
    });
    Dispatch::handOff();
    m_pool.start(runnable);
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

void OperationQueue::setOperationCountObserver(CountObserver observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = observer ? std::make_shared<CountObserver>(std::move(observer)) : nullptr;
}

void OperationQueue::cancelAllOperations()
{
    int cancelled = 0;
    {
        std::lock_guard lock(m_mutex);
        cancelled = int(m_waiting.size());
        m_waiting.clear();
    }
    // A runnable that escapes this, its addOperation() not yet at start(), finds its entry gone
    // and returns.
    m_pool.clear();
    // Running blocks lower the count themselves: with 2 running and 3 waiting, 5 becomes 2 here.
    if (cancelled > 0)
        changeCount(-cancelled);
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    m_pool.waitForDone();
    Dispatch::takeOver();
}

void OperationQueue::changeCount(int delta)
{
    quint64 generation = 0;
    int count = 0;
    {
        std::lock_guard lock(m_mutex);
        m_count += delta;
        count = m_count;
        generation = ++m_generation;
    }
    reportCount(generation, count);
}

void OperationQueue::reportCount(quint64 generation, int count)
{
    quint64 reported = m_reportedGeneration.load();
    // A failed exchange reloads reported; with 5 recorded, a thread bringing 4 gives up.
    do {
        if (reported >= generation)
            return;   // a newer count has been reported already
    } while (!m_reportedGeneration.compare_exchange_weak(reported, generation));
    std::shared_ptr<CountObserver> observer;
    {
        std::lock_guard lock(m_mutex);
        observer = m_observer;
    }
    // Called without the mutex, which operationCount() would lock again.
    if (observer && *observer)
        (*observer)(count);
}
