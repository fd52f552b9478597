/*
 * Checks unit conversion, unit names and the search for a unit abbreviation in typed text. The
 * conversions run from a table of exact expected values, then once each for points, sizes and
 * rectangles, which must convert every component by the same rule. The abbreviations searched for
 * come from TRVUnitShortcutName itself, so the tests fix no spelling for them.
 */
#include "TRVUnitConversion.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// One row of the table below. Rows are compared with EXPECT_EQ, without tolerance, so expected
// must hold the rounded float and not the ideal figure: 72 pt is 25.4 mm, but the nearest float
// widened to double is 25.399999618530273.
struct Conversion {
    TRVUnitType source;
    TRVUnitType target;
    double value;
    double expected;   // bit-exact: the single-precision value of the exact figure
};

// 1 in = 72 pt = 25.4 mm = 2.54 cm exactly (international inch); results carry float precision.
const Conversion conversions[] = {
    {TRVMillimeterUnit, TRVPointUnit, 25.4, 72.0},
    {TRVInchUnit, TRVPointUnit, 1.0, 72.0},
    {TRVCentimeterUnit, TRVMillimeterUnit, 1.0, 10.0},
    {TRVPointUnit, TRVMillimeterUnit, 72.0, 25.399999618530273},
    {TRVPointUnit, TRVPointUnit, 0.1, 0.10000000149011612},
    {TRVInchUnit, TRVCentimeterUnit, 1.0, static_cast<double>(2.54f)},
    {TRVMeterUnit, TRVPointUnit, 1.0, static_cast<double>(2834.6456692913385f)},   // 72 / 0.0254
    {TRVPointUnit, TRVInchUnit, 36.0, 0.5},
    // Codes outside 0 to 4: a source is read as points, a target gives 0, a zero stays zero.
    {5, TRVPointUnit, 3.0, 3.0},
    {-1, TRVInchUnit, 72.0, 1.0},
    {TRVPointUnit, 5, 3.0, 0.0},
    {7, -1, 0.0, 0.0},
    {TRVMeterUnit, TRVInchUnit, 0.0, 0.0},
};

} // namespace

TEST(TRVUnitConversion, ConvertsBetweenUnitsInSinglePrecision)
{
    for (const Conversion& row : conversions) {
        SCOPED_TRACE(testing::Message() << row.value << " from " << row.source << " to " << row.target);
        EXPECT_EQ(TRVConvertFloatUnit(row.source, row.target, row.value), row.expected);
    }
}

TEST(TRVUnitConversion, ConvertsPointsSizesAndRectanglesComponentWise)
{
    EXPECT_EQ(TRVConvertNSPointUnit(TRVPointUnit, TRVInchUnit, QPointF(144, 36)), QPointF(2, 0.5));
    EXPECT_EQ(TRVConvertNSSizeUnit(TRVInchUnit, TRVPointUnit, QSizeF(1, 2)), QSizeF(72, 144));
    // Position and size both scale: y and width go from 72 pt to 25.4 mm in float precision, while
    // the zero x and height stay zero.
    EXPECT_EQ(TRVConvertNSRectUnit(TRVPointUnit, TRVMillimeterUnit, QRectF(0, 72, 72, 0)),
              QRectF(0, 25.399999618530273, 25.399999618530273, 0));
}

TEST(TRVUnitConversion, NamesTheFiveUnitsAndNoOther)
{
    EXPECT_EQ(TRVUnitTypeAsString(TRVPointUnit), "TRVUnitPointType");
    EXPECT_EQ(TRVUnitTypeAsString(TRVInchUnit), "TRVUnitInchType");
    // Counts through the unit codes, so it relies on TRVPointUnit being the lowest and TRVInchUnit
    // the highest.
    for (TRVUnitType unit = TRVPointUnit; unit <= TRVInchUnit; ++unit) {
        EXPECT_FALSE(TRVUnitName(unit).isEmpty()) << unit;
        EXPECT_FALSE(TRVUnitShortcutName(unit).isEmpty()) << unit;
    }
    // Unknown codes must give a null string, which is stricter than an empty one.
    EXPECT_TRUE(TRVUnitTypeAsString(5).isNull());
    EXPECT_TRUE(TRVUnitName(5).isNull());
    EXPECT_TRUE(TRVUnitShortcutName(-1).isNull());
}

TEST(TRVUnitConversion, FindsTheUnitOfATypedAbbreviation)
{
    struct Search {
        QString text;
        std::optional<TRVUnitType> found;
    };
    // Spaces, digits, dots and a line break around the abbreviation do no harm, but upper case or
    // the abbreviation written twice in a row finds nothing.
    const Search searches[] = {
        {"12,5 " + TRVUnitShortcutName(TRVMillimeterUnit), TRVMillimeterUnit},
        {"72" + TRVUnitShortcutName(TRVPointUnit), TRVPointUnit},
        {" 1." + TRVUnitShortcutName(TRVInchUnit) + ".\n", TRVInchUnit},
        {"12,5", std::nullopt},
        {"12,5 " + TRVUnitShortcutName(TRVMillimeterUnit).toUpper(), std::nullopt},
        {"12 " + TRVUnitShortcutName(TRVMillimeterUnit) + TRVUnitShortcutName(TRVMillimeterUnit), std::nullopt},
    };
    for (const Search& row : searches) {
        SCOPED_TRACE(row.text.toStdString());
        // 99 is no unit code, so any write to the variable shows.
        TRVUnitType unit = 99;
        EXPECT_EQ(searchForShortcutName(row.text, &unit), row.found.has_value());
        EXPECT_EQ(unit, row.found.value_or(99));   // untouched when nothing is found
    }
}
