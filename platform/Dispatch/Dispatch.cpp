#include "Dispatch/Dispatch.h"

#include "Dispatch/HandOff.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <semaphore>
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

namespace {

class HandedOverCall : public QEvent
{
public:
    static QEvent::Type eventType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    HandedOverCall(std::function<void()> block, std::binary_semaphore* done)
        : QEvent(eventType())
        , m_block(std::move(block))
        , m_done(done)
    {
    }

    ~HandedOverCall() override
    {
        m_block = nullptr;
        if (m_done) {
            Dispatch::handOff();   // what the block did belongs to the waiting caller now
            m_done->release();
        }
    }

    void run()
    {
        if (m_block)
            m_block();
    }

private:
    std::function<void()> m_block;
    std::binary_semaphore* m_done;
};

class CallReceiver : public QObject
{
protected:
    bool event(QEvent* event) override
    {
        Dispatch::takeOver();   // before the event is read
        if (event->type() != HandedOverCall::eventType())
            return QObject::event(event);
        deleteLater();
        static_cast<HandedOverCall*>(event)->run();
        return true;
    }
};

} // namespace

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
    // A context object living on the target thread receives the call as a posted event. The event
    // is built in full before it is posted, so that the hand-off can be marked; a waiting caller
    // is released when the event is gone, delivered or discarded with its thread.
    std::binary_semaphore done(0);
    auto* context = new CallReceiver;
    context->moveToThread(thread);
    auto* call = new HandedOverCall(std::move(block), waitUntilDone ? &done : nullptr);
    handOff();
    QCoreApplication::postEvent(context, call);
    if (waitUntilDone) {
        done.acquire();
        takeOver();
    }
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

std::size_t Dispatch::remainingStackBytes()
{
    // The lowest address of this thread's stack, asked for once per thread.
    thread_local const char* const stackEnd = []() -> const char* {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0)
            return nullptr;
        void* lowest = nullptr;
        std::size_t size = 0;
        const bool isKnown = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
        pthread_attr_destroy(&attributes);
        return isKnown ? static_cast<const char*>(lowest) : nullptr;
    }();
    if (!stackEnd)
        return std::numeric_limits<std::size_t>::max();
    // The frame itself, not a local: a sanitizer may keep locals apart from the stack.
    const char* const here = static_cast<const char*>(__builtin_frame_address(0));
    return here > stackEnd ? std::size_t(here - stackEnd) : 0;
}

void Dispatch::runWithStackSize(std::size_t stackBytes, const std::function<void()>& block)
{
    std::exception_ptr failure;
    const std::unique_ptr<QThread> thread(QThread::create([&block, &failure] {
        try {
            block();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    thread->setStackSize(uint(std::min<std::size_t>(stackBytes, std::numeric_limits<uint>::max())));
    thread->start();
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}
