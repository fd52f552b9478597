#pragma once

#include "Bindings/Bindable.h"
#include "Bundle/Bundle.h"
#include "Dispatch/Dispatch.h"
#include "Dispatch/OperationQueue.h"
#include "KeyValueCoding/KeyValueCoding.h"
#include "KeyValueCoding/ValueTransformer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>

// The text for a key in one of the program's string tables; a missing key answers the key itself.
// Every localized text of the program is found this way.
QString TRVLocalizedString(const QString& key, const QString& table);
// The same in another bundle (a plug-in's own).
QString TRVLocalizedStringFromBundle(const Bundle& bundle, const QString& key, const QString& table);

// ELF hash of a byte buffer in 64-bit arithmetic: h = h * 16 + byte, then h ^= (h >> 24) & 0xF0,
// with no further masking (the System V ABI form masks the high nibble off; this one does not).
quint64 TRVElfHash(const void* bytes, std::size_t length);

// A block scheduled to run later, with the object that scheduled it: what cancelling needs.
struct TRVDelayedBlock
{
    const void* target = nullptr;
    DelayedCall call;

    friend bool operator==(const TRVDelayedBlock&, const TRVDelayedBlock&) = default;
};

// The kit's services for every object: undefined keys, binding write-back and blocks run later or
// elsewhere. A block receives the object that scheduled it. A QObject receiver is watched: a block
// whose receiver has been destroyed does not run. A receiver held by std::shared_ptr is kept alive
// until its block has run or been cancelled.
//
// Run-loop modes have no counterpart in Qt's event loop, which serves timers and queued calls in
// nested loops (modal dialogs) too: the forms taking modes behave as the ones without.
namespace TRVNSObjectExtension {

// The bundle the program's classes are found in.
const Bundle& bundle();

// Lists answer "allValues" (descriptions joined by one space) and "objectAtIndex<N>" (element N,
// or "" out of range); everything else throws "KVO/Undefined Key" with the receiver's class name.
QVariant valueForUndefinedKey(const QVariant& receiver, const QString& key);
[[noreturn]] void raiseUndefinedKey(const QString& className, const QString& key);

// Writes a control's value back to the bound model key path, through the reverse of the binding's
// transformer when it allows one. Problems are logged, never thrown.
void propagateValueForBinding(const TRVBindable& receiver, QVariant value, const QString& binding);

// Calls the block with the receiver; nothing for an empty block.
template <class Receiver>
void TRV_invokeTargetBlock(Receiver* receiver, const std::function<void(Receiver*)>& block)
{
    if (block)
        block(receiver);
}

// The same; Qt needs no pool of its own around the call.
template <class Receiver>
void TRV_invokeTargetBlockWithAutoreleasePool(Receiver* receiver, const std::function<void(Receiver*)>& block)
{
    TRV_invokeTargetBlock(receiver, block);
}

namespace Detail {

template <class Receiver>
using Block = std::type_identity_t<std::function<void(Receiver*)>>;

// The block bound to its receiver, skipped when a QObject receiver is gone.
template <class Receiver>
std::function<void()> bind(Receiver* receiver, std::function<void(Receiver*)> block)
{
    if constexpr (std::is_base_of_v<QObject, Receiver>) {
        return [guard = QPointer<Receiver>(receiver), hadReceiver = receiver != nullptr, block = std::move(block)] {
            if (hadReceiver && !guard)
                return;
            TRV_invokeTargetBlock(guard.data(), block);
        };
    } else {
        return [receiver, block = std::move(block)] { TRV_invokeTargetBlock(receiver, block); };
    }
}

template <class Receiver>
std::function<void()> bind(const std::shared_ptr<Receiver>& receiver, std::function<void(Receiver*)> block)
{
    return [receiver, block = std::move(block)] { TRV_invokeTargetBlock(receiver.get(), block); };
}

template <class Pointer>
const void* address(const Pointer& receiver)
{
    return std::to_address(receiver);
}

void runOnQueue(std::function<void()> bound, OperationQueue* queue, bool waitUntilDone);

} // namespace Detail

// Runs the block once on this thread's event loop after the delay (seconds); answers what
// cancelPreviousPerformRequestsWithTargetBlock takes to cancel it.
template <class Pointer, class Receiver = std::remove_cvref_t<decltype(*std::declval<Pointer>())>>
TRVDelayedBlock performBlockAfterDelay(const Pointer& receiver, Detail::Block<Receiver> block, double delay)
{
    return {Detail::address(receiver), Dispatch::runAfterDelay(delay, Detail::bind<Receiver>(receiver, std::move(block)))};
}

template <class Pointer, class Receiver = std::remove_cvref_t<decltype(*std::declval<Pointer>())>>
TRVDelayedBlock performBlockAfterDelayInModes(const Pointer& receiver, Detail::Block<Receiver> block, double delay,
                                              const QStringList& modes)
{
    return performBlockAfterDelay<Pointer, Receiver>(receiver, std::move(block), delay);
}

// Cancels the delayed block when both the target and the block are the ones it was scheduled with.
void cancelPreviousPerformRequestsWithTargetBlock(const void* target, const TRVDelayedBlock& block);

// Waiting, returns after the block has run on the main thread (at once on the main thread).
template <class Pointer, class Receiver = std::remove_cvref_t<decltype(*std::declval<Pointer>())>>
void performBlockOnMainThreadWaitUntilDone(const Pointer& receiver, Detail::Block<Receiver> block, bool waitUntilDone)
{
    Dispatch::runOnMainThread(Detail::bind<Receiver>(receiver, std::move(block)), waitUntilDone);
}

template <class Pointer, class Receiver = std::remove_cvref_t<decltype(*std::declval<Pointer>())>>
void performBlockOnMainThreadWaitUntilDoneModes(const Pointer& receiver, Detail::Block<Receiver> block,
                                                bool waitUntilDone, const QStringList& modes)
{
    performBlockOnMainThreadWaitUntilDone<Pointer, Receiver>(receiver, std::move(block), waitUntilDone);
}

// The thread must run an event loop.
template <class Pointer, class Receiver = std::remove_cvref_t<decltype(*std::declval<Pointer>())>>
void performBlockOnThreadWaitUntilDone(const Pointer& receiver, Detail::Block<Receiver> block, QThread* thread,
                                       bool waitUntilDone)
{
    Dispatch::runOnThread(thread, Detail::bind<Receiver>(receiver, std::move(block)), waitUntilDone);
}

template <class Pointer, class Receiver = std::remove_cvref_t<decltype(*std::declval<Pointer>())>>
void performBlockOnThreadWaitUntilDoneModes(const Pointer& receiver, Detail::Block<Receiver> block, QThread* thread,
                                            bool waitUntilDone, const QStringList& modes)
{
    performBlockOnThreadWaitUntilDone<Pointer, Receiver>(receiver, std::move(block), thread, waitUntilDone);
}

template <class Pointer, class Receiver = std::remove_cvref_t<decltype(*std::declval<Pointer>())>>
void performBlockInBackground(const Pointer& receiver, Detail::Block<Receiver> block)
{
    Dispatch::runInBackground(Detail::bind<Receiver>(receiver, std::move(block)));
}

// A null queue throws "NSInvalidArgumentException". Waiting from a block of the same queue whose
// operations all run already never returns, as with any synchronous hand-over to a busy queue.
template <class Pointer, class Receiver = std::remove_cvref_t<decltype(*std::declval<Pointer>())>>
void performBlockOnQueueWaitUntilDone(const Pointer& receiver, Detail::Block<Receiver> block, OperationQueue* queue,
                                      bool waitUntilDone)
{
    Detail::runOnQueue(Detail::bind<Receiver>(receiver, std::move(block)), queue, waitUntilDone);
}

} // namespace TRVNSObjectExtension
