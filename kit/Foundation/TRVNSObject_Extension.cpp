/*
 * Looks up localized texts, hashes bytes, answers list keys, writes bound values back to their
 * model and hands blocks to operation queues. The write-back reads the binding's info, sends the
 * value through the reverse transformer, checks the target and then sets the key path. The
 * functions keep no state of their own; the header's templates bind a block to its receiver before
 * it reaches runOnQueue.
 */
#include "TRVNSObject_Extension.h"

#include <QtDebug>

QString TRVLocalizedString(const QString& key, const QString& table)
{
    return TRVLocalizedStringFromBundle(Bundle::mainBundle(), key, table);
}

QString TRVLocalizedStringFromBundle(const Bundle& bundle, const QString& key, const QString& table)
{
    return bundle.localizedString(key, table, QString());
}

quint64 TRVElfHash(const void* bytes, std::size_t length)
{
    const auto* byte = static_cast<const unsigned char*>(bytes);
    quint64 hash = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // For the bytes of "ab" the hash is 0x61, then 0x610 + 0x62 = 0x672. Bits shifted past the
        // 64th are lost, and the order of shift, add and xor determines the result.
        hash = (hash << 4) + byte[i];
        hash ^= (hash >> 24) & 0xF0;
    }
    return hash;
}

namespace TRVNSObjectExtension {

namespace {

const QString listKeyAllValues = QStringLiteral("allValues");
const QString listKeyObjectAtIndex = QStringLiteral("objectAtIndex");
// The name the write-back's log lines give for where they come from.
const char* const propagateMethodName = "TRVNSObjectExtension::propagateValueForBinding";

bool isList(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

bool isNil(const QVariant& value)
{
    // QVariant::isNull does not look inside a shared pointer, so a variant holding an empty one
    // needs its own test.
    if (value.metaType() == QMetaType::fromType<std::shared_ptr<KeyValueCoding>>())
        return kvcObject(value) == nullptr;
    return !value.isValid() || value.isNull();
}

} // namespace

const Bundle& bundle()
{
    return Bundle::mainBundle();
}

void raiseUndefinedKey(const QString& className, const QString& key)
{
    throw PlatformException::undefinedKey(className, key);
}

QVariant valueForUndefinedKey(const QVariant& receiver, const QString& key)
{
    // Any key that merely begins with "objectAtIndex" goes to the list lookup, which has to deal
    // with what follows. All other keys end in the throw below, so no return is needed after it.
    if (isList(receiver) && (key == listKeyAllValues || key.startsWith(listKeyObjectAtIndex)))
        return KeyValue::listValueForKey(receiver.toList(), key);
    raiseUndefinedKey(KeyValue::className(receiver), key);
}

void propagateValueForBinding(const TRVBindable& receiver, QVariant value, const QString& binding)
{
    // Debug builds stop here on a null binding name; builds without assertions return quietly.
    Q_ASSERT_X(!binding.isNull(), "propagateValueForBinding", "binding != nil");
    if (binding.isNull())
        return;
    const std::optional<TRVBindingInfo> info = receiver.infoForBinding(binding);
    if (!info)
        return;

    if (info->hasOptions) {
        // A transformer object set in the options wins over a name; the name is looked up only
        // when there is no object.
        std::shared_ptr<ValueTransformer> transformer = info->valueTransformer;
        if (!transformer && !info->valueTransformerName.isEmpty())
            transformer = ValueTransformer::valueTransformerForName(info->valueTransformerName);
        if (transformer) {
            if (transformer->allowsReverseTransformation()) {
                value = transformer->reverseTransformedValue(value);
            } else {
                // Only a warning: the value goes on untransformed to the write at the end.
                qWarning().noquote() << QStringLiteral(
                    "WARNING: binding \"%1\" has value transformer, but it doesn't allow reverse transformations in %2")
                                            .arg(binding, QLatin1String(propagateMethodName));
            }
        }
    }

    // Checked after the transformation, so a reverse transformer runs even when the binding turns
    // out to have no target.
    if (isNil(info->observedObject)) {
        qWarning().noquote() << QStringLiteral("ERROR: NSObservedObjectKey was nil for binding \"%1\" in %2")
                                    .arg(binding, QLatin1String(propagateMethodName));
        return;
    }
    if (info->observedKeyPath.isEmpty()) {
        qWarning().noquote() << QStringLiteral("ERROR: NSObservedKeyPathKey was nil for binding \"%1\" in %2")
                                    .arg(binding, QLatin1String(propagateMethodName));
        return;
    }
    KeyValue::setValueForKeyPath(info->observedObject, value, info->observedKeyPath);
}

void cancelPreviousPerformRequestsWithTargetBlock(const void* target, const TRVDelayedBlock& block)
{
    // A null target cancels nothing, even if the block was scheduled with a null target too.
    if (target && block.target == target)
        block.call.cancel();
}

namespace Detail {

void runOnQueue(std::function<void()> bound, OperationQueue* queue, bool waitUntilDone)
{
    if (!queue) {
        throw PlatformException(PlatformException::invalidArgumentName,
                                QStringLiteral("aQueue is NULL (in 'performBlockOnQueueWaitUntilDone')"));
    }
    if (!waitUntilDone) {
        queue->addOperation(std::move(bound));
        return;
    }
    // A promise can only be moved, while the lambda has to stay copyable to fit a std::function,
    // hence the shared pointer.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // The promise is fulfilled after the block returns, so the waiting thread sees the block's
    // effects.
    queue->addOperation([bound = std::move(bound), done] {
        bound();
        done->set_value();
    });
    finished.wait();
}

} // namespace Detail

} // namespace TRVNSObjectExtension
