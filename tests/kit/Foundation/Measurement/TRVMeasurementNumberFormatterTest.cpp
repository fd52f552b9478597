/*
 * Checks two formatters that turn lengths in points into text in a display unit and typed text
 * back into points. The plain one is given its unit directly; the other takes it from a slot of
 * the shared measurement center and also shows containers that carry an info text. Expected texts
 * are built with the formatter's own separator and the unit's abbreviation, so the tests fix the
 * shape of the text without spelling those out. Tests that use slots clear them first.
 */
#include "Measurement/TRVAppMeasurementNumberFormatter.h"
#include "Measurement/TRVMeasurementNumberFormatter.h"
#include "Measurement/TRVNumberContainer.h"

#include "MeasurementTestSupport.h"
#include "TestSupport.h"

#include <QFont>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// "<number><separator><abbreviation>": the shape of every shown length.
QString lengthText(const char* number, TRVUnitType unit)
{
    return QString::fromLatin1(number) + TRVMeasurementNumberFormatter::separatorString() + TRVUnitShortcutName(unit);
}

// The length in points of a value in a unit, narrowed to a float as stored lengths are.
// Points per unit from the definition of the inch: 72 pt = 1 in = 2.54 cm = 25.4 mm.
float points(double value, double pointsPerUnit)
{
    // The tests compare parsed values exactly, so the expected value has to be rounded to single
    // precision in the same way.
    return float(value * pointsPerUnit);
}
constexpr double pointsPerCentimeter = 72.0 / 2.54;
constexpr double pointsPerMillimeter = 72.0 / 25.4;

class ScopedDefaultLocale
{
public:
    // QLocale() is a copy of the current default. The initializer saves it before the body
    // replaces it, and the destructor puts it back so that later tests do not format with this
    // locale.
    explicit ScopedDefaultLocale(const QLocale& locale) : m_previous(QLocale()) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

struct ShownLength
{
    const char* name;
    TRVUnitType unit;
    quint32 digits;
    // A variant, because the formatter must take doubles, floats, integers and numeric text alike.
    QVariant points;
    const char* number;   // what precedes the separator
};

} // namespace

TEST(TRVMeasurementNumberFormatter, StartsInInchesWithFourDigits)
{
    TRVMeasurementNumberFormatter formatter;
    EXPECT_EQ(formatter.showType(), TRVInchUnit);
    EXPECT_EQ(formatter.numberOfDigitsAfterPoint(), 4u);
    EXPECT_EQ(formatter.format(), lengthText("#0.0000", TRVInchUnit));
    EXPECT_EQ(formatter.stringForObjectValue(72.0), lengthText("1.0000", TRVInchUnit));
}

TEST(TRVMeasurementNumberFormatter, WithoutFractionDigitsTheFormatHasNoPoint)
{
    TRVMeasurementNumberFormatter formatter;
    formatter.setShowType(TRVMillimeterUnit);
    formatter.setNumberOfDigitsAfterPoint(0);
    EXPECT_EQ(formatter.format(), lengthText("#0", TRVMillimeterUnit));
}

TEST(TRVMeasurementNumberFormatter, ShowsLengthsInTheDisplayUnit)
{
    // Lengths are converted and then rounded to the digits asked for: 72 points are 72 x 25.4 / 72
    // = 25.4 mm, and 28.346457 points are 1.00 cm.
    const ShownLength rows[] = {
        {"1 cm", TRVCentimeterUnit, 2, 28.346457, "1.00"},
        {"1 in", TRVInchUnit, 3, 72.0f, "1.000"},
        {"1 in in mm, rounded", TRVMillimeterUnit, 1, 72, "25.4"},
        {"0 shows as zero", TRVCentimeterUnit, 2, 0.0, "0.00"},
        {"a numeric text", TRVPointUnit, 1, QStringLiteral("12.5"), "12.5"},
        {"large, no grouping", TRVPointUnit, 0, 123456.0, "123456"},
    };
    for (const ShownLength& row : rows) {
        SCOPED_TRACE(row.name);
        // A new formatter for each row keeps one row's unit and digits from reaching the next.
        TRVMeasurementNumberFormatter formatter;
        formatter.setShowType(row.unit);
        formatter.setNumberOfDigitsAfterPoint(row.digits);
        EXPECT_EQ(formatter.stringForObjectValue(row.points), lengthText(row.number, row.unit));
    }
}

TEST(TRVMeasurementNumberFormatter, NilShowsAsEmptyText)
{
    TRVMeasurementNumberFormatter formatter;
    // QString compares null and empty as equal, so either kind of empty text passes here.
    EXPECT_EQ(formatter.stringForObjectValue(QVariant()), QString(""));
}

TEST(TRVMeasurementNumberFormatter, ParsesTypedTextIntoPoints)
{
    struct Typed
    {
        const char* text;
        float points;
    };
    // Text without a number is no failure: a space and "abc" both parse as 0. A bare "2" is taken
    // in centimetres, giving 2 x 72 / 2.54, about 56.69 points.
    const Typed rows[] = {
        {"15 mm", points(15, pointsPerMillimeter)},   // another unit's abbreviation wins
        {"1.00 cm", points(1, pointsPerCentimeter)},  // the formatter's own format
        {"2", points(2, pointsPerCentimeter)},        // a number alone is in the display unit
        {"2.5cm", points(2.5, pointsPerCentimeter)},
        {"1 in", 72.0f},
        {" ", 0.0f},
        {"abc", 0.0f},
    };
    TRVMeasurementNumberFormatter formatter;
    formatter.setShowType(TRVCentimeterUnit);
    formatter.setNumberOfDigitsAfterPoint(2);
    for (const Typed& row : rows) {
        SCOPED_TRACE(row.text);
        QVariant value;
        QString error;
        EXPECT_TRUE(formatter.getObjectValueForStringErrorDescription(&value, QString::fromUtf8(row.text), &error));
        // The result must be a float, not a double, to match the precision of stored lengths.
        EXPECT_EQ(value.typeId(), QMetaType::Float);
        EXPECT_EQ(value.toFloat(), row.points);
        EXPECT_TRUE(error.isEmpty());
    }
    EXPECT_EQ(points(15, pointsPerMillimeter), 42.519683837890625);   // 15 mm in single precision

    // Starts as a valid value to show that empty text clears it. Empty text thus means no value,
    // whereas a single space above means 0. The error pointer may be null.
    QVariant value = 1.0;
    EXPECT_TRUE(formatter.getObjectValueForStringErrorDescription(&value, QString(""), nullptr));
    EXPECT_FALSE(value.isValid());
}

TEST(TRVMeasurementNumberFormatter, BothFormattersGiveNoAttributedText)
{
    FreshUnitSlots fresh;
    TRVMeasurementNumberFormatter plain;
    TRVAppMeasurementNumberFormatter slotBound;
    const TextAttributes bold{{NSFontAttributeName, QFont(QStringLiteral("DejaVu Sans"), 10, QFont::Bold)}};
    const QVariant values[] = {QVariant(), 28.346457, QStringLiteral("1 cm"),
                               keyedObjectVariant(TRVNumberContainer::numberContainerWithNumberAndInfoString(0.935433, QStringLiteral("(SC 2)")))};
    // The cast gives both pointers one type, which the braced list needs, and the calls then go
    // through the base class.
    for (const TRVMeasurementNumberFormatter* formatter : {&plain, static_cast<TRVMeasurementNumberFormatter*>(&slotBound)}) {
        for (const QVariant& value : values) {
            // An invalid variant has no type name, so the trace needs a text of its own for it.
            SCOPED_TRACE(value.typeName() ? value.typeName() : "nil");
            EXPECT_FALSE(formatter->attributedStringForObjectValueWithDefaultAttributes(value, bold));
            EXPECT_FALSE(formatter->attributedStringForObjectValueWithDefaultAttributes(value, {}));
        }
    }
}

TEST(TRVMeasurementNumberFormatter, UsesTheDecimalSeparatorOfTheUsersLocale)
{
    const ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    TRVMeasurementNumberFormatter formatter;
    formatter.setShowType(TRVCentimeterUnit);
    formatter.setNumberOfDigitsAfterPoint(2);
    EXPECT_EQ(formatter.stringForObjectValue(28.346457), lengthText("1,00", TRVCentimeterUnit));

    QVariant value;
    // Text in the formatter's own format must parse back, so the comma has to be read as the
    // decimal separator too. The next case combines it with another unit: 12.5 mm are about 35.43
    // points.
    EXPECT_TRUE(formatter.getObjectValueForStringErrorDescription(&value, lengthText("1,50", TRVCentimeterUnit), nullptr));
    EXPECT_EQ(value.toFloat(), points(1.5, pointsPerCentimeter));
    EXPECT_TRUE(formatter.getObjectValueForStringErrorDescription(&value, QStringLiteral("12,5 mm"), nullptr));
    EXPECT_EQ(value.toFloat(), points(12.5, pointsPerMillimeter));
}

TEST(TRVAppMeasurementNumberFormatter, StartsInThePageSlotsUnitWithFourDigits)
{
    FreshUnitSlots fresh;
    TRVAppMeasurementNumberFormatter formatter;
    EXPECT_EQ(formatter.appUnitType(), TRVAppUnitPage);
    // The page slot's registered unit replaces the inches that the plain formatter starts with;
    // the four digits stay.
    EXPECT_EQ(formatter.showType(), TRVCentimeterUnit);
    EXPECT_EQ(formatter.format(), lengthText("#0.0000", TRVCentimeterUnit));
}

TEST(TRVAppMeasurementNumberFormatter, ShowsAContainerWithItsInfoText)
{
    FreshUnitSlots fresh;
    TRVAppMeasurementNumberFormatter formatter;
    formatter.setAppUnitType(TRVAppUnitLine);   // millimetres
    formatter.setNumberOfDigitsAfterPoint(2);
    // 0.935433 points x 25.4 / 72 is 0.33 mm.
    const QString number = lengthText("0.33", TRVMillimeterUnit);
    const auto show = [&formatter](const QString& info) {
        return formatter.stringForObjectValue(
            keyedObjectVariant(TRVNumberContainer::numberContainerWithNumberAndInfoString(0.935433, info)));
    };
    EXPECT_EQ(show(QStringLiteral("(SC 2)")), number + QStringLiteral(" (SC 2)"));
    // Null and empty info differ here: an empty text still brings the space that separates it from
    // the number, and a null one adds nothing. Code that builds containers must therefore keep the
    // two apart.
    EXPECT_EQ(show(QString("")), number + QStringLiteral(" "));
    EXPECT_EQ(show(QString()), number);
}

TEST(TRVAppMeasurementNumberFormatter, FollowsItsOwnSlotOnly)
{
    FreshUnitSlots fresh;
    TRVAppMeasurementNumberFormatter lineFormatter;
    lineFormatter.setAppUnitType(TRVAppUnitLine);
    TRVAppMeasurementNumberFormatter fontFormatter;
    fontFormatter.setAppUnitType(TRVAppUnitFont);

    // Changed after both formatters were set up, so the line formatter must pick up the new unit
    // by itself, without another setAppUnitType call.
    TRVApplicationMeasurementCenter::informationCenter().setMeasurementUnitTypeForQVRAppUnitType(TRVInchUnit, TRVAppUnitLine);
    EXPECT_EQ(lineFormatter.showType(), TRVInchUnit);
    // The text follows the change as well as the unit: 36 points are half an inch, still with four
    // digits.
    EXPECT_EQ(lineFormatter.stringForObjectValue(36.0), lengthText("0.5000", TRVInchUnit));
    EXPECT_EQ(fontFormatter.showType(), TRVPointUnit);
}
