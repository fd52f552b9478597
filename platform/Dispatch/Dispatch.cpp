#include "Dispatch/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

struct DelayedCall::State
{
    std::function<void()> block;
    std::chrono::nanoseconds delay{0};
    QElapsedTimer sinceScheduled;
    // Held while the block runs; recursive so that the block may cancel its own call.
    std::recursive_mutex mutex;
    bool pending = true;          // guarded by mutex
    QObject* context = nullptr;   // owns the timer; guarded by mutex, null once its deletion is under way

    void fire();
    void arm(std::shared_ptr<State> self, QObject* context);
};

DelayedCall::DelayedCall(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

void DelayedCall::cancel() const
{
    if (!m_state)
        return;
    std::lock_guard lock(m_state->mutex);
    m_state->pending = false;
    m_state->block = nullptr;   // release what the block holds now, not when the timer comes
    // Stop the timer too: at once on its own thread, through the event loop from another.
    if (QObject* context = std::exchange(m_state->context, nullptr)) {
        if (context->thread() == QThread::currentThread())
            delete context;
        else
            context->deleteLater();
    }
}

bool DelayedCall::isPending() const
{
    if (!m_state)
        return false;
    std::lock_guard lock(m_state->mutex);
    return m_state->pending;
}

void DelayedCall::State::arm(std::shared_ptr<State> self, QObject* context)
{
    const qint64 remainingNs = delay.count() - sinceScheduled.nsecsElapsed();
    // Whole milliseconds rounded up: a timer never fires before the delay has passed.
    const int remainingMs = remainingNs > 0 ? int(std::min<qint64>((remainingNs + 999'999) / 1'000'000, INT_MAX)) : 0;
    QTimer::singleShot(remainingMs, Qt::PreciseTimer, context, [self = std::move(self), context] {
        if (self->sinceScheduled.nsecsElapsed() < self->delay.count()) {
            self->arm(self, context);
            return;
        }
        self->fire();
    });
}

void DelayedCall::State::fire()
{
    std::lock_guard lock(mutex);
    if (QObject* timerContext = std::exchange(context, nullptr))
        timerContext->deleteLater();
    if (!pending)
        return;
    pending = false;
    // Moved out first: the block may cancel its own call, which clears the stored block.
    const std::function<void()> running = std::move(block);
    block = nullptr;
    if (running)
        running();
}

namespace Dispatch {

bool isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}

void runOnMainThread(std::function<void()> block, bool waitUntilDone)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        if (block)
            block();
        return;
    }
    runOnThread(application->thread(), std::move(block), waitUntilDone);
}

void runOnThread(QThread* thread, std::function<void()> block, bool waitUntilDone)
{
    Q_ASSERT(thread);
    if (waitUntilDone && thread == QThread::currentThread()) {
        if (block)
            block();
        return;
    }
    // A context object living on the target thread makes the queued call run there.
    auto* context = new QObject;
    context->moveToThread(thread);
    QMetaObject::invokeMethod(
        context,
        [context, block = std::move(block)] {
            context->deleteLater();
            if (block)
                block();
        },
        waitUntilDone ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void runInBackground(std::function<void()> block)
{
    std::thread([block = std::move(block)] {
        if (block)
            block();
    }).detach();
}

DelayedCall runAfterDelay(double delaySeconds, std::function<void()> block)
{
    auto state = std::make_shared<DelayedCall::State>();
    state->block = std::move(block);
    const double delayNs = std::isfinite(delaySeconds) ? std::clamp(delaySeconds, 0.0, 1.0e6) * 1e9 : 0.0;
    state->delay = std::chrono::nanoseconds(qint64(delayNs));
    state->sinceScheduled.start();
    // The timer's context lives on this thread, so the block runs on this thread's event loop.
    state->context = new QObject;
    state->arm(state, state->context);
    return DelayedCall(std::move(state));
}

} // namespace Dispatch
