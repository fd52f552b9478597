/*
 * Edits variant lists in place, with the nil and range rules of the platform's mutable arrays.
 * Adding skips nil and equal elements, while removal goes by identity. Bad ranges and nil answers
 * raise a PlatformException, and the checks run before the list is changed, so a failed call
 * leaves it as it was.
 */
#include "TRVNSMutableArray_Extension.h"

#include "TRVNSArray_Extension.h"

#include <QtDebug>

#include <utility>

namespace TRVNSMutableArrayExtension {

namespace {

bool isNil(const QVariant& value)
{
    // A variant that holds an empty object pointer is itself valid, so the pointer inside has to
    // be tested.
    if (value.metaType() == QMetaType::fromType<std::shared_ptr<KeyValueCoding>>())
        return kvcObject(value) == nullptr;
    return !value.isValid() || value.isNull();
}

[[noreturn]] void raiseRange(const QString& reason)
{
    throw PlatformException(PlatformException::rangeName, reason);
}

} // namespace

QVariant valueForKey(const QVariantList& array, const QString& key)
{
    return KeyValue::listValueForKey(array, key);
}

void addObjectIfAbsent(QVariantList& array, const QVariant& object)
{
    // Compares by equality with every element, so the cost of adding many objects grows with the
    // list's length.
    if (!isNil(object) && !array.contains(object))
        array.append(object);
}

void addObjectsFromArrayIfAbsent(QVariantList& array, const QVariantList& objects)
{
    // Each append is seen by the next check, so an object that occurs twice in the source is added
    // once.
    for (const QVariant& object : objects)
        addObjectIfAbsent(array, object);
}

void insertObjectsFromArrayAtIndex(QVariantList& array, const QVariantList& objects, qsizetype index)
{
    // An index equal to the size is allowed and appends.
    if (index < 0 || index > array.size())
        raiseRange(QStringLiteral("index %1 beyond bounds [0 .. %2]").arg(index).arg(array.size()));
    // Moving the target along with i keeps the order: b, c put into a, d at index 1 give a, b, c,
    // d.
    for (qsizetype i = 0; i < objects.size(); ++i)
        array.insert(index + i, objects.at(i));
}

void removeIdenticalObjectsFromArray(QVariantList& array, const QVariantList* objects)
{
    if (!objects)
        return;
    // A copy first: the list to remove may be the array itself.
    const QVariantList removed = *objects;
    array.removeIf([&](const QVariant& element) {
        for (const QVariant& object : removed) {
            if (TRVNSArrayExtension::isIdentical(element, object))
                return true;
        }
        return false;
    });
}

void replaceObjectsInRangeByApplyingSelector(QVariantList& array, TRVRange range,
                                             const std::function<QVariant(const QVariant&)>& selector,
                                             const QString& selectorName)
{
    // Negative values are ruled out first, and the size minus the length is compared so that
    // location plus length cannot overflow. With 5 elements, {3, 3} fails because 3 is above 5 - 3
    // = 2.
    if (range.location < 0 || range.length < 0 || range.location > array.size() - range.length)
        raiseRange(QStringLiteral("range {%1, %2} beyond bounds [0 .. %3]").arg(range.location).arg(range.length).arg(array.size()));
    // Answers are gathered before anything is written, so an exception from the selector or a nil
    // answer leaves the array unchanged.
    QVariantList answers;
    answers.reserve(range.length);
    for (qsizetype i = range.location; i < range.end(); ++i) {
        QVariant answer = selector(array.at(i));
        if (isNil(answer)) {
            qWarning().noquote() << QStringLiteral("Object at index %1 returned nil from %2").arg(i).arg(selectorName);
            // The log gives the index in the array, the exception the index within the range: for
            // a range starting at 4, a nil at element 5 is logged as 5 and thrown as 1.
            throw PlatformException(PlatformException::invalidArgumentName,
                                    QStringLiteral("attempt to insert nil object at %1").arg(i - range.location));
        }
        answers.append(std::move(answer));
    }
    for (qsizetype i = 0; i < answers.size(); ++i)
        array[range.location + i] = answers.at(i);
}

void reverse(QVariantList& array)
{
    const qsizetype count = array.size();
    // Stops at half the count; with an odd count the middle element stays where it is.
    for (qsizetype i = 0; i < count / 2; ++i)
        array.swapItemsAt(i, count - 1 - i);
}

} // namespace TRVNSMutableArrayExtension
