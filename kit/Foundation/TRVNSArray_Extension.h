#pragma once

#include "TRVNSIndexSet_Extension.h"
#include "TRVRange.h"

#include "KeyValueCoding/KeyValueCoding.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The kit's array helpers. Arrays are QVariantLists (values and objects wrapped by kvcVariant, as
// key-value coding hands them out) or lists of pointers (QList, std::vector of raw or shared
// pointers). Operations named for identity compare objects by address; on QVariantLists plain
// values have no identity of their own and compare by value. Everything else compares by
// equality. Results are new arrays.
namespace TRVNSArrayExtension {

// Same object, or for plain values in a QVariantList the same value.
bool isIdentical(const QVariant& a, const QVariant& b);
template <class PointerA, class PointerB>
bool isIdentical(const PointerA& a, const PointerB& b)
{
    return std::to_address(a) == std::to_address(b);
}

// Filters by key-value coding; an element that does not know the key throws "KVO/Undefined Key".
// Matching compares with QVariant equality (numbers compare by value whatever their type).
QVariantList arrayFromArrayForKeyMatching(const QVariantList& array, const QString& key, const QVariant& matching);
QVariantList arrayFromArrayForKeyPathMatching(const QVariantList& array, const QString& keyPath, const QVariant& matching);
// The elements whose value for the key path is not nil.
QVariantList arrayFromArrayForKeyPath(const QVariantList& array, const QString& keyPath);

template <class List>
typename List::value_type firstObject(const List& array)
{
    return array.empty() ? typename List::value_type() : *array.begin();
}
template <class List>
typename List::value_type anyObject(const List& array)
{
    return firstObject(array);
}

// String-search options understood here: 1 = case-insensitive (the platform's value); the others
// change nothing for a test of sameness.
qsizetype indexOfString(const QVariantList& array, const QString& string, unsigned options = 0);
// The index of the first element that is a string equal to `range` of `string`; TRVNotFound when none.
qsizetype indexOfString(const QVariantList& array, const QString& string, unsigned options, TRVRange range);

QString componentsJoinedByComma(const QVariantList& array);
// "", "A", "A and B", "A, B, and C".
QString componentsJoinedByCommaAndAnd(const QVariantList& array);

// The selector forms take lists of pointers and a member function (or any callable taking the
// element) in place of the selector.

// Calls the member function (the selector) on every element in order.
template <class List, class Selector, class... Arguments>
void makeObjectsPerformSelectorWithObjectWithObject(const List& array, Selector selector, const Arguments&... arguments)
{
    for (const auto& element : array)
        std::invoke(selector, *element, arguments...);
}
template <class List, class Selector>
void makeObjectsPerformSelectorWithBool(const List& array, Selector selector, bool flag)
{
    for (const auto& element : array)
        std::invoke(selector, *element, flag);
}

// Exact decimal sum of the elements' answers (numbers, or text holding a decimal number), added from
// the last element to the first; nil answers are skipped; "0" for none. The sum is the shortest
// decimal text of the exact result ("0.3" for 0.1 + 0.2). Answers that are not numbers count as 0.
QString decimalNumberSum(const QVariantList& answers);
template <class List, class Selector>
QString decimalNumberSumForSelector(const List& array, Selector selector)
{
    QVariantList answers;
    for (const auto& element : array)
        answers.append(QVariant::fromValue(std::invoke(selector, *element)));
    return decimalNumberSum(answers);
}

// "0. first", "1. second", … with each element's answer to the selector.
template <class List, class Selector>
QStringList numberedArrayDescribedBySelector(const List& array, Selector selector)
{
    QStringList lines;
    qsizetype index = 0;
    for (const auto& element : array)
        lines.append(QStringLiteral("%1. %2").arg(index++).arg(std::invoke(selector, *element)));
    return lines;
}

QVariantList arrayByRemovingObject(const QVariantList& array, const QVariant& object);
// Removes every element identical to the object, when an element equal to it is there at all.
QVariantList arrayByRemovingObjectIdenticalTo(const QVariantList& array, const QVariant& object);

namespace Detail {
template <class T>
bool isNilAnswer(const T& answer)
{
    if constexpr (std::is_same_v<T, QVariant>)
        return !answer.isValid() || answer.isNull();
    else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
        return answer == nullptr;
    else if constexpr (requires { answer == nullptr; })
        return answer == nullptr;
    else if constexpr (requires { answer.has_value(); })
        return !answer.has_value();
    else
        return false;
}
template <class List, class Selector, class... Arguments>
using Answer = std::decay_t<std::invoke_result_t<Selector, decltype(**std::declval<List>().begin()), Arguments...>>;
} // namespace Detail

// Each element under its non-nil answer to the selector; a later element with the same answer wins.
template <class List, class Selector, class... Arguments>
QHash<Detail::Answer<List, Selector, Arguments...>, typename List::value_type>
indexBySelector(const List& array, Selector selector, const Arguments&... arguments)
{
    QHash<Detail::Answer<List, Selector, Arguments...>, typename List::value_type> index;
    for (const auto& element : array) {
        auto answer = std::invoke(selector, *element, arguments...);
        if (!Detail::isNilAnswer(answer))
            index.insert(std::move(answer), element);
    }
    return index;
}

// The elements' non-nil answers, in order.
template <class List, class Selector, class... Arguments>
QList<Detail::Answer<List, Selector, Arguments...>> arrayByPerformingSelector(const List& array, Selector selector,
                                                                             const Arguments&... arguments)
{
    QList<Detail::Answer<List, Selector, Arguments...>> answers;
    for (const auto& element : array) {
        auto answer = std::invoke(selector, *element, arguments...);
        if (!Detail::isNilAnswer(answer))
            answers.append(std::move(answer));
    }
    return answers;
}

// The distinct non-nil answers (a set; kept in the order they first came).
template <class List, class Selector>
QList<Detail::Answer<List, Selector>> setByPerformingSelector(const List& array, Selector selector)
{
    QList<Detail::Answer<List, Selector>> members;
    for (const auto& element : array) {
        auto answer = std::invoke(selector, *element);
        if (!Detail::isNilAnswer(answer) && !members.contains(answer))
            members.append(std::move(answer));
    }
    return members;
}

// Nested lists and dictionaries are copied; objects are shared (they have no copy of their own).
QVariantList deepMutableCopy(const QVariantList& array);
// Each element's deepMutableCopy() when it has one, else its mutableCopy(), else the element.
template <class Pointer>
std::vector<Pointer> deepMutableCopy(const std::vector<Pointer>& array)
{
    std::vector<Pointer> copy;
    copy.reserve(array.size());
    for (const Pointer& element : array) {
        if constexpr (requires { Pointer(element->deepMutableCopy()); })
            copy.push_back(element ? Pointer(element->deepMutableCopy()) : element);
        else if constexpr (requires { Pointer(element->mutableCopy()); })
            copy.push_back(element ? Pointer(element->mutableCopy()) : element);
        else
            copy.push_back(element);
    }
    return copy;
}

template <class List>
List reversedArray(const List& array)
{
    return List(array.rbegin(), array.rend());
}

// Each element replaced by the function's answer; where it answers nil, a nested list is copied
// the same way and any other element is kept.
using TRVReplacementFunction = std::function<QVariant(const QVariant& element, void* context)>;
QVariantList deepCopyWithReplacementFunction(const QVariantList& array, const TRVReplacementFunction& replacement,
                                             void* context);

template <class List>
bool isIdenticalToArray(const List& array, const List& other)
{
    if (array.size() != other.size())
        return false;
    auto o = other.begin();
    for (auto a = array.begin(); a != array.end(); ++a, ++o) {
        if (!isIdentical(*a, *o))
            return false;
    }
    return true;
}

// The other array's elements occur in this one in the same order, by identity, not necessarily
// next to each other. An empty other array is always contained.
template <class List>
bool containsObjectsInOrder(const List& array, const List& other)
{
    auto wanted = other.begin();
    for (auto element = array.begin(); element != array.end() && wanted != other.end(); ++element) {
        if (isIdentical(*element, *wanted))
            ++wanted;
    }
    return wanted == other.end();
}

template <class List, class Object>
bool containsObjectIdenticalTo(const List& array, const Object& object)
{
    for (const auto& element : array) {
        if (isIdentical(element, object))
            return true;
    }
    return false;
}

// The elements that are instances of Class or of a subclass, in order.
template <class Class, class List>
auto arrayWithObjectsOfClass(const List& array)
{
    using Element = typename List::value_type;
    if constexpr (std::is_same_v<Element, QVariant>) {
        QList<std::shared_ptr<Class>> objects;
        for (const QVariant& element : array) {
            if (auto object = kvcObjectAs<Class>(element))
                objects.append(std::move(object));
        }
        return objects;
    } else if constexpr (std::is_pointer_v<Element>) {
        QList<Class*> objects;
        for (Element element : array) {
            if (auto* object = dynamic_cast<Class*>(element))
                objects.append(object);
        }
        return objects;
    } else {
        QList<std::shared_ptr<Class>> objects;
        for (const Element& element : array) {
            if (auto object = std::dynamic_pointer_cast<Class>(element))
                objects.append(std::move(object));
        }
        return objects;
    }
}

// The elements at the indexes, in ascending order; an index past the end throws "NSRangeException".
QVariantList arrayFromIndexes(const QVariantList& array, const TRVIndexSet& indexes);
// The positions of the objects found by identity; objects not in the array are skipped.
TRVIndexSet indexSetForObjects(const QVariantList& array, const QVariantList& objects);

// The first element that is a uniform type identifier conforming to the given one; null when none.
QVariant UTIConformsTo(const QVariantList& array, const QString& typeIdentifier);
bool containsUTIConformsTo(const QVariantList& array, const QString& typeIdentifier);

} // namespace TRVNSArrayExtension
