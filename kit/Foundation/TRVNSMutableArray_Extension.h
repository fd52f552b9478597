#pragma once

#include "TRVRange.h"

#include "KeyValueCoding/KeyValueCoding.h"

#include <QString>
#include <QVariant>

#include <functional>

// Changes of a QVariantList in place.
namespace TRVNSMutableArrayExtension {

// "allValues" and "objectAtIndex<N>" answer from the array itself; any other key answers the list
// of the elements' values for it.
QVariant valueForKey(const QVariantList& array, const QString& key);

// Appends the object unless it is nil or an equal element is there.
void addObjectIfAbsent(QVariantList& array, const QVariant& object);
void addObjectsFromArrayIfAbsent(QVariantList& array, const QVariantList& objects);
// An index past the end throws "NSRangeException".
void insertObjectsFromArrayAtIndex(QVariantList& array, const QVariantList& objects, qsizetype index);
// Removes every element identical to one of the objects (by address for objects, by value for
// plain values); nothing for a null list.
void removeIdenticalObjectsFromArray(QVariantList& array, const QVariantList* objects);
// Appends the members of a set, in the set's order.
template <class Set>
void addObjectsFromSet(QVariantList& array, const Set& set)
{
    for (const auto& member : set)
        array.append(QVariant::fromValue(member));
}

// Replaces each element of the range by the function's answer. A nil answer logs
// "Object at index <i> returned nil from <selectorName>" and throws "NSInvalidArgumentException";
// the array is then left as it was. A range past the end throws "NSRangeException".
void replaceObjectsInRangeByApplyingSelector(QVariantList& array, TRVRange range,
                                             const std::function<QVariant(const QVariant&)>& selector,
                                             const QString& selectorName);

// Element i swaps with element count - 1 - i.
void reverse(QVariantList& array);

} // namespace TRVNSMutableArrayExtension
