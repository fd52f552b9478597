#include "Inspector/Fields/TRVInspectorFieldValue.h"

#include "Bindings/BindingMarker.h"

#include <QStringList>

#include <algorithm>

namespace TRVInspectorFieldValue {

QVariant unorderedSet(const QVariantList& elements)
{
    return QVariant::fromValue(TRVUnorderedValueSet{elements});
}

bool isOrderedList(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

bool isUnorderedSet(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<TRVUnorderedValueSet>();
}

QVariantList elements(const QVariant& value)
{
    if (isUnorderedSet(value))
        return value.value<TRVUnorderedValueSet>().elements;
    if (isOrderedList(value))
        return value.toList();
    return {};
}

bool isNullMarker(const QVariant& value)
{
    return !value.isValid()
        || (BindingMarkers::isMarker(value) && BindingMarkers::kindOf(value) == BindingMarker::Null);
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: return true;
    default: return false;
    }
}

bool isEqual(const QVariant& one, const QVariant& other)
{
    if (isNumber(one) && isNumber(other))
        return one.toDouble() == other.toDouble();
    if (isNumber(one) != isNumber(other))
        return false;
    return one == other;
}

QVariantList distinctElements(const QVariantList& list)
{
    QVariantList distinct;
    for (const QVariant& element : list) {
        const bool seen = std::any_of(distinct.cbegin(), distinct.cend(),
                                      [&](const QVariant& kept) { return isEqual(kept, element); });
        if (!seen)
            distinct.append(element);
    }
    return distinct;
}

} // namespace TRVInspectorFieldValue
