#include "Bindings/Binding.h"

#include "Bindings/BindingMarker.h"
#include "KeyValueCoding/KeyValueCoding.h"

void Binding::bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
                   const TRVBindingInfo& options)
{
    TRVBindingInfo info = options;
    info.observedObject = observedObject;
    info.observedKeyPath = keyPath;
    m_bindings.insert(binding, info);
}

void Binding::unbind(const QString& binding)
{
    m_bindings.remove(binding);
}

std::optional<TRVBindingInfo> Binding::infoForBinding(const QString& binding) const
{
    const auto found = m_bindings.constFind(binding);
    if (found == m_bindings.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<QVariant> Binding::boundValue(const QString& binding) const
{
    const std::optional<TRVBindingInfo> info = infoForBinding(binding);
    if (!info)
        return std::nullopt;
    QVariant value;
    try {
        value = KeyValue::valueForKeyPath(info->observedObject, info->observedKeyPath);
    } catch (const PlatformException&) {
        return BindingMarkers::notApplicableMarker();
    }
    if (BindingMarkers::isMarker(value) || !info->hasOptions)
        return value;
    std::shared_ptr<ValueTransformer> transformer = info->valueTransformer;
    if (!transformer && !info->valueTransformerName.isEmpty())
        transformer = ValueTransformer::valueTransformerForName(info->valueTransformerName);
    return transformer ? transformer->transformedValue(value) : value;
}
