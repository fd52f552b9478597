/*
 * Converts lengths between five units by way of points, and supplies the units' names and
 * abbreviations from a table indexed by unit code. Points, sizes and rectangles are converted
 * number by number through TRVConvertFloatUnit, which narrows the result to single precision.
 * Names and abbreviations are looked up in the main bundle on request, and searchForShortcutName
 * runs that lookup backwards, from a text such as a number with its abbreviation to the unit code.
 */
#include "TRVUnitConversion.h"

#include "TRVNSString_Extension.h"

#include "Bundle/Bundle.h"

#include <unicode/uniset.h>

const TRVUnitType unittypes[6] = {TRVPointUnit, TRVMeterUnit, TRVCentimeterUnit, TRVMillimeterUnit, TRVInchUnit,
                                  std::numeric_limits<TRVUnitType>::max()};

namespace {

// One point in each metric unit: 0.0254 m / 72 and its decimal shifts.
constexpr double metersPerPoint = 0.00035277777777777776;
constexpr double centimetersPerPoint = 0.035277777777777776;
constexpr double millimetersPerPoint = 0.35277777777777775;
constexpr double pointsPerInch = 72.0;

struct UnitTexts {
    const char* rulerName;
    const char* nameKey;
    const char* shortcutKey;
};

// The row order must follow the unit codes, because textsForUnit uses the code as the index: code
// 3 picks the millimetre row.
constexpr UnitTexts unitTexts[] = {
    {"TRVUnitPointType", "TRVMeasurementLibPoint", "TRVMeasurementLibSCPoint"},
    {"TRVUnitMeterType", "TRVMeasurementLibMeter", "TRVMeasurementLibSCMeter"},
    {"TRVUnitCentimeterType", "TRVMeasurementLibCentimeter", "TRVMeasurementLibSCCentimeter"},
    {"TRVUnitMillimeterType", "TRVMeasurementLibMillimeter", "TRVMeasurementLibSCMillimeter"},
    {"TRVUnitInchType", "TRVMeasurementLibInch", "TRVMeasurementLibSCInch"},
};

const UnitTexts* textsForUnit(TRVUnitType unit)
{
    // The code is signed, so both ends need checking; the closing entry of unittypes is rejected
    // here too.
    if (unit < TRVPointUnit || unit > TRVInchUnit)
        return nullptr;
    return &unitTexts[unit];
}

QString measurementLibString(const char* key)
{
    const QString text = Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("TRVMeasurementLib"));
    // The bundle answers a missing key with the key itself; these texts default to empty instead.
    return text == QLatin1String(key) ? QStringLiteral("") : text;
}

double toPoints(TRVUnitType unit, double value)
{
    switch (unit) {
    case TRVMeterUnit: return value / metersPerPoint;
    case TRVCentimeterUnit: return value / centimetersPerPoint;
    case TRVMillimeterUnit: return value / millimetersPerPoint;
    case TRVInchUnit: return value * pointsPerInch;
    default: return value;
    }
}

// 72 pt in millimetres is 25.4 * 72 / 72 = 25.4, still in double precision.
double fromPoints(TRVUnitType unit, double points)
{
    // Multiplication before division, as the conversion tables of the defaults were computed.
    switch (unit) {
    case TRVPointUnit: return points;
    case TRVMeterUnit: return 0.0254 * points / 72.0;
    case TRVCentimeterUnit: return 2.54 * points / 72.0;
    case TRVMillimeterUnit: return 25.4 * points / 72.0;
    case TRVInchUnit: return points / 72.0;
    default: return 0.0;
    }
}

} // namespace

double TRVConvertFloatUnit(TRVUnitType sourceUnit, TRVUnitType targetUnit, double value)
{
    // Negative zero compares equal to zero as well, so it comes out as plain 0.0.
    if (value == 0.0)
        return 0.0;
    const double converted = fromPoints(targetUnit, toPoints(sourceUnit, value));
    // The narrowing also applies when both units are the same: 0.1 pt to points gives
    // 0.10000000149011612, not 0.1.
    return static_cast<double>(static_cast<float>(converted));
}

QPointF TRVConvertNSPointUnit(TRVUnitType sourceUnit, TRVUnitType targetUnit, QPointF point)
{
    return {TRVConvertFloatUnit(sourceUnit, targetUnit, point.x()), TRVConvertFloatUnit(sourceUnit, targetUnit, point.y())};
}

QSizeF TRVConvertNSSizeUnit(TRVUnitType sourceUnit, TRVUnitType targetUnit, QSizeF size)
{
    return {TRVConvertFloatUnit(sourceUnit, targetUnit, size.width()),
            TRVConvertFloatUnit(sourceUnit, targetUnit, size.height())};
}

QRectF TRVConvertNSRectUnit(TRVUnitType sourceUnit, TRVUnitType targetUnit, const QRectF& rectangle)
{
    return {TRVConvertNSPointUnit(sourceUnit, targetUnit, rectangle.topLeft()),
            TRVConvertNSSizeUnit(sourceUnit, targetUnit, rectangle.size())};
}

QString TRVUnitTypeAsString(TRVUnitType unit)
{
    const UnitTexts* texts = textsForUnit(unit);
    return texts ? QString::fromLatin1(texts->rulerName) : QString();
}

QString TRVUnitName(TRVUnitType unit)
{
    const UnitTexts* texts = textsForUnit(unit);
    return texts ? measurementLibString(texts->nameKey) : QString();
}

QString TRVUnitShortcutName(TRVUnitType unit)
{
    const UnitTexts* texts = textsForUnit(unit);
    return texts ? measurementLibString(texts->shortcutKey) : QString();
}

bool searchForShortcutName(const QString& text, TRVUnitType* unit)
{
    // Built once, on the first call, and frozen so that later calls can share it without changing
    // it.
    static const icu::UnicodeSet strippedCharacters = [] {
        UErrorCode status = U_ZERO_ERROR;
        // Decimal digits, white space with line breaks, punctuation.
        icu::UnicodeSet set(icu::UnicodeString(u"[[:Nd:][:Z:]\\u0009-\\u000D\\u0085[:P:]]"), status);
        Q_ASSERT(U_SUCCESS(status));
        set.freeze();
        return set;
    }();
    // "12.5 mm" leaves "mm". An abbreviation can only be found if it contains none of the stripped
    // characters itself.
    const QString remainder = TRVNSStringExtension::stringByRemovingCharactersInSet(text, strippedCharacters);
    // A bare number such as "12.5" ends here. Without this test it would match a unit whose
    // abbreviation is missing from the bundle, since that text is empty too.
    if (remainder.isEmpty())
        return false;
    for (const TRVUnitType code : unittypes) {
        if (code == std::numeric_limits<TRVUnitType>::max())
            break;
        // If two units share an abbreviation, the one earlier in unittypes wins.
        if (remainder == TRVUnitShortcutName(code)) {
            *unit = code;
            return true;
        }
    }
    return false;
}
