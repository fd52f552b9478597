/*
 * Checks the layout numbers and module strings that KWTGenericBarcode derives from its settings.
 * Small subclasses replace the virtual hooks with plain fields or fixed patterns, so each test can
 * choose bars, caption strings, indicators and check characters without a real symbology. The
 * geometry tests build a fresh barcode per table row, set its inputs and compare positions in
 * points with values worked out by hand from font metrics. Others read an encoded string back
 * through a Code 39 decoder, attach one barcode to another as an add-on, or record the work area
 * messages that reach a delegate.
 */
#include "Barcodes/Matrix/DataMatrix.h"
#include "Barcodes/Model/BarcodeExtension.h"
#include "Barcodes/Model/KWTGenericBarcode.h"

#include "Decode.h"
#include "RecordingDelegate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// 72 points to the inch over 25.4 mm to the inch, about 2.835 points per millimetre; a 0.33 mm
// module is therefore about 0.935 points.
constexpr double geometryPointsPerMillimeter = 72.0 / 25.4;

// DejaVu Sans Mono at 10 pt, from the font's own tables (2048 units per em): hhea ascender 1901,
// descender -483, line gap 0; advance 1233; head box x -1144 to 1470.
constexpr double ascender = 1901.0 * 10 / 2048;
// Negative, because it lies below the baseline. Expressions such as "- descender" further down
// therefore add about 2.36 points.
constexpr double descender = -483.0 * 10 / 2048;
// About 9.28 + 2.36 = 11.64 points, the height of one caption line. It exceeds the 5.5 point
// automatic zone at module width 1, which matters wherever a caption takes that zone's place.
constexpr double lineHeight = ascender - descender;
constexpr double advance = 1233.0 * 10 / 2048;
// About 12.76 points, the room expected for one light margin indicator. It is wider than the 11
// point side zone at module width 1, so an indicator visibly moves the bars.
constexpr double fontBoxWidth = (1470.0 + 1144) * 10 / 2048;
// Used where expected values rest on font metrics, which the engine may round slightly
// differently; purely arithmetic results are held to 1e-9 or to double equality.
constexpr double geometryTolerance = 0.02;

// A symbology whose module string, caption layout and indicators a test sets.
class LayoutBarcode : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(LayoutBarcode, KWTGenericBarcode, "LayoutBarcode")

    ModuleString encodedStartSequence() const override { return modules; }
    // The order is left string, main string, right string. With one on each side the indexes are
    // 0, 1 and 2; with a right string alone the main one is 0 and the right one is 1.
    qint64 numberOfCaptionStrings() const override { return 1 + leftStrings + rightStrings; }
    qint64 numberOfCaptionsStringsLeft() const override { return leftStrings; }
    qint64 numberOfCaptionsStringsRight() const override { return rightStrings; }
    double xPositionForCaptionStringWithIndex(qint64 index) const override
    {
        // lastBarPosition() is the left edge of the last module, so one module width is added to
        // start the right string where the bars end. With bars from x = 11 and 95 modules of 1
        // point, that is 105 + 1 = 106.
        return index == numberOfCaptionStrings() - 1 && rightStrings > 0 ? lastBarPosition() + barWidth()
                                                                          : KWTGenericBarcode::xPositionForCaptionStringWithIndex(index);
    }
    double areaWidthForCaptionStringWithIndex(qint64 index) const override
    {
        // Only the first and the last index can be side strings, so leftStrings and rightStrings
        // are meant to be 0 or 1. A second string on a side would get the full bar width here.
        if (index == 0 && leftStrings > 0)
            return leftArea;
        if (index == numberOfCaptionStrings() - 1 && rightStrings > 0)
            return rightArea;
        return width();
    }
    bool drawHeadline() const override { return headline; }
    bool supportLeftLightMarginIndicators() const override { return leftIndicator; }
    bool supportRightLightMarginIndicators() const override { return rightIndicator; }

    // The whole symbol comes from the start sequence, so no content is needed. With 95 bar modules
    // the first and last modules are both bars, which makes the outer bar positions and the width
    // easy to predict.
    ModuleString modules = ModuleString(95, '1');
    qint64 leftStrings = 0;
    qint64 rightStrings = 0;
    double leftArea = 0;
    double rightArea = 0;
    bool headline = false;
    bool leftIndicator = false;
    bool rightIndicator = false;
};

// A symbology whose check-character kind a test sets: odd digits encode as a bar module, even
// ones as a space module, and the check character is always "7".
class CheckedBarcode : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(CheckedBarcode, KWTGenericBarcode, "CheckedBarcode")

    bool autoGenerateChecksum() const override { return alwaysCarried; }
    bool generateChecksumIsPossible() const override { return possible; }
    // A fixed value keeps the expected string independent of the content: "7" is odd, so a carried
    // check character always shows up as one extra "1".
    void generateChecksum() override { m_checksum = "7"; }
    // The parity of the character code equals that of the digit, since '0' is 48. '2' is 50 and
    // gives "0", '7' is 55 and gives "1".
    ModuleString encodeChar(char character) const override { return character % 2 ? "1" : "0"; }

    bool alwaysCarried = false;
    bool possible = true;
};

// Code 39 for the digits 1, 2, 3 and 6 at a wide-to-narrow ratio of 2, enough to run the module
// string pipeline (start, inter-character gap, content, check character, stop) past a scanner.
// Patterns from ISO/IEC 16388, Table 2, as bar/space widths.
class DigitCode39 : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(DigitCode39, KWTGenericBarcode, "DigitCode39")

    ModuleString encodedStartSequence() const override { return BarcodeExtension::expandWidthPattern("121121211"); }
    ModuleString encodedStopSequence() const override { return encodedStartSequence(); }
    // Each pattern starts and ends with a bar, so without this one-module space the last bar of a
    // character would merge with the first bar of the next.
    ModuleString encodedInterCharacterSequence() const override { return "0"; }
    ModuleString encodeChar(char character) const override
    {
        switch (character) {
        case '1': return BarcodeExtension::expandWidthPattern("211211112");
        case '2': return BarcodeExtension::expandWidthPattern("112211112");
        case '3': return BarcodeExtension::expandWidthPattern("212211111");
        case '6': return BarcodeExtension::expandWidthPattern("112221111");
        // Any other character adds no modules, so test content and its check character must stay
        // within 1, 2, 3 and 6.
        default: return {};
        }
    }
    // Modulo 43 of the character values; digits are worth themselves.
    void generateChecksum() override
    {
        int sum = 0;
        for (const QChar digit : validatedContentString())
            sum += digit.digitValue();
        // Yields a digit as long as the remainder is below 10. For "123" the sum is 6, so the
        // check character is '6', which encodeChar() knows.
        m_checksum = QByteArray(1, char('0' + sum % 43));
    }
};

// Validates its content as a GS1 element string, so that plain digits leave a message.
class GS1Barcode : public LayoutBarcode
{
public:
    KWT_ENTRY_CLASS(GS1Barcode, LayoutBarcode, "GS1Barcode")

    bool validateGS1() const override { return true; }
};

// The size must stay at 10 points and the font must stay the one described above, because the
// metric constants are computed for exactly that combination.
QFont testFont()
{
    QFont font(TestSupport::loadTestFonts());
    font.setPointSizeF(10);
    return font;
}

// Module width 1 makes module counts and points interchangeable, and height 50 gives the round
// number the expected positions are built from. Tests change the returned object freely, since
// each call creates a new one.
std::shared_ptr<LayoutBarcode> layoutBarcode()
{
    auto barcode = KWTDataEntry::create<LayoutBarcode>();
    barcode->setFont(testFont());
    barcode->setBarWidth(1);
    barcode->setHeight(50);
    return barcode;
}

} // namespace

// The top and bottom zones are expected at half the side zones, including when the side zone comes
// from the 2.5 mm minimum.
TEST(KWTGenericBarcodeGeometry, AutomaticQuietZonesAreElevenModulesAndAtLeast2_5mm)
{
    struct Row
    {
        double moduleWidth;
        double side;
        double topAndBottom;
    };
    // For 0.33 mm, 11 × 0.9354 = 10.29 points, above the minimum of 7.087. For 0.5 points, 11
    // modules give just 5.5, so the minimum applies and its half is 3.543.
    const Row rows[] = {
        {0.33 * geometryPointsPerMillimeter, 10.2898, 5.1449},   // 11 modules
        {0.5, 7.0866142, 3.5433071},                     // 2.5 mm
        {1.0, 11.0, 5.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.moduleWidth);
        auto barcode = layoutBarcode();
        // Replaces the width of 1 set by the helper, so the zones must follow the current module
        // width.
        barcode->setBarWidth(row.moduleWidth);
        EXPECT_NEAR(barcode->quietZoneLeft(), row.side, 1e-4);
        EXPECT_NEAR(barcode->quietZoneRight(), row.side, 1e-4);
        EXPECT_NEAR(barcode->quietZoneBottom(), row.topAndBottom, 1e-4);
        EXPECT_NEAR(barcode->quietZoneTop(), row.topAndBottom, 1e-4);
    }
}

TEST(KWTGenericBarcodeGeometry, WidthIsModulesTimesModuleWidth)
{
    for (const double moduleWidth : {1.0, 0.33 * geometryPointsPerMillimeter}) {
        SCOPED_TRACE(moduleWidth);
        auto barcode = layoutBarcode();
        barcode->setBarWidth(moduleWidth);
        EXPECT_NEAR(barcode->width(), 95 * moduleWidth, 1e-9);
        // One module less than the width, because both positions are left edges: from the first to
        // the last of 95 modules there are 94 steps.
        EXPECT_NEAR(barcode->lastBarPosition() - barcode->firstBarPosition(), 94 * moduleWidth, 1e-9);
        EXPECT_DOUBLE_EQ(barcode->firstBarPosition(), barcode->quietZoneLeft());
    }

    auto barcode = layoutBarcode();
    // Setting a total width solves for the module width: 190 / 95 modules = 2. The two attempts
    // after it, a zero width and an empty module string, must leave that 2 in place.
    barcode->setWidth(190);
    EXPECT_DOUBLE_EQ(barcode->barWidth(), 2);
    barcode->setWidth(0);
    EXPECT_DOUBLE_EQ(barcode->barWidth(), 2);
    barcode->modules.clear();   // nothing to divide by
    barcode->setWidth(100);
    EXPECT_DOUBLE_EQ(barcode->barWidth(), 2);

    // With automatic zones off, the rectangle serves as a holder for four margins. The top margin
    // is kept in its height, so setting it to 3 must leave the other three numbers alone.
    barcode->setCalcQuietZone(false);
    const QRectF zone = barcode->quietZone();
    barcode->setQuietZoneTop(3);
    EXPECT_EQ(barcode->quietZone(), QRectF(zone.x(), zone.y(), zone.width(), 3));
}

// Vertical positions grow upwards from the lower edge of the work area. A caption line takes the
// place of the 5.5 point zone on its side: below the bars the total is 50 + 11.64 + 5.5 = 67.14,
// and without a caption it is 50 + 5.5 + 5.5 = 61.
TEST(KWTGenericBarcodeGeometry, CaptionHeadlineAndInfoTextBands)
{
    // Module width 1 and bar height 50: automatic zones of 11 left and right, 5.5 top and bottom.
    const double infoLine = 1.1 * lineHeight;
    const double infoBaseline = -1.3 * descender * 1.1;
    // Twenty characters of about 6.02 points make 120.4 points, wider than the 95 points of bars.
    // The expected info line height shrinks by 95 / 120.4, about 0.79, from 12.80 to 10.10, while
    // its baseline stays unscaled.
    const double wideInfoScale = 95 / (20 * advance);
    struct Row
    {
        const char* name;
        bool caption;
        qint32 position;
        bool headline;
        QString info;
        double barBottom;
        double captionBaseline;   // NAN: not checked
        double headlineHeight;
        double headlineBaseline;
        double infoHeight;
        double infoBaselineExpected;
        double workHeight;
    };
    // The headline adds a second line of 11.64 points, with its baseline at about 66.36, two
    // descender depths above the bar tops at 61.64. With the caption off it takes no room at all.
    // Info text raises the total height but leaves the bar and caption positions unchanged.
    const Row rows[] = {
        {"caption below", true, 1, false, {}, lineHeight, lineHeight - ascender, 0, 0, 0, 0, 50 + lineHeight + 5.5},
        {"caption above", true, 0, false, {}, 5.5, 50 + 5.5 - descender, 0, 0, 0, 0, 50 + lineHeight + 5.5},
        {"no caption", false, 1, false, {}, 5.5, NAN, 0, 0, 0, 0, 50 + 5.5 + 5.5},
        {"headline", true, 1, true, {}, lineHeight, lineHeight - ascender, lineHeight,
         (lineHeight - descender) + (50 - descender), 0, 0, 50 + lineHeight + 5.5 + lineHeight},
        {"headline without caption", false, 1, true, {}, 5.5, NAN, 0, 0, 0, 0, 50 + 5.5 + 5.5},
        {"info text", true, 1, false, QStringLiteral("AB"), lineHeight, lineHeight - ascender, 0, 0, infoLine,
         infoBaseline, 50 + lineHeight + 5.5 + infoLine},
        {"info text wider than the symbol", true, 1, false, QString(20, u'W'), lineHeight, lineHeight - ascender, 0,
         0, infoLine * wideInfoScale, infoBaseline, 50 + lineHeight + 5.5 + infoLine * wideInfoScale},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto barcode = layoutBarcode();
        barcode->headline = row.headline;
        barcode->setDrawCaption(row.caption);
        barcode->setVerticalCaptionPosition(row.position);
        barcode->setInfoString(row.info);
        EXPECT_NEAR(barcode->captionHeight(), row.caption ? lineHeight : 0.0, geometryTolerance);
        EXPECT_NEAR(barcode->bottomPositionForBarIndex(0), row.barBottom, geometryTolerance);
        // Looks at an inner bar while the bottom was taken from bar 0, so the pair also shows that
        // both share one vertical span of 50 points.
        EXPECT_NEAR(barcode->topPositionForBarIndex(40), row.barBottom + 50, geometryTolerance);
        // A comparison with NAN can't succeed, so rows that draw no caption have to skip this
        // check.
        if (!std::isnan(row.captionBaseline)) {
            EXPECT_NEAR(barcode->captionBaselinePosition(), row.captionBaseline, geometryTolerance);
        }
        EXPECT_NEAR(barcode->headlineHeight(), row.headlineHeight, geometryTolerance);
        // The info text height shifts this baseline even when there is no headline: the "AB" row
        // expects 0 + 12.80.
        EXPECT_NEAR(barcode->headlineBaselinePosition(), row.headlineBaseline + row.infoHeight, geometryTolerance);
        EXPECT_NEAR(barcode->infoTextHeight(), row.infoHeight, geometryTolerance);
        EXPECT_NEAR(barcode->infoTextBaselinePosition(), row.infoBaselineExpected, geometryTolerance);
        EXPECT_NEAR(barcode->workAreaSize().height(), row.workHeight, geometryTolerance);
        // Captions, headlines and info text add nothing sideways; even the twenty-character text
        // leaves the width at 117.
        EXPECT_NEAR(barcode->workAreaSize().width(), 95 + 11 + 11, 1e-9);
    }
}

// Each side reserves the larger of its quiet zone and the area of its caption string or indicator.
// In the first row the left area of 14 beats the zone of 11, but the right area of 9 does not,
// giving 14 + 95 + 11 = 120.
TEST(KWTGenericBarcodeGeometry, SideAreasForCaptionStringsAndIndicators)
{
    struct Row
    {
        const char* name;
        bool caption;
        qint64 leftStrings, rightStrings;
        double leftArea, rightArea;
        bool leftIndicator, rightIndicator;
        double firstBar;
        double workWidth;
        bool showsLeft, showsRight;
    };
    const Row rows[] = {
        {"caption strings outside the bars", true, 1, 1, 14, 9, false, false, 14, 95 + 14 + 11, false, false},
        {"outside strings need the caption", false, 1, 1, 14, 9, false, false, 11, 95 + 11 + 11, false, false},
        {"indicators", true, 0, 0, 0, 0, true, true, fontBoxWidth, 95 + 2 * fontBoxWidth, true, true},
        // Their room stays reserved while the caption, and so the indicator, is not drawn.
        {"indicators without caption", false, 0, 0, 0, 0, true, true, fontBoxWidth, 95 + 2 * fontBoxWidth, false,
         false},
        {"right indicator only", true, 0, 0, 0, 0, false, true, 11, 95 + 11 + fontBoxWidth, false, true},
        // The string's area is reserved instead of the indicator's; the indicator is still drawn.
        {"a caption string wins over the indicator", true, 1, 0, 20, 0, true, false, 20, 95 + 20 + 11, true,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto barcode = layoutBarcode();
        barcode->leftStrings = row.leftStrings;
        barcode->rightStrings = row.rightStrings;
        barcode->leftArea = row.leftArea;
        barcode->rightArea = row.rightArea;
        barcode->leftIndicator = row.leftIndicator;
        barcode->rightIndicator = row.rightIndicator;
        // Switched on for each row, so whether an indicator appears depends on the symbology's
        // support and on the caption being drawn.
        barcode->setDrawLightMarginIndicators(true);
        barcode->setDrawCaption(row.caption);
        EXPECT_NEAR(barcode->firstBarPosition(), row.firstBar, geometryTolerance);
        EXPECT_NEAR(barcode->workAreaSize().width(), row.workWidth, geometryTolerance);
        EXPECT_EQ(barcode->showsLeftLightMarginIndicator(), row.showsLeft);
        EXPECT_EQ(barcode->showsRightLightMarginIndicator(), row.showsRight);
        // The indicator ends where the first bar begins. With a caption string area of 20 it
        // starts at 20 - 12.76 = 7.24, inside that area; with the indicator's own room it starts
        // at 0.
        if (row.showsLeft) {
            EXPECT_NEAR(barcode->xPositionForLeftLightMarginIndicator(), row.firstBar - fontBoxWidth, geometryTolerance);
        }
    }

    // Unlike a hidden caption, the user's indicator switch also gives up the reserved room, so the
    // left side falls back to the plain zone of 11.
    auto switchedOff = layoutBarcode();
    switchedOff->leftIndicator = true;
    switchedOff->setDrawLightMarginIndicators(false);
    EXPECT_DOUBLE_EQ(switchedOff->workAreaSize().width(), 95 + 11 + 11);
}

// Separates the switch the user stored from the value in effect. The effective value is on when
// the symbology always carries a check character, or when one is possible and the user asked for
// it.
TEST(KWTGenericBarcodeGeometry, EffectiveCheckSwitchForEveryKindOfSymbology)
{
    struct Row
    {
        const char* kind;
        bool possible;
        bool alwaysCarried;
        bool userSwitch;
        bool effective;
        const char* modules;   // content "2" encodes as "0", the check character as "1"
    };
    const Row rows[] = {
        {"no check characters, switched on", false, false, true, false, "0"},
        {"no check characters, switched off", false, false, false, false, "0"},
        {"optional, switched on", true, false, true, true, "01"},
        {"optional, switched off", true, false, false, false, "0"},
        {"always carried, switched on", true, true, true, true, "01"},
        // The user's switch cannot take the check character away.
        {"always carried, switched off", true, true, false, true, "01"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        auto barcode = KWTDataEntry::create<CheckedBarcode>();
        barcode->possible = row.possible;
        barcode->alwaysCarried = row.alwaysCarried;
        barcode->setContent(QStringLiteral("2"));
        // Setting the opposite value first makes the second call a real change whatever the
        // default is. The content is already in place, so the check character has to appear or
        // vanish through the switch alone.
        barcode->setCalculateChecksum(!row.userSwitch);
        barcode->setCalculateChecksum(row.userSwitch);
        EXPECT_EQ(barcode->storedCalculateChecksum(), row.userSwitch);
        EXPECT_EQ(barcode->calculateChecksum(), row.effective);
        EXPECT_EQ(barcode->completeEncodedBarcode(), QByteArray(row.modules));
        barcode->setContent(QStringLiteral("4"));   // regenerated on a content change while on
        // The length is enough here: one module for "4" and one more when the check character is
        // still carried after the content change.
        EXPECT_EQ(barcode->completeEncodedBarcode().size(), row.effective ? 2 : 1);
    }

    // The matrix symbologies carry their error correction whatever the switch says.
    auto matrix = KWTDataEntry::create<DataMatrix>();
    matrix->setCalculateChecksum(false);
    EXPECT_TRUE(matrix->calculateChecksum());
    EXPECT_FALSE(matrix->storedCalculateChecksum());
}

// Sends the string through an independent decoder, so a wrong order of start, gap, content, check
// character and stop would fail even if each piece were right.
TEST(KWTGenericBarcodeGeometry, ModuleStringPipelineReadsAsCode39)
{
    auto barcode = KWTDataEntry::create<DigitCode39>();
    barcode->setContent(QStringLiteral("123"));
    EXPECT_EQ(readLinear(barcode->completeEncodedBarcode(), ZXing::BarcodeFormat::Code39), "123");
    // The content is not set again, so switching the check on must compute the character for the
    // existing "123" and add it to both the caption and the encoded string.
    barcode->setCalculateChecksum(true);
    EXPECT_EQ(barcode->checksum(), "6");   // 1 + 2 + 3 modulo 43
    EXPECT_EQ(barcode->caption(), "1236");
    EXPECT_EQ(readLinear(barcode->completeEncodedBarcode(), ZXing::BarcodeFormat::Code39), "1236");
    // Six characters (start, 1, 2, 3, 6, stop) of 12 modules and five one-module gaps.
    EXPECT_DOUBLE_EQ(barcode->width(), (6 * 12 + 5) * barcode->barWidth());
}

// The gap is the larger of nine modules and the digit's width, and the user offset is added on
// top. A digit of 6 with offset 3 gives 106 + 9 + 3 = 118; a digit of 12 with offset 2 gives 106 +
// 12 + 2 = 120.
TEST(KWTGenericBarcodeGeometry, AddOnStartsNineModulesAfterTheLastBarAndClearsTheDigitInTheGap)
{
    struct Row
    {
        const char* name;
        double digitArea;     // width of the caption string right of the parent's bars
        double addonOffset;
        double addOnFirstBar; // from the parent's work-area origin
    };
    // Parent: 95 modules of 1 pt from x = 11, so its last bar ends at 106.
    const Row rows[] = {
        {"digit narrower than the gap", 6, 0, 106 + 9},
        {"user offset", 6, 3, 106 + 9 + 3},
        {"digit wider than the gap", 12, 0, 106 + 12},
        {"wide digit and offset", 12, 2, 106 + 12 + 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto parent = layoutBarcode();
        parent->rightStrings = 1;
        parent->rightArea = row.digitArea;
        auto addOn = KWTDataEntry::create<LayoutBarcode>();
        addOn->modules = ModuleString(47, '1');
        // Manual zones of 20 differ from the expected 0 and 11, so the checks below show that an
        // attached add-on does not use its own settings.
        addOn->setCalcQuietZone(false);
        addOn->setQuietZone(QRectF(20, 20, 20, 20));
        parent->setAddOn(addOn);
        parent->setAddonOffset(row.addonOffset);
        // Repeated although the helper already set it: the add-on is attached by now and was
        // created without the helper, and the expectations below count its 47 modules as 47
        // points.
        parent->setBarWidth(1);

        // The add-on keeps no left zone of its own, whatever its switch says.
        EXPECT_DOUBLE_EQ(addOn->quietZoneLeft(), 0);
        EXPECT_DOUBLE_EQ(addOn->quietZoneRight(), 11);
        // xPositionForAddOn() places the add-on's origin within the parent, while
        // firstBarPosition() counts from that origin; the sum is the bar's place in the parent's
        // work area.
        EXPECT_NEAR(parent->xPositionForAddOn() + addOn->firstBarPosition(), row.addOnFirstBar, 1e-9);
        // Index 1 is the right string, since this parent has no left one. It starts at 106, so a
        // digit 12 wide ends at 118, exactly where the add-on begins without an offset; hence
        // "greater or equal".
        const double digitEnd = parent->xPositionForCaptionStringWithIndex(1) + row.digitArea;
        EXPECT_GE(parent->xPositionForAddOn() + addOn->firstBarPosition(), digitEnd);
        // For the first row this is 115 + 47 + 11 = 173, the add-on's right zone closing the
        // combined area.
        EXPECT_NEAR(parent->workAreaSizeWithAddOn().width(), row.addOnFirstBar + 47 + 11, 1e-9);
        // The right indicator gives way to the add-on, the add-on has no left one.
        EXPECT_FALSE(parent->showsRightLightMarginIndicator());
        EXPECT_FALSE(addOn->showsLeftLightMarginIndicator());
    }
}

// The parent's caption is below its bars, so those bars run from 11.64 to 61.64. The add-on's
// positions are measured on that same scale, and its own caption position decides how far its bars
// reach.
TEST(KWTGenericBarcodeGeometry, AddOnBarsFollowTheParentsBands)
{
    auto parent = layoutBarcode();
    auto addOn = KWTDataEntry::create<LayoutBarcode>();
    parent->setAddOn(addOn);
    // The add-on measures its caption with its own font, so it needs the same one as the parent
    // for the shared baseline and heights to match the constants.
    addOn->setFont(testFont());
    parent->setBarWidth(1);

    // Caption above the add-on: its bars reach down to the parent's caption baseline and end its
    // caption height below the parent's bar tops.
    addOn->setVerticalCaptionPosition(0);
    EXPECT_NEAR(addOn->bottomPositionForBarIndex(0), lineHeight - ascender, geometryTolerance);
    // The parent's bar top at 61.64 minus the add-on's caption line of 11.64 leaves 50; the
    // caption baseline then sits one descender depth higher, at about 52.36.
    EXPECT_NEAR(addOn->topPositionForBarIndex(0), lineHeight + 50 - lineHeight, geometryTolerance);
    EXPECT_NEAR(addOn->captionBaselinePosition(), 50 - descender, geometryTolerance);

    // Caption below: the add-on stands on the parent's bars' bottom and shares its baseline.
    addOn->setVerticalCaptionPosition(1);
    EXPECT_NEAR(addOn->bottomPositionForBarIndex(0), lineHeight, geometryTolerance);
    EXPECT_NEAR(addOn->topPositionForBarIndex(0), lineHeight + 50, geometryTolerance);
    EXPECT_NEAR(addOn->captionBaselinePosition(), lineHeight - ascender, geometryTolerance);

    // Without the parent's caption its bars drop to the bottom zone of 5.5, and the add-on follows
    // although its own caption is still on.
    parent->setDrawCaption(false);
    EXPECT_NEAR(addOn->bottomPositionForBarIndex(0), 5.5, geometryTolerance);
}

TEST(KWTGenericBarcodeGeometry, InvalidContentReportsTheMessageAreaThenTheFullWorkArea)
{
    // Declared before the root, so it is destroyed after it; the root is handed just a pointer to
    // it.
    RecordingDelegate delegate;
    auto root = KWTDataEntry::create<KWTDataEntry>();
    root->setDelegate(&delegate);
    auto barcode = KWTDataEntry::create<GS1Barcode>();
    // The name appears in the recorded messages, which is how the expected list identifies this
    // barcode.
    barcode->setName(QStringLiteral("G"));
    root->addObject(barcode);
    barcode->setContent(QStringLiteral("123"));   // no application identifier
    EXPECT_FALSE(barcode->validatedErrorString().isEmpty());

    // Drops what was recorded while the barcode was added and given its content, so the list holds
    // only what the height change causes.
    delegate.clear();
    barcode->setHeight(60);
    // The message of the previous validation: first the 300 x 300 message area, then the full
    // computation replaces it.
    EXPECT_EQ(delegate.messages, QStringList({"work area G", "work area G"}));
    EXPECT_NE(barcode->workAreaSize(), QSizeF(300, 300));
    // This barcode is not made by the helper, so the expected width uses its own module width and
    // zones: 95 modules plus two equal side zones.
    EXPECT_NEAR(barcode->workAreaSize().width(), 95 * barcode->barWidth() + 2 * barcode->quietZoneLeft(), 1e-9);
}
