/*
 * Filters, searches, joins, copies and sums QVariantLists whose elements are plain values or
 * wrapped KeyValueCoding objects. Small type tests decide how an element is treated, and
 * isIdentical uses them to compare objects by address and values by type and value. Sums go
 * through Decimal: each answer becomes text, the text becomes digits, and the digits are added in
 * base ten, so the addition itself rounds nothing. The functions keep no state between calls and
 * leave the arrays they are given unchanged.
 */
#include "TRVNSArray_Extension.h"

#include "TRVUniformTypes.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace TRVNSArrayExtension {

namespace {

// A variant that wraps a null pointer is still a valid variant, so wrapped objects are judged by
// their pointer and everything else by the variant itself. Zero, false and an empty string are not
// nil.
bool isNil(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<std::shared_ptr<KeyValueCoding>>())
        return kvcObject(value) == nullptr;
    return !value.isValid() || value.isNull();
}

bool isObject(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<std::shared_ptr<KeyValueCoding>>();
}

bool isString(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

// An exact decimal number: sign, digits (least significant first) and how many of them follow
// the decimal point.
struct Decimal
{
    // -12.05 is held as negative = true, digits {5, 0, 2, 1} and scale 2. No digits at all means
    // zero, and surplus zeros at the high end are allowed because toString() strips them.
    bool negative = false;
    std::vector<int> digits;
    int scale = 0;

    // Takes the exponent off first, then the sign, then the decimal point, and reads the remaining
    // digits backwards. "-1.25e1" gives exponent 1, digits {5, 2, 1} and scale 2, which the
    // exponent lowers to 1: -12.5.
    static Decimal parse(const QString& text)
    {
        Decimal number;
        QString mantissa = text.trimmed();
        int exponent = 0;
        const qsizetype e = mantissa.indexOf(u'e', 0, Qt::CaseInsensitive);
        if (e >= 0) {
            exponent = mantissa.mid(e + 1).toInt();
            mantissa.truncate(e);
        }
        if (mantissa.startsWith(u'-') || mantissa.startsWith(u'+')) {
            number.negative = mantissa.startsWith(u'-');
            mantissa.remove(0, 1);
        }
        const qsizetype point = mantissa.indexOf(u'.');
        if (point >= 0) {
            number.scale = int(mantissa.size() - point - 1);
            mantissa.remove(point, 1);
        }
        for (qsizetype i = mantissa.size() - 1; i >= 0; --i) {
            const char16_t c = mantissa.at(i).unicode();
            // One character that is not an ASCII digit, such as a grouping comma or a second
            // point, turns the whole number into zero rather than a partly read value.
            if (c < u'0' || c > u'9')
                return Decimal();
            number.digits.push_back(c - u'0');
        }
        number.scale -= exponent;
        // The scale must not stay negative, so the missing places become low-order zeros: "5e2"
        // has scale -2 and turns into digits {0, 0, 5} with scale 0.
        if (number.scale < 0) {
            number.digits.insert(number.digits.begin(), size_t(-number.scale), 0);
            number.scale = 0;
        }
        return number;
    }

    // Adds low-order zeros, which leaves the value unchanged. newScale must not be below scale:
    // the difference is cast to an unsigned count, and a negative one would become huge.
    void rescale(int newScale)
    {
        digits.insert(digits.begin(), size_t(newScale - scale), 0);
        scale = newScale;
    }

    // Walks from the highest digit down and reads missing digits as 0, so numbers of different
    // lengths compare correctly. The signs are ignored.
    static int compareMagnitude(const Decimal& a, const Decimal& b)   // equal scales
    {
        const size_t length = std::max(a.digits.size(), b.digits.size());
        for (size_t i = length; i-- > 0;) {
            const int x = i < a.digits.size() ? a.digits[i] : 0;
            const int y = i < b.digits.size() ? b.digits[i] : 0;
            if (x != y)
                return x < y ? -1 : 1;
        }
        return 0;
    }

    // Brings both numbers to the larger scale so that equal indexes mean equal places, then adds
    // or subtracts. 1.5 + 0.25 becomes {0, 5, 1} + {5, 2, 0} = {5, 7, 1} with scale 2, or 1.75.
    Decimal plus(Decimal other) const
    {
        Decimal a = *this;
        const int commonScale = std::max(a.scale, other.scale);
        a.rescale(commonScale);
        other.rescale(commonScale);
        Decimal result;
        result.scale = commonScale;
        const size_t length = std::max(a.digits.size(), other.digits.size());
        if (a.negative == other.negative) {
            result.negative = a.negative;
            int carry = 0;
            // A carry left after the last digit needs one more round: 9 + 1 gives {0, 1}.
            for (size_t i = 0; i < length || carry; ++i) {
                const int sum = (i < a.digits.size() ? a.digits[i] : 0) + (i < other.digits.size() ? other.digits[i] : 0) + carry;
                result.digits.push_back(sum % 10);
                carry = sum / 10;
            }
            return result;
        }
        // Different signs: the larger magnitude minus the smaller, with the larger one's sign.
        const bool swap = compareMagnitude(a, other) < 0;
        const Decimal& larger = swap ? other : a;
        const Decimal& smaller = swap ? a : other;
        result.negative = larger.negative;
        int borrow = 0;
        // Since the larger magnitude comes first, no borrow is left at the end. For 1 - 0.25, {0,
        // 0, 1} minus {5, 2, 0} gives {5, 7, 0}, and toString() drops the surplus zero.
        for (size_t i = 0; i < length; ++i) {
            int difference = (i < larger.digits.size() ? larger.digits[i] : 0)
                - (i < smaller.digits.size() ? smaller.digits[i] : 0) - borrow;
            borrow = difference < 0;
            result.digits.push_back(difference + 10 * borrow);
        }
        return result;
    }

    QString toString() const
    {
        QString text;
        for (size_t i = digits.size(); i-- > 0;)
            text.append(QChar(u'0' + digits[i]));
        // Guarantees a digit before the point: digits {5} with scale 3 become "0005" and then
        // "0.005".
        while (text.size() <= scale)
            text.prepend(u'0');
        if (scale > 0)
            text.insert(text.size() - scale, u'.');
        // Trailing zeros may go only behind a decimal point; without this test 100 would shrink to
        // 1.
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
        while (text.size() > 1 && text.startsWith(u'0') && text.at(1) != u'.')
            text.remove(0, 1);
        // Comes after the trimming, when every zero has become "0", so that a result such as -1 +
        // 1 never shows as "-0".
        if (negative && text != QStringLiteral("0"))
            text.prepend(u'-');
        return text;
    }
};

// Gives doubles as the shortest text that reads back as the same value, so 0.1 enters the sum as
// 0.1 and not as its long binary expansion. That text can carry an exponent, which
// Decimal::parse() understands. A type that does not convert to an integer counts as 0.
QString decimalText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Float:
        return QString::number(double(value.toFloat()), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QString:
        return value.toString();
    default:
        return value.canConvert<qlonglong>() ? QString::number(value.toLongLong()) : QStringLiteral("0");
    }
}

} // namespace

bool isIdentical(const QVariant& a, const QVariant& b)
{
    if (isObject(a) || isObject(b))
        return isObject(a) && isObject(b) && kvcObject(a) == kvcObject(b);
    // The types are tested as well because QVariant equality converts between numbers: an int 1
    // equals a double 1.0 but is not identical to it.
    return a.metaType() == b.metaType() && a == b;
}

QVariantList arrayFromArrayForKeyMatching(const QVariantList& array, const QString& key, const QVariant& matching)
{
    QVariantList result;
    for (const QVariant& element : array) {
        if (KeyValue::valueForKey(element, key) == matching)
            result.append(element);
    }
    return result;
}

QVariantList arrayFromArrayForKeyPathMatching(const QVariantList& array, const QString& keyPath, const QVariant& matching)
{
    QVariantList result;
    for (const QVariant& element : array) {
        if (KeyValue::valueForKeyPath(element, keyPath) == matching)
            result.append(element);
    }
    return result;
}

QVariantList arrayFromArrayForKeyPath(const QVariantList& array, const QString& keyPath)
{
    QVariantList result;
    for (const QVariant& element : array) {
        // The element itself is kept, not the value found at the key path.
        if (!isNil(KeyValue::valueForKeyPath(element, keyPath)))
            result.append(element);
    }
    return result;
}

qsizetype indexOfString(const QVariantList& array, const QString& string, unsigned options)
{
    return indexOfString(array, string, options, TRVRange{0, string.size()});
}

qsizetype indexOfString(const QVariantList& array, const QString& string, unsigned options, TRVRange range)
{
    // mid() clips a range that runs past the end of the string instead of failing. An empty range
    // matches the first empty string in the array.
    const QStringView searched = QStringView(string).mid(range.location, range.length);
    const Qt::CaseSensitivity sensitivity = (options & 1u) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The whole element has to equal the searched text; containing it is not enough.
        if (isString(array.at(i)) && QStringView(array.at(i).toString()).compare(searched, sensitivity) == 0)
            return i;
    }
    return TRVNotFound;
}

QString componentsJoinedByComma(const QVariantList& array)
{
    QStringList descriptions;
    for (const QVariant& element : array)
        descriptions.append(KeyValue::description(element));
    return descriptions.join(QStringLiteral(", "));
}

QString componentsJoinedByCommaAndAnd(const QVariantList& array)
{
    switch (array.size()) {
    case 0:
        return QString();
    case 1:
        return KeyValue::description(array.first());
    case 2:
        // Both descriptions are filled in by one arg() call, so a "%2" inside the first one is not
        // taken for a placeholder.
        return QStringLiteral("%1 and %2").arg(KeyValue::description(array.at(0)), KeyValue::description(array.at(1)));
    default:
        // Joins all but the last element with commas: for A, B, C that is "A, B", followed by ",
        // and " and "C".
        return componentsJoinedByComma(array.first(array.size() - 1)) + QStringLiteral(", and ")
            + KeyValue::description(array.last());
    }
}

QString decimalNumberSum(const QVariantList& answers)
{
    Decimal sum;
    for (qsizetype i = answers.size() - 1; i >= 0; --i) {
        if (!isNil(answers.at(i)))
            sum = sum.plus(Decimal::parse(decimalText(answers.at(i))));
    }
    return sum.toString();
}

QVariantList arrayByRemovingObject(const QVariantList& array, const QVariant& object)
{
    QVariantList result;
    for (const QVariant& element : array) {
        // Uses QVariant equality, so removing an int 1 also removes a double 1.0, which
        // arrayByRemovingObjectIdenticalTo() would keep.
        if (element != object)
            result.append(element);
    }
    return result;
}

QVariantList arrayByRemovingObjectIdenticalTo(const QVariantList& array, const QVariant& object)
{
    if (!array.contains(object))
        return array;
    QVariantList result;
    for (const QVariant& element : array) {
        if (!isIdentical(element, object))
            result.append(element);
    }
    return result;
}

QVariantList deepMutableCopy(const QVariantList& array)
{
    // Qt's containers copy their values on write: a copy of the list, and of every nested list
    // and dictionary in it, is independent of the original already.
    QVariantList copy = array;
    // Gives the copy its own storage at once instead of at its first write.
    copy.detach();
    return copy;
}

// The replacement function sees a nested list before its elements, and a list it returns is used
// as it is, without going into it. An empty function gives a plain copy. Nested dictionaries are
// not entered.
QVariantList deepCopyWithReplacementFunction(const QVariantList& array, const TRVReplacementFunction& replacement,
                                             void* context)
{
    QVariantList copy;
    copy.reserve(array.size());
    for (const QVariant& element : array) {
        QVariant result = replacement ? replacement(element, context) : QVariant();
        if (!result.isValid()) {
            if (element.typeId() == QMetaType::QVariantList)
                result = deepCopyWithReplacementFunction(element.toList(), replacement, context);
            else
                result = element;
        }
        copy.append(result);
    }
    return copy;
}

QVariantList arrayFromIndexes(const QVariantList& array, const TRVIndexSet& indexes)
{
    QVariantList result;
    for (const qsizetype index : indexes) {
        // The check comes before the access, and a single bad index discards the whole result.
        // With three elements, index 5 reports the bounds [0 .. 2].
        if (index < 0 || index >= array.size()) {
            throw PlatformException(PlatformException::rangeName,
                                    QStringLiteral("index %1 beyond bounds [0 .. %2]").arg(index).arg(array.size() - 1));
        }
        result.append(array.at(index));
    }
    return result;
}

TRVIndexSet indexSetForObjects(const QVariantList& array, const QVariantList& objects)
{
    TRVIndexSet indexes;
    for (const QVariant& object : objects) {
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (isIdentical(array.at(i), object)) {
                indexes.insert(i);
                // Only the first position of each object is recorded: for the array a, b, a and
                // the object a the result holds 0 but not 2.
                break;
            }
        }
    }
    return indexes;
}

QVariant UTIConformsTo(const QVariantList& array, const QString& typeIdentifier)
{
    for (const QVariant& element : array) {
        if (isString(element) && TRVUniformTypes::conformsTo(element.toString(), typeIdentifier))
            return element;
    }
    return QVariant();
}

bool containsUTIConformsTo(const QVariantList& array, const QString& typeIdentifier)
{
    // A match is a string element and therefore a valid variant, so validity alone tells found
    // from not found.
    return UTIConformsTo(array, typeIdentifier).isValid();
}

} // namespace TRVNSArrayExtension
