#pragma once

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Blocks run on worker threads of the queue's own pool, in the order they were added as far as
// the concurrency allows. The operation count (waiting plus running) is reported to an observer
// after every change, on the thread that changed it: the adding thread when it rises, the worker
// that finished the last block when it falls to 0. A report is never delivered after a newer one
// has begun.
class OperationQueue
{
public:
    using CountObserver = std::function<void(int operationCount)>;

    // maxConcurrentOperations <= 0: as many as the machine has cores.
    explicit OperationQueue(int maxConcurrentOperations = 0);
    // Cancels the blocks that have not started and waits for the running ones.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::function<void()> block);
    int operationCount() const;
    void setOperationCountObserver(CountObserver observer);

    // Blocks that have not started never run; running ones run on.
    void cancelAllOperations();
    // Must not be called by the thread the count observer waits for.
    void waitUntilAllOperationsAreFinished();

private:
    struct Operation;
    void changeCount(int delta);
    void reportCount(quint64 generation, int count);

    QThreadPool m_pool;
    mutable std::mutex m_mutex;
    int m_count = 0;                                // guarded by m_mutex
    quint64 m_generation = 0;                       // guarded by m_mutex
    std::vector<std::shared_ptr<Operation>> m_waiting;   // guarded by m_mutex
    std::shared_ptr<CountObserver> m_observer;      // guarded by m_mutex
    std::atomic<quint64> m_reportedGeneration = 0;
};
