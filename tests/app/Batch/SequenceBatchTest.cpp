/*
 * Checks how a start, an end, an increment and a format become a list of strings, then barcodes,
 * then one undoable insertion. SequenceDecimal does the exact arithmetic below the series, and its
 * limit of 38 digits decides which series can be made at all. Each string is cut into content and
 * add-on, turned into a barcode of a given class or a copy of a template, and named. The steps are
 * tested on their own first, then together through makeSequenceBarcodes and
 * insertSequenceBarcodes.
 */
#include "Batch/SequenceBatch.h"

#include "../Documents/EntryFixtures.h"
#include "Barcodes/DocumentStrings.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Symbologies/Code128.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Batch/SequenceDecimal.h"
#include "TestSupport.h"
#include "UndoManager/UndoManager.h"

#include <gtest/gtest.h>

namespace {
// Each $ is a place for one digit; twelve of them give the content of an EAN-13 barcode without
// its check digit.
const QString twelveDigits = QStringLiteral("$$$$$$$$$$$$");

// One series in the text form of the input fields. An empty item list means that the fields give
// no series, and the count has to be 0 as well.
struct SeriesCase
{
    const char* start;
    const char* end;
    const char* increment;
    const char* format;
    QStringList items;   // all of them
};

QStringList namesOf(const KWTDataEntryList& entries)
{
    QStringList names;
    for (const KWTDataEntryPtr& entry : entries)
        names.append(entry->name());
    return names;
}

// EAN-13 check digit by the GS1 modulo-10 rule (weights 1 and 3 from the left).
QString ean13CheckDigit(const QString& twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (twelve.at(i).digitValue()) * (i % 2 == 0 ? 1 : 3);
    // The outer modulo turns 10 into 0 when the sum is a multiple of ten. For 400638133393 the sum
    // is 89, so the digit is 10 - 9 = 1.
    return QString::number((10 - sum % 10) % 10);
}
} // namespace

TEST(SequenceBatch, GeneratesTheSeriesBelowTheEndValue)
{
    // The end is exclusive: 0 to 100 by 10 stops at 90. A minus sign or a decimal point takes up a
    // place like a digit, so -10 in four places is 0-10 and 1.5 is 01.5. A format without places
    // repeats itself. An increment of zero or less, a start at the end, or text that is not a
    // number, such as 1,5 with a comma, gives no items.
    const SeriesCase cases[] = {
        {"0", "100", "10", "$$", {"00", "10", "20", "30", "40", "50", "60", "70", "80", "90"}},
        {"1", "5", "10", "$$$$", {"0001"}},
        {"-10", "10", "5", "$$$$", {"0-10", "00-5", "0000", "0005"}},
        {"1", "2", "0.5", "$$$$", {"0001", "01.5"}},
        {" 1 ", "3", "1", "AB-$$$", {"AB-001", "AB-002"}},
        {"1", "3", "1", "x", {"x", "x"}},
        {"1", "100", "0", "$$", {}},
        {"1", "100", "-1", "$$", {}},
        {"5", "5", "1", "$$", {}},
        {"abc", "5", "1", "$$", {}},
        {"1", "5", "1,5", "$$", {}},
        {"1", "", "1", "$$", {}},
    };
    for (const SeriesCase& series : cases) {
        SCOPED_TRACE(std::string(series.start) + " " + series.end + " " + series.increment + " " + series.format);
        const SequenceFields fields{series.start, series.end, series.increment, series.format};
        EXPECT_EQ(SequenceBatch::sequenceStringArray(fields, false), series.items);
        // The count is a separate call and has to agree with the list, also for the series that
        // give nothing.
        EXPECT_EQ(SequenceBatch::sequenceItemCount(fields), series.items.size());
    }
}

TEST(SequenceBatch, DefaultSeriesFillsTwelveDigitsAndCountsTen)
{
    // The values run 1, 11 and so on to 91, ten in all; the next, 101, is past the end.
    const SequenceFields fields{"1", "100", "10", twelveDigits};
    const QStringList items = SequenceBatch::sequenceStringArray(fields, false);
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items.first(), QStringLiteral("000000000001"));
    EXPECT_EQ(items.last(), QStringLiteral("000000000091"));
    EXPECT_EQ(SequenceBatch::sequenceItemCount(fields), 10);
}

TEST(SequenceBatch, FillsDigitsFromTheRightAcrossThePattern)
{
    // Digits are placed from the right, and those without a place are dropped from the front:
    // 12345 in three places leaves 345.
    EXPECT_EQ(SequenceBatch::itemStringForDigits(QStringLiteral("AB-$$$"), QStringLiteral("12345")), QStringLiteral("AB-345"));
    EXPECT_EQ(SequenceBatch::itemStringForDigits(QStringLiteral("$$"), QStringLiteral("123")), QStringLiteral("23"));
    // The places on both sides of "//" count as one run: 123 puts 23 into the add-on and its 1 at
    // the end of the content.
    EXPECT_EQ(SequenceBatch::itemStringForDigits(twelveDigits + QStringLiteral("//$$"), QStringLiteral("123")),
              QStringLiteral("000000000001//23"));
}

TEST(SequenceBatch, PreviewStopsAt99AndHugeSeriesAreCountedNotMade)
{
    const SequenceFields fiveHundred{"0", "500", "1", twelveDigits};
    // The second argument asks for the preview, which is cut off at 99 items; without it the
    // series is complete.
    EXPECT_EQ(SequenceBatch::sequenceStringArray(fiveHundred, true).size(), 99);
    EXPECT_EQ(SequenceBatch::sequenceStringArray(fiveHundred, false).size(), 500);
    EXPECT_EQ(SequenceBatch::makeSequenceBarcodes(fiveHundred, QStringLiteral("Code128"), nullptr, {}).size(), 500u);

    // From 1 up to but not including 10^12 + 1 there are 10^12 values, far too many to list, so
    // the count has to be worked out from the fields.
    const SequenceFields trillion{"1", "1000000000001", "1", twelveDigits};
    EXPECT_EQ(SequenceBatch::sequenceItemCount(trillion), 1000000000000);
    EXPECT_EQ(SequenceBatch::sequenceStringArray(trillion, true).size(), 99);
    EXPECT_GT(SequenceBatch::sequenceItemCount(trillion), SequenceBatch::maximumItemCount);
    // A series above maximumItemCount gives no barcodes at all, not a shortened series.
    EXPECT_TRUE(SequenceBatch::makeSequenceBarcodes(trillion, QStringLiteral("Code128"), nullptr, {}).empty());
}

TEST(SequenceDecimal, AddsExactlyAndFormatsPlainly)
{
    // In binary floating point this sum would come out as 0.30000000000000004; the decimal type
    // has to give 0.3 exactly.
    SequenceDecimal sum = SequenceDecimal::fromString(QStringLiteral("0.1")) + SequenceDecimal::fromString(QStringLiteral("0.2"));
    EXPECT_EQ(sum.toString(), QStringLiteral("0.3"));
    // Leading zeros and trailing zeros after the point are dropped, and the sign is kept.
    EXPECT_EQ(SequenceDecimal::fromString(QStringLiteral("-007.50")).toString(), QStringLiteral("-7.5"));
    EXPECT_EQ(SequenceDecimal::fromString(QStringLiteral("12345678901234567890123456789012345678")).toString(),
              QStringLiteral("12345678901234567890123456789012345678"));
    // 38 digits are the most a value can hold, as the line above shows; with 39 the text is not a
    // number.
    EXPECT_FALSE(SequenceDecimal::fromString(QStringLiteral("123456789012345678901234567890123456789")).isNumber());
    EXPECT_FALSE(SequenceDecimal::fromString(QStringLiteral("-")).isNumber());
    EXPECT_FALSE(SequenceDecimal::fromString(QStringLiteral("1.2.3")).isNumber());
}

TEST(SequenceDecimal, SumsAndComparisonsBeyond38DigitsAreNotANumber)
{
    const auto decimal = [](const char* text) { return SequenceDecimal::fromString(QLatin1String(text)); };
    const SequenceDecimal nines = decimal("99999999999999999999999999999999999999");
    const SequenceDecimal twentyDigits = decimal("12345678901234567890");
    const SequenceDecimal tiny = decimal("0.000000000000000000001");
    EXPECT_FALSE((nines + nines).isNumber());   // 2 × 10^38 - 2 overflows 128 bits
    EXPECT_FALSE((twentyDigits + tiny).isNumber());   // 41 digits at the common scale
    EXPECT_FALSE((tiny + nines).isNumber());
    // A comparison with something that is not a number is false. Both directions are false for
    // tiny and nines, so a false "less than" does not mean "greater or equal".
    EXPECT_FALSE(twentyDigits < twentyDigits + tiny);
    EXPECT_FALSE(tiny < nines);
    EXPECT_FALSE(nines < tiny);
    EXPECT_EQ((nines - nines).toString(), QStringLiteral("0"));
    // The result has 38 nines, the largest magnitude that fits, so reaching the limit exactly is
    // still allowed.
    EXPECT_EQ((decimal("-99999999999999999999999999999999999998") - decimal("1")).toString(),
              QStringLiteral("-99999999999999999999999999999999999999"));
}

TEST(SequenceBatch, SeriesThatExactDecimalsCannotHoldMakeNothing)
{
    const QString nines = QStringLiteral("99999999999999999999999999999999999999");
    // The values are written without padding. In the series by thirds the next value after 666...
    // would be 999..., which equals the end and is therefore left out.
    const struct {
        QString start;
        QString end;
        QString increment;
        QStringList values;   // all of them
    } cases[] = {
        // Start and end hold at the increment's scale only with 41 digits.
        {"12345678901234567890", "12345678901234567890.0000000000000001", "0.000000000000000000001", {}},
        // A 38-digit increment on a small start: the start's scale leaves it 39 digits.
        {"0.5", nines, "12345678901234567890123456789012345678", {}},
        {"0.001", "1", nines, {}},
        // Within 38 digits the series is made to its last item, however large.
        {"0", nines, "33333333333333333333333333333333333333",
         {"0", "33333333333333333333333333333333333333", "66666666666666666666666666666666666666"}},
        {"-" + nines, nines, nines, {"-" + nines, "0"}},
        // The next value after the first would be 1.8 × 10^38.
        {"90000000000000000000000000000000000000", nines, "90000000000000000000000000000000000000",
         {"90000000000000000000000000000000000000"}},
    };
    // Forty places hold 38 digits and a minus sign with one to spare, so the format cuts nothing
    // off.
    const QString fortyDigits(40, u'$');
    for (const auto& series : cases) {
        SCOPED_TRACE((series.start + u' ' + series.end + u' ' + series.increment).toStdString());
        const SequenceFields fields{series.start, series.end, series.increment, fortyDigits};
        QStringList items;
        // Builds the padded form the format gives. The zeros go in front of a minus sign as well,
        // so -999... begins with 0-.
        for (const QString& value : series.values)
            items.append(QString(40 - value.size(), u'0') + value);
        EXPECT_EQ(SequenceBatch::sequenceStringArray(fields, false), items);
        EXPECT_EQ(SequenceBatch::sequenceItemCount(fields), items.size());
    }
}

TEST(SequenceBatch, SplitsContentAndAddOnAtTheFirstDoubleSlash)
{
    // Only the first "//" separates; a later one stays in the add-on, here 67//8. Without any, the
    // whole string is content and the add-on is empty.
    EXPECT_EQ(SequenceBatch::contentFromSequenceString(QStringLiteral("12345//67//8")), QStringLiteral("12345"));
    EXPECT_EQ(SequenceBatch::addonFromSequenceString(QStringLiteral("12345//67//8")), QStringLiteral("67//8"));
    EXPECT_EQ(SequenceBatch::contentFromSequenceString(QStringLiteral("12345")), QStringLiteral("12345"));
    EXPECT_EQ(SequenceBatch::addonFromSequenceString(QStringLiteral("12345")), QString());
}

TEST(SequenceBatch, AddOnIsKeptOnlyWhereTheSymbologyHasOne)
{
    const QString item = QStringLiteral("12345//67");
    const auto ean = SequenceBatch::barcodeWithContentString(item, QStringLiteral("EAN13"), nullptr);
    ASSERT_TRUE(ean);
    EXPECT_EQ(ean->content(), QStringLiteral("12345"));
    EXPECT_EQ(ean->addOnContent(), QStringLiteral("67"));

    const auto code128 = SequenceBatch::barcodeWithContentString(item, QStringLiteral("Code128"), nullptr);
    ASSERT_TRUE(code128);
    EXPECT_EQ(code128->content(), QStringLiteral("12345"));
    // Code 128 has no add-on, so that part is dropped from the barcode, while the name below still
    // shows the whole item.
    EXPECT_TRUE(code128->addOnContent().isEmpty());
    SequenceBatch::nameBatchBarcode(*code128, item, {});
    EXPECT_TRUE(code128->name().endsWith(QStringLiteral(": 12345//67")));
}

TEST(SequenceBatch, NamePutsTheCheckDigitAtTheEndOrBeforeTheAddOn)
{
    const QString twelve = QStringLiteral("400638133393");
    // Worked out by the test's own function, so the expected name does not depend on the code
    // being tested.
    const QString check = ean13CheckDigit(twelve);
    for (const QString& item : {twelve, twelve + QStringLiteral("//12")}) {
        const auto barcode = SequenceBatch::barcodeWithContentString(item, QStringLiteral("EAN13"), nullptr);
        ASSERT_TRUE(barcode);
        // The check digit is calculated before naming because the name includes it. With an add-on
        // it goes before the slashes: 4006381333931//12.
        ASSERT_TRUE(barcode->calculateChecksum());
        SequenceBatch::nameBatchBarcode(*barcode, item, {});
        QString expected = barcode->barcodeName() + QStringLiteral(": ") + twelve + check;
        if (item.contains(QStringLiteral("//")))
            expected += QStringLiteral("//12");
        EXPECT_EQ(barcode->name(), expected);
    }
}

TEST(SequenceBatch, TemplateCopyKeepsSymbologyAndParametersButNotLabelOrDescription)
{
    const auto barcodeTemplate = KWTDataEntry::create<Code128>();
    barcodeTemplate->setContent(QStringLiteral("ABC"));
    barcodeTemplate->setLabelColorType(3);
    barcodeTemplate->setDescr(QStringLiteral("shelf"));
    barcodeTemplate->setHeight(123.0);
    // The class name asks for EAN-13, but with a template the template's class wins, so the result
    // is Code 128.
    const auto barcode = SequenceBatch::barcodeWithContentString(QStringLiteral("000042"), QStringLiteral("EAN13"),
                                                                 barcodeTemplate.get());
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->className(), QStringLiteral("Code128"));
    EXPECT_EQ(barcode->content(), QStringLiteral("000042"));
    EXPECT_EQ(barcode->height(), 123.0);
    // Label colour and description go back to their unset values, -1 and empty, while the height
    // comes from the template.
    EXPECT_EQ(barcode->labelColorType(), -1);
    EXPECT_TRUE(barcode->descr().isEmpty());
    // The template itself must keep its own content when the copy gets a new one.
    EXPECT_EQ(barcodeTemplate->content(), QStringLiteral("ABC"));
}

TEST(SequenceBatch, BatchNamesAreUniqueAgainstTheTargetOnly)
{
    // The format has no place for digits, so the values 1 and 2 both give X1 and the two barcodes
    // would get the same name.
    const SequenceFields repeated{"1", "3", "1", "X1"};
    const KWTDataEntryList inEmptyTarget =
        SequenceBatch::makeSequenceBarcodes(repeated, QStringLiteral("Code128"), nullptr, {});
    ASSERT_EQ(inEmptyTarget.size(), 2u);
    const QString name = inEmptyTarget.front()->name();
    // Within one batch equal names are left as they are; only the names passed in count as taken.
    EXPECT_EQ(namesOf(inEmptyTarget), (QStringList{name, name}));

    // With that name already in the target, both barcodes have to get another one.
    const KWTDataEntryList againstChildren =
        SequenceBatch::makeSequenceBarcodes(repeated, QStringLiteral("Code128"), nullptr, {name});
    for (const KWTDataEntryPtr& entry : againstChildren)
        EXPECT_NE(entry->name(), name);
}

TEST(SequenceBatch, RunReportsProgressAndCancelAddsNothing)
{
    const SequenceFields fields{"0", "50", "1", twelveDigits};
    std::vector<qint64> progress;
    SequenceBatch::makeSequenceBarcodes(fields, QStringLiteral("EAN13"), nullptr, {},
                                        [&](qint64 value) { progress.push_back(value); });
    // Progress is reported once for each item, counting from 1 to 50.
    ASSERT_EQ(progress.size(), 50u);
    EXPECT_EQ(progress.front(), 1);
    EXPECT_EQ(progress.back(), 50);

    bool cancelled = false;
    // The flag is true only between the reports for 10 and 11, since the next report would set it
    // back to false. The run therefore has to ask about cancelling after each item, and it has to
    // drop the ten already made.
    const KWTDataEntryList made = SequenceBatch::makeSequenceBarcodes(
        fields, QStringLiteral("EAN13"), nullptr, {}, [&](qint64 value) { cancelled = value == 10; },
        [&] { return cancelled; });
    EXPECT_TRUE(made.empty());
}

TEST(SequenceBatch, GroupAndBarcodesAreOneUndoStep)
{
    UndoManager undoManager;
    const KWTDataEntryPtr root = KWTDataEntry::create<KWTDataGroupEntry>();
    const KWTDataEntryList barcodes = SequenceBatch::makeSequenceBarcodes(
        SequenceFields{"0", "1000", "1", twelveDigits}, QStringLiteral("EAN13"), nullptr, {});
    ASSERT_EQ(barcodes.size(), 1000u);
    // Makes the group with the given name and puts the barcodes into it, all under the undo
    // manager passed in.
    SequenceBatch::insertSequenceBarcodes(undoManager, root, barcodes, EntryFixtures::onlyTreeOf(root),
                                          QStringLiteral("EAN-13: New Group"));
    ASSERT_EQ(root->objectCount(), 1);
    const KWTDataEntryPtr group = root->objectAtIndex(0);
    EXPECT_EQ(group->name(), QStringLiteral("EAN-13: New Group"));
    EXPECT_EQ(group->objectCount(), 1000);
    EXPECT_EQ(undoManager.undoActionName(), documentString("NewBarcodeSequenceUndoName"));

    undoManager.undo();
    EXPECT_EQ(root->objectCount(), 0);
    // Nothing is left to undo after one step, so the group and its 1000 barcodes were recorded
    // together.
    EXPECT_FALSE(undoManager.canUndo());
    undoManager.redo();
    ASSERT_EQ(root->objectCount(), 1);
    // Redo puts back the same group object, not a copy, so pointers held to it stay valid.
    EXPECT_EQ(root->objectAtIndex(0), group);
    EXPECT_EQ(group->objectCount(), 1000);
}

TEST(SequenceBatch, MadeBarcodesHaveTheWorkAreaOfAFullRecalculation)
{
    // Defaults, content and add-on are set before the work area is computed, once: it must be
    // the area a recalculation of the finished barcode gives.
    const struct
    {
        const char* className;
        const char* item;
    } cases[] = {{"EAN13", "400638133393//67"}, {"Code128", "ABC-00000001"}, {"QR", "https://example.org/1"}};
    for (const auto& made : cases) {
        SCOPED_TRACE(made.className);
        const auto barcode = SequenceBatch::barcodeWithContentString(QString::fromLatin1(made.item),
                                                                     QString::fromLatin1(made.className), nullptr);
        ASSERT_TRUE(barcode);
        // The sizes are saved before recalculating, because the call replaces the ones the barcode
        // holds.
        const QSizeF area = barcode->workAreaSize();
        const QSizeF areaWithAddOn = barcode->workAreaSizeWithAddOn();
        barcode->recalculateWorkAreaSize();
        EXPECT_EQ(area, barcode->workAreaSize());
        EXPECT_EQ(areaWithAddOn, barcode->workAreaSizeWithAddOn());
        // Two empty sizes would be equal as well, so the width also has to be above zero.
        EXPECT_GT(area.width(), 0);
    }
}
