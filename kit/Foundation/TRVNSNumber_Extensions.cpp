/*
 * Turns whole numbers into list-style labels: decimal, spreadsheet-like letters or Roman numerals.
 * A variant goes through numberToStringWithType, which reduces it to an unsigned 64-bit value, and
 * then through TRVBinToStr, which answers zero itself and picks the formatter by type code. The
 * helpers are pure functions that share only the two symbol tables.
 */
#include "TRVNSNumber_Extensions.h"

#include <cmath>
#include <limits>

namespace {

// Symbols rise in value, with the ones at even positions and the fives at odd ones; roman picks
// them by index, so both tables need this order.
constexpr char romanUp[] = "IVXLCDM";
constexpr char romanLow[] = "ivxlcdm";

// Appends one decimal digit with the symbols for one, five and ten of its place.
void roman_digit(QString& text, char one, char five, char ten, int digit)
{
    if (digit == 9) {
        text += QLatin1Char(one);
        text += QLatin1Char(ten);
    } else if (digit >= 5) {
        text += QLatin1Char(five);
        text += QString(digit - 5, QLatin1Char(one));
    } else if (digit == 4) {
        text += QLatin1Char(one);
        text += QLatin1Char(five);
    } else {
        text += QString(digit, QLatin1Char(one));
    }
}

QString letters(quint64 value, char16_t firstLetter)
{
    // Bijective base 26: 1 is A, 26 is Z, 27 is AA.
    QString text;
    // For 28: 27 % 26 gives B and leaves 1, then 0 % 26 gives A, so the text is "AB". The
    // decrement makes 26 come out as Z instead of carrying.
    while (value > 0) {
        --value;
        text.prepend(QChar(char16_t(firstLetter + value % 26)));
        value /= 26;
    }
    return text;
}

QString roman(quint64 value, const char* symbols)
{
    if (value > 4999)
        return QStringLiteral("NUL");
    QString text;
    // Thousands have no five- or ten-symbol; 4000 to 4999 are written additively, MMMM.
    text += QString(int(value / 1000), QLatin1Char(symbols[6]));
    // 1994 gives M, then 9 as CM, 9 as XC and 4 as IV: "MCMXCIV". A zero digit adds nothing.
    roman_digit(text, symbols[4], symbols[5], symbols[6], int(value / 100 % 10));
    roman_digit(text, symbols[2], symbols[3], symbols[4], int(value / 10 % 10));
    roman_digit(text, symbols[0], symbols[1], symbols[2], int(value % 10));
    return text;
}

} // namespace

QString TRVBinToStr(quint64 value, int type)
{
    // Tested before the type, since letters and roman would both give an empty text for zero.
    if (value == 0)
        return QStringLiteral("NUL");
    switch (type) {
    case 0: return QString::number(value);
    case 1: return letters(value, u'A');
    case 2: return letters(value, u'a');
    case 3: return roman(value, romanUp);
    case 4: return roman(value, romanLow);
    default: return {};
    }
}

namespace TRVNSNumberExtensions {

bool isNumber(const QVariant& value, Booleans booleans)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return booleans == Booleans::AreNumbers;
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

QString numberToStringWithType(const QVariant& number, int type)
{
    quint64 value = 0;
    switch (number.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Out-of-range reals saturate instead of converting with undefined behaviour.
        const double real = std::trunc(number.toDouble());
        // The limits are checked before the casts. Negative reals pass through qint64 so that they
        // wrap: -1.5 is cut to -1 and becomes 18446744073709551615.
        if (!std::isfinite(real))
            value = 0;
        else if (real >= 18446744073709551616.0)
            value = std::numeric_limits<quint64>::max();
        else if (real < -9223372036854775808.0)
            value = quint64(std::numeric_limits<qint64>::min());
        else
            value = real < 0 ? quint64(qint64(real)) : quint64(real);
        break;
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
        value = number.toULongLong();
        break;
    default:
        // Signed integers wrap the same way; a variant that cannot be converted yields 0 and so
        // "NUL".
        value = quint64(number.toLongLong());
        break;
    }
    return TRVBinToStr(value, type);
}

} // namespace TRVNSNumberExtensions
