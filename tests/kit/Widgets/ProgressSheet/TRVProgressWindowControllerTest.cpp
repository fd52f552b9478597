/*
 * Runs progress sheets over real operation queues and checks that the completion handler is called
 * once, on the main thread, with the right cancelled flag. Work runs on the queue's threads and
 * reports through a shared descriptor, while the controller shows the current descriptor in its
 * window and completes when the queue drains or the user cancels. Work has to be queued before the
 * sheet begins, because an empty queue completes at once. Most of the care goes into timing: tests
 * hold an operation open with an atomic flag, then run the event loop to see late deliveries.
 */
#include "ProgressSheet/PVProgressWindowController.h"
#include "ProgressSheet/TRVProgressWindow.h"
#include "ProgressSheet/TRVProgressWindowController.h"

#include "Bundle/Bundle.h"
#include "Dispatch/OperationQueue.h"
#include "NotificationCenter/NotificationCenter.h"

#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// An upper bound for a stuck run, not a delay: the waits return as soon as their condition holds.
constexpr int progressWaitTimeoutMilliseconds = 10000;

// Collects the warnings logged while it lives, from any thread.
class ProgressLogCapture
{
public:
    // The handler is global to the process and the previous one is kept in a single static, so
    // captures must not be nested. The fixture creates one for each test.
    ProgressLogCapture() { s_previous = qInstallMessageHandler(&ProgressLogCapture::handler); }
    ~ProgressLogCapture() { qInstallMessageHandler(s_previous); }

    static QStringList lines()
    {
        // Operations log from their own threads, so the list is copied under the lock and the
        // caller reads a snapshot.
        QMutexLocker locker(&s_mutex);
        return s_lines;
    }
    static void clear()
    {
        QMutexLocker locker(&s_mutex);
        s_lines.clear();
    }

private:
    // Static because Qt takes a plain function pointer, which is also why the state is static.
    // Messages of every type are stored, and none is passed on to the previous handler.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker locker(&s_mutex);
        s_lines << message;
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};

// Waits on this thread, without running the event loop, until the queue has drained.
bool waitUntilDrained(OperationQueue& queue)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(progressWaitTimeoutMilliseconds);
    while (queue.operationCount() > 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Sleeping instead of processing events leaves whatever the workers queued for this thread
        // undelivered, a state that the test of an early drained queue depends on.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ProgressSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lines are static and outlive each capture, so without this a test could match a
        // warning from the test before it.
        ProgressLogCapture::clear();
        documentWindow.resize(600, 400);
        documentWindow.show();
    }

    // Declared before the window, so it is installed before the window is built and removed only
    // after the window is destroyed.
    ProgressLogCapture log;
    QWidget documentWindow;
};

const QString noOperationsWarning = QStringLiteral("Warning: TRVProgressWindowController no operations in queue");

} // namespace

TEST_F(ProgressSheetTest, BeginningWithAnEmptyQueueWarnsAndCompletesOnceWithNo)
{
    auto controller = TRVProgressWindowController::create();
    std::vector<bool> completions;
    controller->beginProgressSheetForWindowCompletionHandler(&documentWindow,
                                                             [&](bool cancelled) { completions.push_back(cancelled); });
    // Checked before any event is processed, so the completion must have run inside the call
    // above.
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_TRUE(ProgressLogCapture::lines().contains(noOperationsWarning));
    // Asking isWindowLoaded first avoids calling window() on a controller that never loaded one.
    EXPECT_FALSE(controller->isWindowLoaded() && controller->window()->isVisible());
    // A second completion might still be waiting in the event queue; delivering the events lets
    // the count below catch it.
    ASSERT_TRUE(TestSupport::deliverQueuedEvents());
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(ProgressSheetTest, BeginningFromAWorkerThreadLogsAndNeverCompletes)
{
    auto controller = TRVProgressWindowController::create();
    // The queue needs work here, or the call could be taken for one with an empty queue instead of
    // one from the wrong thread.
    controller->operationQueue().addOperation([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    std::atomic<int> completions = 0;
    std::thread worker([&] {
        controller->beginProgressSheetForWindowCompletionHandler(&documentWindow, [&](bool) { ++completions; });
    });
    // Joining before the checks means the refusal has been logged and the worker no longer uses
    // the captured references.
    worker.join();
    EXPECT_TRUE(ProgressLogCapture::lines().contains(QStringLiteral(
        "-beginProgressSheetForWindow:completionHandler: It is not allowed to invoke this method from a concurrent thread.")));
    // Even after the work has ended and its events are delivered, the refused call must not
    // complete.
    ASSERT_TRUE(waitUntilDrained(controller->operationQueue()));
    ASSERT_TRUE(TestSupport::deliverQueuedEvents());
    EXPECT_EQ(completions.load(), 0);
}

TEST_F(ProgressSheetTest, ADeterminateRunCompletesOnceOnTheMainThreadAndTheSheetIsGone)
{
    auto controller = TRVProgressWindowController::create();
    const auto descriptor =
        controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(QStringLiteral("Export"), 1, 200, 1, false);
    // The descriptor is captured by value, so the operation does not depend on the local variable.
    // With 200 steps of at least 200 microseconds the work lasts at least 40 ms, which keeps the
    // queue busy while the sheet begins.
    controller->operationQueue().addOperation([descriptor] {
        for (int item = 1; item <= 200; ++item) {
            descriptor->setCurrentValue(item);
            descriptor->setProgressDescription(QStringLiteral("Item %1").arg(item));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Neither pointer keeps its object alive: the QPointer turns null when the window is deleted,
    // and the weak pointer expires with the last reference to the controller.
    QPointer<TRVProgressWindow> sheet = controller->window();
    std::weak_ptr<TRVProgressWindowController> weakController = controller;
    int completions = 0;
    bool onMainThread = false;
    // Starts as true so that the later check for false passes only if the completion wrote it.
    bool cancelledFlag = true;
    // The completion drops the only reference, as the document's commands do.
    controller->beginProgressSheetForWindowCompletionHandler(&documentWindow, [&](bool cancelled) {
        ++completions;
        onMainThread = QThread::currentThread() == qApp->thread();
        cancelledFlag = cancelled;
        // The controller loses its last local reference while its own handler is running, so it
        // has to stay usable until the handler has returned.
        controller.reset();
    });
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &documentWindow);

    // This wait runs the event loop, through which the end of the queue reaches the main thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return completions > 0; }, progressWaitTimeoutMilliseconds));
    ASSERT_TRUE(TestSupport::deliverQueuedEvents());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(cancelledFlag);
    // The controller must be gone by now; a leftover reference, such as one held by a pending
    // callback, would show here. The sheet may be deleted already or just hidden.
    EXPECT_TRUE(weakController.expired());
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_TRUE(documentWindow.findChildren<TRVProgressWindow*>().isEmpty());
}

TEST_F(ProgressSheetTest, AQueueThatDrainsBeforeTheSheetBeginsCompletesExactlyOnce)
{
    // The first round destroys the controller inside its completion, with the notice of the
    // drained queue possibly still on its way. The second keeps it, so that the notice finds a
    // live controller which must not complete again.
    for (bool releaseInCompletion : {true, false}) {
        SCOPED_TRACE(releaseInCompletion ? "released in the completion" : "kept");
        // The outcome depends on thread timing, so one passing attempt would say little.
        for (int attempt = 0; attempt < 20; ++attempt) {
            auto controller = TRVProgressWindowController::create();
            controller->setupAsIndeterminateWithTitleAllowCancel(QStringLiteral("Mail"), false);
            controller->operationQueue().addOperation([] {});
            // The queue is empty from here on, but no event has been processed, so news of the
            // drain cannot have been handled before the sheet begins.
            ASSERT_TRUE(waitUntilDrained(controller->operationQueue()));
            int completions = 0;
            controller->beginProgressSheetForWindowCompletionHandler(&documentWindow, [&](bool cancelled) {
                EXPECT_FALSE(cancelled);
                ++completions;
                if (releaseInCompletion)
                    controller.reset();
            });
            ASSERT_TRUE(TestSupport::deliverQueuedEvents());   // the pass of the drained queue arrives
            EXPECT_EQ(completions, 1);
            // In the releasing round the pointer is null by now, and only the kept controller can
            // be asked about its window.
            if (controller) {
                EXPECT_FALSE(controller->isWindowLoaded() && controller->window()->isVisible());
            }
        }
    }
}

TEST_F(ProgressSheetTest, CancelEndsTheRunOnceAndTheNextRunObservesOnce)
{
    auto controller = TRVProgressWindowController::create();
    const auto descriptor =
        controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(QStringLiteral("Sequence"), 1, 10, 1, true);
    // A second descriptor on top of the first, to show that cancelling reaches the whole stack and
    // not only the current one.
    const auto pushed = std::make_shared<TRVProgressDescriptor>(QString(), QString(), true);
    controller->addProgressDescriptor(pushed);
    std::atomic<bool> sawCancel = false;
    // The operation ends only when its descriptor is cancelled, or at the deadline if that never
    // happens, so the run cannot finish by itself before the click. It writes to a local by
    // reference, which is why the test waits for the flag further down.
    controller->operationQueue().addOperation([descriptor, &sawCancel] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(progressWaitTimeoutMilliseconds);
        while (!descriptor->isCancelled() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawCancel = descriptor->isCancelled();
    });
    std::vector<bool> completions;
    controller->beginProgressSheetForWindowCompletionHandler(&documentWindow,
                                                             [&](bool cancelled) { completions.push_back(cancelled); });
    QPushButton* cancelButton = controller->window()->cancelButton;
    ASSERT_TRUE(cancelButton->isVisible());
    ASSERT_TRUE(cancelButton->isEnabled());
    // The click is delivered by the event loop of the wait below. With the button as context
    // object, the timer does nothing if the button has been destroyed.
    QTimer::singleShot(20, cancelButton, &QPushButton::click);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.empty(); }, progressWaitTimeoutMilliseconds));
    // The worker sees the cancellation on its own schedule, which a loaded machine can delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sawCancel.load(); }, progressWaitTimeoutMilliseconds));
    ASSERT_TRUE(TestSupport::deliverQueuedEvents());
    // The queue also drains after the cancellation. That must not add a second entry with false.
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_TRUE(descriptor->isCancelled());
    EXPECT_TRUE(pushed->isCancelled());
    EXPECT_FALSE(cancelButton->isEnabled());
    // After a run the controller stops observing and drops its descriptors, which lets the same
    // controller serve another run.
    EXPECT_FALSE(controller->isObservingNotifications());
    EXPECT_EQ(controller->progressDescriptorCount(), 0);

    // A second run: one will-begin notification pushes exactly one descriptor.
    controller->setupAsIndeterminateWithTitleAllowCancel(QStringLiteral("Again"), false);
    std::atomic<bool> release = false;
    // Holds the queue open until the notification has been posted and counted.
    controller->operationQueue().addOperation([&release] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(progressWaitTimeoutMilliseconds);
        while (!release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    completions.clear();
    controller->beginProgressSheetForWindowCompletionHandler(&documentWindow,
                                                             [&](bool cancelled) { completions.push_back(cancelled); });
    EXPECT_TRUE(controller->isObservingNotifications());
    PVProgressWindowController::postWillBeginProcessingWithTitleInfoTextAllowCancel(
        NotificationCenter::defaultCenter(), QStringLiteral("Step"), QString(), false);
    // The set-up gives one descriptor and the notification pushes one more. An observer left over
    // from the first run would have handled the same notification again and made it three.
    EXPECT_EQ(controller->progressDescriptorCount(), 2);
    // The operation waits for this flag, so setting it after the wait below would hold the run
    // until the deadline.
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completions.empty(); }, progressWaitTimeoutMilliseconds));
    EXPECT_EQ(completions, std::vector<bool>{false});
}

// A Return pressed while a long run goes on must not stop it; Escape and the button do.
TEST_F(ProgressSheetTest, ReturnLeavesTheRunGoingAndEscapeCancelsIt)
{
    // Return and Enter are separate key codes in Qt, the latter belonging to the keypad, so both
    // are tried.
    const struct
    {
        Qt::Key key;
        bool cancels;
    } rows[] = {{Qt::Key_Return, false}, {Qt::Key_Enter, false}, {Qt::Key_Escape, true}};
    documentWindow.activateWindow();
    // Keyboard focus follows the active window, so the key checks mean nothing until the window
    // system has activated it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&documentWindow));
    for (const auto& row : rows) {
        SCOPED_TRACE(QKeySequence(row.key).toString().toStdString());
        auto controller = TRVProgressWindowController::create();
        const auto descriptor = controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
            QStringLiteral("Run"), 1, 10, 1, true);
        std::atomic<bool> release = false;
        controller->operationQueue().addOperation([descriptor, &release] {
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(progressWaitTimeoutMilliseconds);
            // The operation leaves on release or on cancellation, so it ends in the Escape row as
            // well as in the other two.
            while (!release && !descriptor->isCancelled() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        bool completed = false;
        controller->beginProgressSheetForWindowCompletionHandler(&documentWindow, [&](bool) { completed = true; });
        TRVProgressWindow* sheet = controller->window();
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return QApplication::activeWindow() == sheet; }));
        // The key goes to the focused widget as a real press would, or to the sheet itself if
        // nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, row.key);
        ASSERT_TRUE(TestSupport::deliverQueuedEvents());
        // Checked before the release, while the operation still runs, so a cancelled state can
        // only come from the key.
        EXPECT_EQ(descriptor->isCancelled(), row.cancels);
        release = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }, progressWaitTimeoutMilliseconds));
    }
}

TEST_F(ProgressSheetTest, SetUpGivesTheDefaultTitleAndTheInitialValue)
{
    auto controller = TRVProgressWindowController::create();
    const QString localizedDefault =
        Bundle::mainBundle().localizedString(QStringLiteral("DefaultTitle"), QStringLiteral("TRVProgressWindow"));
    // Comparing with the key tells a real translation from a lookup that merely returned its key.
    // Otherwise the title checks below could pass without a string table.
    ASSERT_NE(localizedDefault, QStringLiteral("DefaultTitle")) << "the string table is missing";
    EXPECT_EQ(controller->currentProgressDescriptor()->title(), localizedDefault);

    const auto indeterminate = controller->setupAsIndeterminateWithTitleAllowCancel(QString(), false);
    EXPECT_EQ(indeterminate->title(), localizedDefault);
    // The info text is derived from the title by adding an ellipsis, U+2026, so an empty title
    // gives the default title with an ellipsis.
    EXPECT_EQ(indeterminate->infoText(), localizedDefault + QChar(0x2026));
    EXPECT_TRUE(indeterminate->isIndeterminate());

    const auto atMinimum = controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(QString(), 1, 10, 1, false);
    EXPECT_EQ(atMinimum->currentValue(), 1.0);
    // Setting up again replaces the descriptor instead of stacking another one, so the count stays
    // at 1 after two calls.
    EXPECT_EQ(controller->progressDescriptorCount(), 1);
    const auto atFive = controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(QStringLiteral("T"), 1, 10, 5, false);
    EXPECT_EQ(atFive->currentValue(), 5.0);
    EXPECT_EQ(atFive->infoText(), QStringLiteral("T\u2026"));
}

TEST_F(ProgressSheetTest, TheBarShowsTheClampedValueAndTheCancelButtonFollowsTheDescriptor)
{
    auto controller = TRVProgressWindowController::create();
    TRVProgressWindow* window = controller->window();
    // Taken from a fresh window that no controller has touched, because the controller moves this
    // edge when it hides the cancel button.
    const int laidOutRight = TRVProgressWindow().progressIndicator->geometry().right();
    const auto descriptor = controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel({}, 1, 10, 1, false);

    // The range is 1 to 10, so 12 is shown as the maximum and 0 as the minimum. Only the bar is
    // clamped: the descriptor still reports 0.
    descriptor->setCurrentValue(12);
    controller->updateGUI();
    EXPECT_EQ(window->progressIndicator->value(), window->progressIndicator->maximum());
    descriptor->setCurrentValue(0);
    controller->updateGUI();
    EXPECT_EQ(window->progressIndicator->value(), window->progressIndicator->minimum());
    EXPECT_EQ(descriptor->currentValue(), 0.0);

    const QRect bar = window->progressIndicator->geometry();
    const QRect button = window->cancelButton->geometry();
    EXPECT_TRUE(window->cancelButton->isHidden());
    // With the button hidden, the bar stretches over its place and ends at the button's right
    // edge.
    EXPECT_EQ(bar.x() + bar.width(), button.x() + button.width());

    // No updateGUI follows: with the window loaded, the set-up itself must refresh the bar and the
    // button. The bar's right edge has to return to its original place.
    controller->setupAsIndeterminateWithTitleAllowCancel({}, true);
    EXPECT_EQ(window->progressIndicator->geometry().right(), laidOutRight);
    EXPECT_FALSE(window->cancelButton->isHidden());
    EXPECT_TRUE(window->cancelButton->isEnabled());
    // QProgressBar shows its busy animation when minimum and maximum are both 0.
    EXPECT_EQ(window->progressIndicator->maximum(), 0) << "an indeterminate bar";
}

// Without an image the texts and the bar begin at the window's left margin; with one, beside it.
// Their right edges stay where they were laid out.
TEST_F(ProgressSheetTest, WithoutAnImageTheTextsBeginAtTheLeftEdge)
{
    auto controller = TRVProgressWindowController::create();
    TRVProgressWindow* window = controller->window();
    // An untouched window that supplies the original geometry for the comparisons below.
    const TRVProgressWindow laidOut;
    const auto descriptor = controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
        QStringLiteral("Exporting PDF Document"), 1, 3, 1, false);
    controller->updateGUI();
    const QList<QWidget*> texts = {window->infoTextField, window->progressIndicator,
                                   window->progressDescriptionTextField};
    EXPECT_TRUE(window->imageView->isHidden());
    for (const QWidget* view : texts)
        EXPECT_EQ(view->x(), laidOut.imageView->x());
    // The left edge moved while the right one stayed, so the field became wider and was not just
    // shifted.
    EXPECT_EQ(window->infoTextField->geometry().right(), laidOut.infoTextField->geometry().right());
    EXPECT_EQ(window->progressDescriptionTextField->geometry().right(),
              laidOut.progressDescriptionTextField->geometry().right());

    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkGreen);
    descriptor->setImage(image);
    // The image reaches the window through this call, which also moves the views back beside it.
    controller->updateGUI();
    EXPECT_FALSE(window->imageView->isHidden());
    for (const QWidget* view : texts)
        EXPECT_GT(view->x(), window->imageView->geometry().right());
    // The whole rectangle is compared, so an earlier shift to the left must be undone completely.
    EXPECT_EQ(window->infoTextField->geometry(), laidOut.infoTextField->geometry());
}

TEST_F(ProgressSheetTest, ABarFirstShownForADeterminateRunFollowsItsValue)
{
    // Set up before the window exists, as commands do: the bar never was a busy one.
    auto controller = TRVProgressWindowController::create();
    const auto descriptor = controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel({}, 1, 5, 1, false);
    TRVProgressWindow* window = controller->window();
    descriptor->setCurrentValue(3);
    controller->updateGUI();
    const QProgressBar* bar = window->progressIndicator;
    // 3 lies halfway between 1 and 5. Both sides are in the bar's own units, so the check holds
    // whatever scale the controller gives the bar.
    EXPECT_EQ(bar->value() - bar->minimum(), (bar->maximum() - bar->minimum()) / 2);
}

TEST_F(ProgressSheetTest, PushedDescriptorsInheritTextsAndNotificationsChangeOnlyTheirKeys)
{
    auto controller = TRVProgressWindowController::create();
    const auto base = controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(QStringLiteral("Export"), 0, 10, 0, false);
    // The empty title and info text are to be filled from the descriptor below it on the stack,
    // while the range of 0 to 100 stays its own.
    const auto pushed = std::make_shared<TRVProgressDescriptor>(QString(), QString(), 0, 100, false);
    controller->addProgressDescriptor(pushed);
    EXPECT_EQ(pushed->title(), QStringLiteral("Export"));
    EXPECT_EQ(pushed->infoText(), QStringLiteral("Export\u2026"));
    EXPECT_EQ(controller->currentProgressDescriptor(), pushed);

    // Notifications are followed while the queue has work.
    std::atomic<bool> release = false;
    controller->operationQueue().addOperation([&release] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(progressWaitTimeoutMilliseconds);
        while (!release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // The checks follow without an event loop, so the notification has to take effect within the
    // call. Only the two keys in the map may change.
    PVProgressWindowController::postUpdateProgressDescriptorChange(
        NotificationCenter::defaultCenter(), pushed,
        {{QStringLiteral("currentValue"), 42.0}, {QStringLiteral("progressDescription"), QStringLiteral("Page 42")}});
    EXPECT_EQ(pushed->currentValue(), 42.0);
    EXPECT_EQ(pushed->progressDescription(), QStringLiteral("Page 42"));
    EXPECT_EQ(pushed->title(), QStringLiteral("Export"));
    EXPECT_EQ(pushed->infoText(), QStringLiteral("Export\u2026"));
    EXPECT_EQ(pushed->maxValue(), 100.0);

    PVProgressWindowController::postDidEndProcessingWithProgressDescriptor(NotificationCenter::defaultCenter(), pushed);
    // Ending the pushed descriptor takes it off the stack, and the one beneath becomes current
    // again.
    EXPECT_EQ(controller->currentProgressDescriptor(), base);
    release = true;
    // The operation refers to the local flag, so it has to finish before the test returns.
    ASSERT_TRUE(waitUntilDrained(controller->operationQueue()));
}

TEST_F(ProgressSheetTest, TheModalFormReturnsAfterItsSingleCompletion)
{
    auto controller = TRVProgressWindowController::create();
    controller->setupAsIndeterminateWithTitleAllowCancel(QStringLiteral("Mail"), false);
    controller->operationQueue().addOperation([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    // Never wait forever: end a modal window that is still up after the timeout.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
        // Ending the dialog from the timer works because timers still fire in the nested event
        // loop of the modal window.
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->done(QDialog::Rejected);
    });
    safety.start(progressWaitTimeoutMilliseconds);
    int completions = 0;
    // The call blocks until the run is over, and the handler drops the last reference meanwhile,
    // so the controller must survive until the call has returned.
    controller->showProgressWindowWithCompletionHandler([&](bool cancelled) {
        EXPECT_FALSE(cancelled);
        ++completions;
        controller.reset();
    });
    // A single-shot timer is inactive once it has fired, so an active one proves that the window
    // closed without its help.
    EXPECT_TRUE(safety.isActive()) << "the modal window did not end by itself";
    ASSERT_TRUE(TestSupport::deliverQueuedEvents());
    EXPECT_EQ(completions, 1);
}
