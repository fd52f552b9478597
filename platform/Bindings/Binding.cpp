/*
 * Ties binding names to key paths of observed objects and carries values both ways. With a bound
 * object, bind registers an observer and delivers the current value; later notifications pass
 * through observeValueForKeyPath to deliver, which reads the path again with boundValue and sets
 * the result on the bound object. Without one, nothing is observed or delivered, and values move
 * only when boundValue or setBoundValue is called. Bindings of the same object and path share one
 * observation, so bind and unbind must check the other entries before adding or removing the
 * observer.
 */
#include "Bindings/Binding.h"

#include "Bindings/BindingMarker.h"
#include "KeyValueCoding/KeyValueCoding.h"

#include <QtDebug>

#include <algorithm>

namespace {

// Objects are compared by identity, not by value, since an observation belongs to one particular
// object.
bool observesSamePath(const TRVBindingInfo& one, const TRVBindingInfo& other)
{
    return one.observedKeyPath == other.observedKeyPath && kvcObject(one.observedObject) == kvcObject(other.observedObject);
}

} // namespace

Binding::~Binding()
{
    // The names are copied first because unbind erases from m_bindings, which would invalidate a
    // loop running over it.
    QStringList names;
    for (const auto& [name, info] : m_bindings)
        names.append(name);
    for (const QString& name : names)
        unbind(name);
}

Binding::BindingList::const_iterator Binding::findBinding(const QString& binding) const
{
    return std::find_if(m_bindings.cbegin(), m_bindings.cend(),
                        [&binding](const auto& each) { return each.first == binding; });
}

void Binding::bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
                   const TRVBindingInfo& options)
{
    // Binding a name again replaces its entry and moves it to the end of the list, which is also
    // the delivery order.
    if (isBound(binding))
        unbind(binding);
    TRVBindingInfo info = options;
    info.observedObject = observedObject;
    info.observedKeyPath = keyPath;
    // One observation serves every binding of the same path.
    const bool observed = std::any_of(m_bindings.cbegin(), m_bindings.cend(),
                                      [&](const auto& other) { return observesSamePath(info, other.second); });
    // The entry is added only after the search above, which would otherwise find the new entry
    // itself and skip the observer.
    m_bindings.emplace_back(binding, info);
    if (!m_boundObject)
        return;
    if (KeyValueCoding* object = kvcObject(observedObject); object && !observed)
        object->addObserver(this, keyPath, KeyValueObservingOptions::New);
    deliver(binding);
}

void Binding::unbind(const QString& binding)
{
    const auto found = findBinding(binding);
    if (found == m_bindings.cend())
        return;
    // A copy, because the erase destroys the entry while its object and path are still needed to
    // remove the observer.
    const TRVBindingInfo info = found->second;
    m_bindings.erase(found);
    if (!m_boundObject)
        return;
    // This runs after the erase so that the entry cannot match itself. If "value" and "isEnabled"
    // follow one path, unbinding "value" keeps the observer and unbinding "isEnabled" then removes
    // it.
    const bool shared = std::any_of(m_bindings.cbegin(), m_bindings.cend(),
                                    [&](const auto& other) { return observesSamePath(info, other.second); });
    if (KeyValueCoding* object = kvcObject(info.observedObject); object && !shared)
        object->removeObserver(this, info.observedKeyPath);
}

std::optional<TRVBindingInfo> Binding::infoForBinding(const QString& binding) const
{
    const auto found = findBinding(binding);
    if (found == m_bindings.cend())
        return std::nullopt;
    return found->second;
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
    // Markers and the placeholder return before the transformer is looked up, so it is never
    // handed a marker in place of a model value.
    if (BindingMarkers::isMarker(value)) {
        if (BindingMarkers::kindOf(value) == BindingMarker::MultipleValues && info->multipleValuesPlaceholder.isValid())
            return info->multipleValuesPlaceholder;
        return value;
    }
    if (!info->hasOptions)
        return value;
    // A transformer given directly wins over a registered name.
    std::shared_ptr<ValueTransformer> transformer = info->valueTransformer;
    if (!transformer && !info->valueTransformerName.isEmpty())
        transformer = ValueTransformer::valueTransformerForName(info->valueTransformerName);
    return transformer ? transformer->transformedValue(value) : value;
}

bool Binding::allowsEditing(const QString& binding) const
{
    // Reads the path itself instead of calling boundValue, which may already have replaced the
    // marker with the placeholder. An unbound name or an unreadable path counts as editable.
    const std::optional<TRVBindingInfo> info = infoForBinding(binding);
    if (!info || info->allowsEditingMultipleValuesSelection)
        return true;
    try {
        const QVariant value = KeyValue::valueForKeyPath(info->observedObject, info->observedKeyPath);
        return !BindingMarkers::isMarker(value) || BindingMarkers::kindOf(value) != BindingMarker::MultipleValues;
    } catch (const PlatformException&) {
        return true;
    }
}

void Binding::setBoundValue(const QVariant& value, const QString& binding)
{
    const std::optional<TRVBindingInfo> info = infoForBinding(binding);
    if (!info)
        return;
    QVariant stored = value;
    if (info->hasOptions) {
        std::shared_ptr<ValueTransformer> transformer = info->valueTransformer;
        if (!transformer && !info->valueTransformerName.isEmpty())
            transformer = ValueTransformer::valueTransformerForName(info->valueTransformerName);
        if (transformer && transformer->allowsReverseTransformation())
            stored = transformer->reverseTransformedValue(value);
        else if (transformer)
            qWarning().noquote() << QStringLiteral("The binding \"%1\" has a value transformer without a reverse transformation")
                                        .arg(binding);
    }
    try {
        KeyValue::setValueForKeyPath(info->observedObject, stored, info->observedKeyPath);
    } catch (const PlatformException& exception) {
        qWarning().noquote() << QStringLiteral("The binding \"%1\" could not write back to \"%2\": %3")
                                    .arg(binding, info->observedKeyPath, exception.reason());
    }
}

void Binding::observeValueForKeyPath(const QString& keyPath, KeyValueCoding* object, const KeyValueChange& change, void*)
{
    // A prior notification comes before the change, when reading the path would still give the old
    // value.
    if (change.isPrior)
        return;
    // The bound object's setters may bind or unbind: collect the names first.
    QStringList names;
    for (const auto& [name, info] : m_bindings)
        if (info.observedKeyPath == keyPath && kvcObject(info.observedObject) == object)
            names.append(name);
    // Checked again for each name, as an earlier delivery may have unbound it.
    for (const QString& name : names)
        if (isBound(name))
            deliver(name);
}

void Binding::deliver(const QString& binding)
{
    const std::optional<QVariant> value = boundValue(binding);
    if (!value || !m_boundObject)
        return;
    // A refused value is logged here, so the remaining names of the same notification are still
    // delivered.
    try {
        m_boundObject->setValueForKey(*value, binding);
    } catch (const PlatformException& exception) {
        qWarning().noquote() << QStringLiteral("The binding \"%1\" could not set %2: %3")
                                    .arg(binding, m_boundObject->className(), exception.reason());
    }
}
