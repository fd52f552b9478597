#pragma once

#include <QString>
#include <QVariant>

// A whole number as text: type 0 decimal, 1 and 2 letters (A…Z, AA… / a…z, aa…), 3 and 4 Roman
// numerals (upper / lower case, up to 4999). 0 is "NUL" in every type, as is a Roman numeral above
// 4999; an unknown type gives a null string.
QString TRVBinToStr(quint64 value, int type);

namespace TRVNSNumberExtensions {

// Whether booleans count as numbers: the platform's numbers hold booleans too (a bound flag or a
// checkbox's state is one), while a formatter shows and compares only numbers proper.
enum class Booleans { AreNumbers, AreNotNumbers };

// Whether a QVariant holds a number: an integer of any width or a real; never a text.
bool isNumber(const QVariant& value, Booleans booleans);

// TRVBinToStr of the number's unsigned value (fractions cut off, negative numbers wrapped).
QString numberToStringWithType(const QVariant& number, int type);

} // namespace TRVNSNumberExtensions
