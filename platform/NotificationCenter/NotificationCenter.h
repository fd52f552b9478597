#pragma once

#include "NotificationCenter/Notification.h"

#include <functional>
#include <memory>

class NotificationCenter;

// Keeps one observer registered while it lives; destroying it (or remove()) unregisters the
// observer. Once remove() returns the handler is never called again, even when a post on another
// thread is in progress (remove() then waits for that handler to finish). Removing from inside
// the observer's own handler, or any other observer's, is safe.
class NotificationObserver
{
public:
    NotificationObserver() = default;
    NotificationObserver(NotificationObserver&& other) noexcept = default;
    NotificationObserver& operator=(NotificationObserver&& other) noexcept;
    NotificationObserver(const NotificationObserver&) = delete;
    NotificationObserver& operator=(const NotificationObserver&) = delete;
    ~NotificationObserver();

    void remove();
    bool isRegistered() const;

private:
    friend class NotificationCenter;
    struct Record;
    struct State;
    NotificationObserver(std::weak_ptr<State> state, std::shared_ptr<Record> record);

    std::weak_ptr<State> m_state;
    std::shared_ptr<Record> m_record;
};

// Named notifications from senders to observers. Observers of a name (or of every name, with an
// empty name) and of one sender (or of any, with a null sender) are called in the order they were
// added. Delivery is synchronous on the posting thread, unless the observer asks for the main
// thread: a post on the main thread then still calls it at once; a post from another thread hands
// the notification to the main thread's event loop and returns without waiting.
class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification&)>;
    enum class Delivery { PostingThread, MainThread };

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    [[nodiscard]] NotificationObserver addObserver(const QString& name, const void* object, Handler handler,
                                                   Delivery delivery = Delivery::PostingThread);

    void postNotification(const Notification& notification);
    void postNotification(const QString& name, const void* object, const QVariantMap& userInfo = {});

private:
    std::shared_ptr<NotificationObserver::State> m_state;
};
