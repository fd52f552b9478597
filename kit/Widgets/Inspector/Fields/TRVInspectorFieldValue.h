#pragma once

#include <QMetaType>
#include <QVariant>
#include <QVariantList>

// The shapes a field's value comes in: nothing, the null marker, one value, an ordered list or an
// unordered set of the selected objects' values. QVariant has no set of its own: a set travels as
// a TRVUnorderedValueSet.
struct TRVUnorderedValueSet
{
    QVariantList elements;
};
Q_DECLARE_METATYPE(TRVUnorderedValueSet)

namespace TRVInspectorFieldValue {

QVariant unorderedSet(const QVariantList& elements);
bool isOrderedList(const QVariant& value);
bool isUnorderedSet(const QVariant& value);
// The elements of a list or a set; empty for any other value.
QVariantList elements(const QVariant& value);
// Nothing (an invalid QVariant) or the null marker.
bool isNullMarker(const QVariant& value);
// Numbers (booleans included) compare by their value, as the platform's numbers do; the rest by
// QVariant's equality.
bool isEqual(const QVariant& one, const QVariant& other);
// The list's elements without repeats, in their first order.
QVariantList distinctElements(const QVariantList& list);
// Numbers, booleans included.
bool isNumber(const QVariant& value);

} // namespace TRVInspectorFieldValue
