#include "Dispatch/Dispatch.h"
#include "Dispatch/OperationQueue.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <mutex>

TEST(OperationQueue, ReportsTheCountAndCancelsWaitingBlocks)
{
    std::mutex mutex;
    std::vector<int> reports;
    std::vector<QThread*> reportThreads;
    QStringList ran;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> firstStarted;

    OperationQueue queue(1);
    queue.setOperationCountObserver([&](int count) {
        std::lock_guard lock(mutex);
        reports.push_back(count);
        reportThreads.push_back(QThread::currentThread());
    });
    queue.addOperation([&] {
        firstStarted.set_value();
        released.wait();
        std::lock_guard lock(mutex);
        ran.append(QStringLiteral("first"));
    });
    firstStarted.get_future().wait();
    queue.addOperation([&] { ran.append(QStringLiteral("second")); });
    queue.addOperation([&] { ran.append(QStringLiteral("third")); });
    EXPECT_EQ(queue.operationCount(), 3);

    queue.cancelAllOperations();   // the running block runs on
    EXPECT_EQ(queue.operationCount(), 1);
    release.set_value();
    queue.waitUntilAllOperationsAreFinished();

    EXPECT_EQ(queue.operationCount(), 0);
    EXPECT_EQ(ran, QStringList{QStringLiteral("first")});
    EXPECT_EQ(reports, (std::vector<int>{1, 2, 3, 1, 0}));
    // The fall to 0 is reported by the worker that finished the last block.
    EXPECT_NE(reportThreads.back(), QCoreApplication::instance()->thread());
}

TEST(OperationQueue, EmptyQueueCanHandOverToTheMainThreadWhileItWaits)
{
    // How a progress sheet learns that the work is done: the last worker waits for the main thread.
    OperationQueue queue;
    std::atomic<bool> completedOnMain = false;
    queue.setOperationCountObserver([&](int count) {
        if (count == 0)
            Dispatch::runOnMainThread([&] { completedOnMain = Dispatch::isMainThread(); }, true);
    });
    // Held until all are added, so that the count falls to 0 once.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    for (int i = 0; i < 4; ++i)
        queue.addOperation([released] { released.wait(); });
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return completedOnMain.load(); }, 5000));
}
