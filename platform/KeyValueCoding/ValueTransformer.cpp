/*
 * Keeps value transformers by name in one process-wide table guarded by a mutex. Lookups hand out
 * shared pointers, so a transformer stays alive for its users after it has been replaced or
 * unregistered.
 */
#include "KeyValueCoding/ValueTransformer.h"

#include <QHash>
#include <QMutex>

namespace {

struct TransformerRegistry
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<ValueTransformer>> transformers;
};

TransformerRegistry& transformerRegistry()
{
    static TransformerRegistry instance;
    return instance;
}

} // namespace

void ValueTransformer::setValueTransformerForName(std::shared_ptr<ValueTransformer> transformer, const QString& name)
{
    TransformerRegistry& shared = transformerRegistry();
    QMutexLocker locker(&shared.mutex);
    if (transformer)
        shared.transformers.insert(name, std::move(transformer));
    else
        shared.transformers.remove(name);
}

// Answers a null pointer for an unknown name.
std::shared_ptr<ValueTransformer> ValueTransformer::valueTransformerForName(const QString& name)
{
    TransformerRegistry& shared = transformerRegistry();
    QMutexLocker locker(&shared.mutex);
    return shared.transformers.value(name);
}
