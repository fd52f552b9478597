#include "Dispatch/Dispatch.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Dispatch, DelayedBlockRunsOnceOnTheSchedulingThreadAfterTheDelay)
{
    QElapsedTimer clock;
    clock.start();
    std::atomic<int> runs = 0;
    qint64 ranAfterMs = -1;
    QThread* ranOn = nullptr;
    const DelayedCall call = Dispatch::runAfterDelay(0.1, [&] {
        ++runs;
        ranAfterMs = clock.elapsed();
        ranOn = QThread::currentThread();
    });
    EXPECT_TRUE(call.isPending());
    EXPECT_EQ(runs.load(), 0);   // never at once, even when the loop is free

    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.load() > 0; }, 5000));
    EXPECT_GE(ranAfterMs, 100);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
    EXPECT_FALSE(call.isPending());

    // Once only: a later call that runs after it proves the loop went on.
    bool later = false;
    Dispatch::runAfterDelay(0.05, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 5000));
    EXPECT_EQ(runs.load(), 1);
}

TEST(Dispatch, CancelledDelayedBlockNeverRuns)
{
    int cancelledRuns = 0;
    bool sentinelRan = false;
    DelayedCall cancelled = Dispatch::runAfterDelay(0.05, [&] { ++cancelledRuns; });
    const DelayedCall copy = cancelled;
    copy.cancel();   // any copy of the call cancels it
    EXPECT_FALSE(cancelled.isPending());
    // Scheduled after, with a longer delay: when it has run, the cancelled one's time has long passed.
    Dispatch::runAfterDelay(0.15, [&] { sentinelRan = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentinelRan; }, 5000));
    EXPECT_EQ(cancelledRuns, 0);

    // Cancelling another call, or none, leaves a call alone.
    bool kept = false;
    const DelayedCall keptCall = Dispatch::runAfterDelay(0.01, [&] { kept = true; });
    DelayedCall().cancel();
    Dispatch::runAfterDelay(1, [] {}).cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept; }, 5000));
}

TEST(Dispatch, DelayedBlockMayCancelItself)
{
    int runs = 0;
    DelayedCall call;
    call = Dispatch::runAfterDelay(0, [&] {
        ++runs;
        call.cancel();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    // Scheduled after the first run: when it has run, a second run would have come first.
    bool sentinelRan = false;
    Dispatch::runAfterDelay(0, [&] { sentinelRan = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentinelRan; }, 5000));
    EXPECT_EQ(runs, 1);
}

TEST(Dispatch, WaitingForTheMainThreadFromTheMainThreadRunsAtOnce)
{
    bool ran = false;
    Dispatch::runOnMainThread([&] { ran = true; }, true);
    EXPECT_TRUE(ran);

    bool queued = false;
    Dispatch::runOnMainThread([&] { queued = true; }, false);
    EXPECT_FALSE(queued);   // handed to the event loop
    ASSERT_TRUE(QTest::qWaitFor([&] { return queued; }, 5000));
}

TEST(Dispatch, WorkerWaitsForTheMainThread)
{
    QThread* const mainThread = QCoreApplication::instance()->thread();
    std::atomic<QThread*> ranOn = nullptr;
    std::atomic<bool> workerSawResult = false;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        Dispatch::runOnMainThread([&] { ranOn = QThread::currentThread(); }, true);
        workerSawResult = ranOn.load() == mainThread;   // returned only after the block ran
        done = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_TRUE(workerSawResult.load());
    EXPECT_TRUE(Dispatch::isMainThread());
}

TEST(Dispatch, RunsOnAThreadWithAnEventLoopAndInTheBackground)
{
    QThread thread;
    thread.start();
    std::atomic<QThread*> ranOn = nullptr;
    Dispatch::runOnThread(&thread, [&] { ranOn = QThread::currentThread(); }, true);
    EXPECT_EQ(ranOn.load(), &thread);
    thread.quit();
    thread.wait();

    std::atomic<bool> inBackground = false;
    std::atomic<bool> ran = false;
    Dispatch::runInBackground([&] {
        inBackground = !Dispatch::isMainThread();
        ran = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, 5000));
    EXPECT_TRUE(inBackground.load());
}
