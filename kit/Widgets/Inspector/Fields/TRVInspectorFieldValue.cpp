/*
 * Tells the shapes of a field's value apart and compares values. Sets are recognised by their own
 * meta type, lists by the two Qt list types, and both are unpacked into a plain list. Removing
 * repeats relies on the same equality as single comparisons, so the two agree on what counts as
 * one value.
 */
#include "Inspector/Fields/TRVInspectorFieldValue.h"

#include "Bindings/BindingMarker.h"
#include "TRVNSNumber_Extensions.h"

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
    return TRVNSNumberExtensions::isNumber(value, TRVNSNumberExtensions::Booleans::AreNumbers);
}

bool isEqual(const QVariant& one, const QVariant& other)
{
    // true, 1 and 1.0 are all equal here, whatever their types.
    if (isNumber(one) && isNumber(other))
        return one.toDouble() == other.toDouble();
    // A number never equals a value that is no number: 1 and the text "1" differ.
    if (isNumber(one) != isNumber(other))
        return false;
    return one == other;
}

QVariantList distinctElements(const QVariantList& list)
{
    QVariantList distinct;
    for (const QVariant& element : list) {
        // Compares with each element kept so far, so the time can grow with the square of the
        // length. [1, true, 2, 1.0] becomes [1, 2].
        const bool seen = std::any_of(distinct.cbegin(), distinct.cend(),
                                      [&](const QVariant& kept) { return isEqual(kept, element); });
        if (!seen)
            distinct.append(element);
    }
    return distinct;
}

} // namespace TRVInspectorFieldValue
