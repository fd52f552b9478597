/*
 * Registers handlers with a notification center, posts to it and compares the record of calls with
 * the one expected. The observer objects returned by addObserver hold the registrations, so their
 * scope and their remove() decide who is called, even in the middle of a post or after the center
 * is gone. The last tests with handlers post from a second thread: a plain observer runs on the
 * posting thread, while one that asks for the main thread waits for the event loop there.
 */
#include "NotificationCenter/NotificationCenter.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const QString didChange = QStringLiteral("TestDidChange");
const QString didClose = QStringLiteral("TestDidClose");

} // namespace

TEST(NotificationCenter, DeliversByNameAndSenderInOrder)
{
    NotificationCenter center;
    int sender = 0;
    int otherSender = 0;
    QStringList calls;
    // The returned observer must be kept in a variable: its destruction ends the registration, and
    // the handler would not be called.
    const NotificationObserver byName = center.addObserver(didChange, nullptr, [&](const Notification& n) {
        calls.append(QStringLiteral("name:") + n.userInfo.value(QStringLiteral("key")).toString());
    });
    const NotificationObserver bySender = center.addObserver(didChange, &sender, [&](const Notification& n) {
        EXPECT_EQ(n.object, &sender);
        calls.append(QStringLiteral("sender"));
    });
    // An empty name and a null sender leave both filters open, so this handler sees didClose as
    // well.
    const NotificationObserver everything = center.addObserver(QString(), nullptr, [&](const Notification& n) {
        calls.append(QStringLiteral("all:") + n.name);
    });

    center.postNotification(didChange, &sender, {{QStringLiteral("key"), QStringLiteral("v")}});
    // Handlers run in the order they were added.
    EXPECT_EQ(calls, (QStringList{"name:v", "sender", "all:TestDidChange"}));
    calls.clear();
    center.postNotification(didChange, &otherSender);
    center.postNotification(didClose, &sender);
    // The first post carries no user info, so the missing key reads as an empty string and gives
    // "name:". Its sender has another address, which leaves out the bySender handler; the didClose
    // post matches only the open one.
    EXPECT_EQ(calls, (QStringList{"name:", "all:TestDidChange", "all:TestDidClose"}));
}

TEST(NotificationCenter, RemovedObserversAreNotCalled)
{
    NotificationCenter center;
    int calls = 0;
    {
        // The registration ends with this block, so the post after it must leave the count at 1.
        const NotificationObserver scoped = center.addObserver(didChange, nullptr, [&](const Notification&) { ++calls; });
        center.postNotification(didChange, nullptr);
    }
    center.postNotification(didChange, nullptr);
    EXPECT_EQ(calls, 1);

    NotificationObserver explicitRemoval = center.addObserver(didChange, nullptr, [&](const Notification&) { ++calls; });
    explicitRemoval.remove();
    EXPECT_FALSE(explicitRemoval.isRegistered());
    center.postNotification(didChange, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, ObserversMayBeRemovedWhileDelivering)
{
    NotificationCenter center;
    QStringList calls;
    // Declared ahead of the first observer because that one's handler captures it by reference; it
    // is filled in only after the handler has been added.
    NotificationObserver second;
    NotificationObserver first = center.addObserver(didChange, nullptr, [&](const Notification&) {
        calls.append(QStringLiteral("first"));
        // The handler is still running when its own registration goes, and the next line uses its
        // captures, so the center has to keep the callable alive until it returns.
        first.remove();    // itself
        second.remove();   // one that this very post has yet to reach
    });
    second = center.addObserver(didChange, nullptr, [&](const Notification&) { calls.append(QStringLiteral("second")); });
    NotificationObserver third = center.addObserver(didChange, nullptr, [&](const Notification&) {
        calls.append(QStringLiteral("third"));
        center.postNotification(didClose, nullptr);   // posting from a handler is fine too
    });

    center.postNotification(didChange, nullptr);
    center.postNotification(didChange, nullptr);
    // The first post gives "first" and "third", the second only "third", since both other
    // observers are gone by then.
    EXPECT_EQ(calls, (QStringList{"first", "third", "third"}));
}

TEST(NotificationCenter, ObserverMayOutliveItsCenter)
{
    NotificationObserver observer;
    {
        NotificationCenter center;
        observer = center.addObserver(didChange, nullptr, [](const Notification&) {});
    }
    // The center was destroyed with the block above, so removal has to cope without it.
    observer.remove();
    EXPECT_FALSE(observer.isRegistered());
}

TEST(NotificationCenter, DeliversOnTheMainThreadWhereAsked)
{
    NotificationCenter center;
    QThread* const mainThread = QCoreApplication::instance()->thread();
    // Atomic because the handlers write from one thread while the test reads from another.
    std::atomic<QThread*> postingThreadHandler = nullptr;
    std::atomic<QThread*> mainThreadHandler = nullptr;
    const NotificationObserver onPoster = center.addObserver(didChange, nullptr, [&](const Notification&) {
        postingThreadHandler = QThread::currentThread();
    });
    const NotificationObserver onMain = center.addObserver(didChange, nullptr, [&](const Notification& n) {
        // The user info has to travel with the queued delivery: the posting thread has ended by
        // the time this handler runs.
        EXPECT_EQ(n.userInfo.value(QStringLiteral("n")).toInt(), 7);
        mainThreadHandler = QThread::currentThread();
    }, NotificationCenter::Delivery::MainThread);

    std::thread worker([&] { center.postNotification(didChange, nullptr, {{QStringLiteral("n"), 7}}); });
    // After the join the direct handler has surely run, while the queued one cannot have, as the
    // main thread has not returned to its event loop.
    worker.join();
    EXPECT_NE(postingThreadHandler.load(), mainThread);
    EXPECT_EQ(mainThreadHandler.load(), nullptr);   // waits for the main thread's event loop
    EXPECT_TRUE(QTest::qWaitFor([&] { return mainThreadHandler.load() != nullptr; }, 5000));
    EXPECT_EQ(mainThreadHandler.load(), mainThread);

    // Posted on the main thread, the main-thread observer is called at once.
    mainThreadHandler = nullptr;
    center.postNotification(didChange, nullptr, {{QStringLiteral("n"), 7}});
    EXPECT_EQ(mainThreadHandler.load(), mainThread);
}

TEST(NotificationCenter, RemovalBeforeMainThreadDeliveryCancelsIt)
{
    NotificationCenter center;
    std::atomic<int> calls = 0;
    NotificationObserver onMain = center.addObserver(didChange, nullptr, [&](const Notification&) { ++calls; },
                                                     NotificationCenter::Delivery::MainThread);
    std::thread worker([&] { center.postNotification(didChange, nullptr); });
    worker.join();
    // The delivery was requested before this removal but has not run yet; the event processing
    // below would bring it out if it were still alive.
    onMain.remove();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls.load(), 0);
}

TEST(NotificationCenter, DefaultCenterIsOne)
{
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}
