/*
 * Keeps a list of observer records and calls the matching ones for each post. The center owns the
 * list and observers refer to it weakly, so an observer may outlive its center. A record is shared
 * by its observer, the list and posts in progress. The list's mutex guards membership, while each
 * record's callMutex guards its registered flag and its running handler.
 */
#include "NotificationCenter/NotificationCenter.h"

#include "Dispatch/Dispatch.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>
#include <vector>

struct NotificationObserver::Record
{
    QString name;
    const void* object = nullptr;
    NotificationCenter::Handler handler;
    NotificationCenter::Delivery delivery = NotificationCenter::Delivery::PostingThread;
    // Held while the handler runs; recursive so that a handler may remove observers, itself included.
    std::recursive_mutex callMutex;
    bool registered = true;   // guarded by callMutex

    bool matches(const Notification& notification) const
    {
        return (name.isEmpty() || name == notification.name) && (!object || object == notification.object);
    }

    void call(const Notification& notification)
    {
        // Testing the flag and running the handler under one lock leaves no gap for remove() in
        // between; it also makes posts from several threads take turns on this observer.
        std::lock_guard lock(callMutex);
        if (registered)
            handler(notification);
    }
};

struct NotificationObserver::State
{
    std::mutex mutex;
    std::vector<std::shared_ptr<Record>> records;
};

NotificationObserver::NotificationObserver(std::weak_ptr<State> state, std::shared_ptr<Record> record)
    : m_state(std::move(state))
    , m_record(std::move(record))
{
}

NotificationObserver& NotificationObserver::operator=(NotificationObserver&& other) noexcept
{
    if (this != &other) {
        // Unregisters the observer held so far; otherwise its record would stay listed with no
        // owner to remove it.
        remove();
        m_state = std::move(other.m_state);
        m_record = std::move(other.m_record);
    }
    return *this;
}

NotificationObserver::~NotificationObserver()
{
    remove();
}

void NotificationObserver::remove()
{
    // Null after default construction, a move or an earlier remove(), so repeated calls do
    // nothing.
    if (!m_record)
        return;
    if (const std::shared_ptr<State> state = m_state.lock()) {
        std::lock_guard lock(state->mutex);
        std::erase(state->records, m_record);
    }
    {
        // A post may have copied the record before it was erased, so the flag must stop that call
        // too. The list's lock is already released: waiting here with it held would deadlock with
        // a running handler that posts or adds.
        std::lock_guard lock(m_record->callMutex);
        m_record->registered = false;
    }
    m_record.reset();
    m_state.reset();
}

bool NotificationObserver::isRegistered() const
{
    return m_record != nullptr;
}

NotificationCenter::NotificationCenter()
    : m_state(std::make_shared<NotificationObserver::State>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationObserver NotificationCenter::addObserver(const QString& name, const void* object, Handler handler,
                                                     Delivery delivery)
{
    auto record = std::make_shared<NotificationObserver::Record>();
    record->name = name;
    record->object = object;
    record->handler = std::move(handler);
    record->delivery = delivery;
    {
        std::lock_guard lock(m_state->mutex);
        // Listed only once filled in, since another thread may post as soon as the lock is
        // released.
        m_state->records.push_back(record);
    }
    return NotificationObserver(m_state, std::move(record));
}

void NotificationCenter::postNotification(const Notification& notification)
{
    // Deliver to the observers registered when the post began, outside the list's lock, so that
    // handlers may post, add and remove.
    std::vector<std::shared_ptr<NotificationObserver::Record>> recipients;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto& record : m_state->records) {
            if (record->matches(notification))
                recipients.push_back(record);
        }
    }
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application there is no main thread to hand over to, so handlers run at once on
    // the posting thread.
    const bool onMainThread = !application || QThread::currentThread() == application->thread();
    for (const auto& record : recipients) {
        if (record->delivery == Delivery::MainThread && !onMainThread) {
            // Captures copies because the post may return before this runs; call() tests the flag
            // then, so an observer removed meanwhile is skipped.
            Dispatch::runOnMainThread([record, notification] { record->call(notification); }, false);
        } else {
            record->call(notification);
        }
    }
}

void NotificationCenter::postNotification(const QString& name, const void* object, const QVariantMap& userInfo)
{
    postNotification(Notification{name, object, userInfo});
}
