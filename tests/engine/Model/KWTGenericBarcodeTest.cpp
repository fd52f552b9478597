/*
 * Drives a barcode model through its public setters and checks what comes out: defaults, change
 * messages, repaired content, check characters, copies, and values set by key. Setting content or
 * a switch recalculates at once, so the tests read results straight after the call.
 * ConfigurableBarcode and LetterBarcode supply a symbology whose public fields are plain data;
 * assigning one recalculates nothing, so it has to happen before the setter whose result is
 * checked. Where messages matter, the barcode hangs below a root entry carrying a
 * RecordingDelegate, which is cleared before each step so that setup does not show up in the
 * comparison.
 */
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "KeyValueCoding/PlatformException.h"

#include "RecordingDelegate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// An inch has 72 points and 25.4 mm, so a bar of 0.33 mm is about 0.935 points wide.
constexpr double barcodePointsPerMillimeter = 72.0 / 25.4;

// A symbology whose parameters a test sets.
class ConfigurableBarcode : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(ConfigurableBarcode, KWTGenericBarcode, "ConfigurableBarcode")

    icu::UnicodeSet allowedCharacterSet() const override { return icu::UnicodeSet(u'0', u'9'); }
    qint64 maximumOfAllowedCharacters() const override { return maximum; }
    qint64 minimumOfAllowedCharacters() const override { return minimum; }
    bool paddingRight() const override { return padRight; }
    bool autoGenerateChecksum() const override { return alwaysChecked; }
    bool generateChecksumIsPossible() const override { return hasCheckCharacters; }
    // The fixed digit keeps expected strings predictable: content "135" gives the caption "1357",
    // and as 7 is odd it adds one "1" module. Content that validates to nothing gets no check
    // character.
    void generateChecksum() override { m_checksum = validatedContentString().isEmpty() ? "" : "7"; }
    // One module per digit, so that the module count is the content length.
    ModuleString encodeChar(char character) const override { return character % 2 ? "1" : "0"; }

    // Zero means no limit: "12a3" validates to "123" without being cut or padded.
    qint64 maximum = 0;
    // Has no effect while maximum is 0, since padding fills up to the maximum: "1" with a minimum
    // of 3 and no maximum stays "1".
    qint64 minimum = 0;
    bool padRight = true;
    // Overrides the user's switch: the check character stays even after
    // setCalculateChecksum(false).
    bool alwaysChecked = false;
    // When false, calculateChecksum() answers false even after the user has switched it on.
    bool hasCheckCharacters = true;
};

// The same with letters (and lower case) as well: validation asks for a class's set once.
template <bool lowerCase>
class LetterBarcode : public ConfigurableBarcode
{
public:
    icu::UnicodeSet allowedCharacterSet() const override
    {
        icu::UnicodeSet set(u'0', u'9');
        set.add(u'A', u'Z');
        // Without these letters "ab1" validates to "AB1"; with them it stays "ab1".
        if (lowerCase)
            set.add(u'a', u'z');
        return set;
    }
};

enum class CharacterSet { digits, lettersAndDigits, withLowerCase };

// Picks a separate class for each set, because a set held in a field could not change once
// validation has asked for it. The common base pointer still lets the caller assign the limits.
std::shared_ptr<ConfigurableBarcode> barcodeWithCharacterSet(CharacterSet set)
{
    switch (set) {
    case CharacterSet::digits: return KWTDataEntry::create<ConfigurableBarcode>();
    case CharacterSet::lettersAndDigits: return KWTDataEntry::create<LetterBarcode<false>>();
    case CharacterSet::withLowerCase: return KWTDataEntry::create<LetterBarcode<true>>();
    }
    // Reached only for a value outside the enumerators; the switch has no default.
    return nullptr;
}

// The name matters because RecordingDelegate identifies entries by it in its messages.
std::shared_ptr<KWTGenericBarcode> barcodeNamed(const char* name)
{
    auto barcode = KWTDataEntry::create<KWTGenericBarcode>();
    barcode->setName(QString::fromLatin1(name));
    return barcode;
}

} // namespace

TEST(KWTGenericBarcode, NewBarcodeHasTheDocumentedDefaults)
{
    const auto barcode = KWTDataEntry::create<KWTGenericBarcode>();
    // The tolerances allow for single precision: near 74.4 points a float can be off by almost
    // 4e-6, which is why the height gets 1e-5 and the much smaller bar width 1e-6.
    EXPECT_NEAR(barcode->barWidth(), 0.33 * barcodePointsPerMillimeter, 1e-6);
    EXPECT_NEAR(barcode->height(), 26.26 * barcodePointsPerMillimeter, 1e-5);
    // Lengths converted from millimetres carry single precision, like the archives.
    EXPECT_EQ(barcode->barWidth(), double(float(barcode->barWidth())));
    EXPECT_EQ(barcode->barColor(), QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(barcode->backgroundColor(), QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_TRUE(barcode->shouldDrawBackground());
    EXPECT_TRUE(barcode->drawCaption());
    EXPECT_TRUE(barcode->calcQuietZone());
    EXPECT_FALSE(barcode->convertTextToVector());
    EXPECT_FALSE(barcode->storedCalculateChecksum());
    EXPECT_EQ(barcode->fontSize(), 10);
    EXPECT_EQ(barcode->verticalCaptionPosition(), 1);
    EXPECT_EQ(barcode->addOnVerticalCaptionPosition(), 0);
    // The work area is computed already: 11 modules of quiet zone on either side.
    EXPECT_NEAR(barcode->quietZoneLeft(), 11 * 0.33 * barcodePointsPerMillimeter, 1e-4);
    // Half the side zones: 5.5 modules of about 0.935 points make about 5.145 points.
    EXPECT_NEAR(barcode->quietZoneTop(), 5.5 * 0.33 * barcodePointsPerMillimeter, 1e-4);
    EXPECT_GT(barcode->workAreaSize().width(), 0);
    EXPECT_GT(barcode->workAreaSize().height(), barcode->height());
}

TEST(KWTGenericBarcode, SettersRecalculateAndReportOnlyWhatChanged)
{
    // Declared before the root, which is given its address, so that it is destroyed after the
    // root.
    RecordingDelegate delegate;
    auto root = KWTDataEntry::create<KWTDataEntry>();
    root->setDelegate(&delegate);
    auto barcode = barcodeNamed("B");
    root->addObject(barcode);

    delegate.clear();
    barcode->setContent(QStringLiteral("123"));
    barcode->setContent(QStringLiteral("123"));
    // Two equal calls give one message: the second finds the content unchanged.
    EXPECT_EQ(delegate.messages, QStringList({"work area B"}));

    delegate.clear();
    const QFont font = barcode->font();
    // Zero and negative sizes are refused without a message, and the whole font stays as it was,
    // not just its size.
    barcode->setFontSize(0);
    barcode->setFontSize(-4);
    EXPECT_EQ(barcode->font(), font);
    EXPECT_TRUE(delegate.messages.isEmpty());
    barcode->setFontSize(12);
    EXPECT_EQ(barcode->fontSize(), 12);
    EXPECT_EQ(delegate.messages, QStringList({"work area B"}));

    delegate.clear();
    barcode->setBarColor(Qt::red);
    barcode->setShouldDrawBackground(false);
    barcode->setAddonOffset(0);            // unchanged: ignored
    barcode->setInfoString(QString());     // unchanged: ignored
    // 1 is the default position, so this call is silent too.
    barcode->setVerticalCaptionPosition(1);
    // Five calls, two messages: colour and background switch affect drawing but not the work area,
    // and the other three calls change nothing.
    EXPECT_EQ(delegate.messages, QStringList({"drawing B", "drawing B"}));
}

TEST(KWTGenericBarcode, AddOnFollowsItsParentsSettingsButNotTheBackgroundSwitch)
{
    RecordingDelegate delegate;
    auto root = KWTDataEntry::create<KWTDataEntry>();
    root->setDelegate(&delegate);
    auto parent = barcodeNamed("P");
    root->addObject(parent);
    auto addOn = barcodeNamed("AddOn");

    delegate.clear();
    parent->setAddOn(nullptr);   // no add-on yet: nothing happens
    EXPECT_TRUE(delegate.messages.isEmpty());
    parent->setAddOn(addOn);
    // Comparing the whole list also shows that attaching sends no work area message from either
    // barcode.
    EXPECT_EQ(delegate.messages, QStringList({"add AddOn to P"}));
    EXPECT_EQ(parent->addOn(), addOn);
    EXPECT_EQ(addOn->addOnParent(), parent);
    EXPECT_TRUE(addOn->isAddOn());
    EXPECT_FALSE(parent->isAddOn());
    EXPECT_TRUE(parent->hadAddOn());

    // These are set while the add-on is attached, so the values must be passed on by the setters
    // themselves and not just at attachment.
    parent->setBarColor(Qt::blue);
    parent->setBarWidth(2);
    parent->setShouldDrawBackground(false);
    EXPECT_EQ(addOn->barColor(), QColor(Qt::blue));
    EXPECT_EQ(addOn->barWidth(), 2);
    EXPECT_TRUE(addOn->shouldDrawBackground());
    // The parent gives the add-on its automatic quiet zone, without a left zone inside the gap.
    QRectF automatic = addOn->autoCalcedQuietZone();
    // moveLeft changes x alone. setLeft would hold the right edge and alter the width, which takes
    // part in the comparison.
    automatic.moveLeft(0);
    EXPECT_EQ(addOn->quietZone(), automatic);

    // The parent stores this under a key of its own; on the add-on it arrives as the ordinary
    // caption position.
    parent->setAddOnVerticalCaptionPosition(1);
    EXPECT_EQ(addOn->verticalCaptionPosition(), 1);

    delegate.clear();
    // The same call as at the start, but now there is an add-on to detach, so it reports a
    // removal.
    parent->setAddOn(nullptr);
    EXPECT_EQ(delegate.messages, QStringList({"remove AddOn from P"}));
    EXPECT_FALSE(parent->hadAddOn());
}

TEST(KWTGenericBarcode, ValidationRepairsContent)
{
    using enum CharacterSet;
    // Padding counts what is left after filtering: "12a3" with a maximum of 5 first becomes "123",
    // then gets two zeros, giving "12300" or "00123" depending on the side.
    const struct {
        const char* what;
        const char* content;
        CharacterSet allowed;
        qint64 minimum;
        qint64 maximum;
        bool padRight;
        const char* validated;
    } rows[] = {
        {"characters outside the set dropped", "12a3", digits, 0, 0, true, "123"},
        {"cut to the maximum", "12a3", digits, 0, 2, true, "12"},
        {"padded on the right to the maximum", "12a3", digits, 5, 5, true, "12300"},
        {"padded on the left", "12a3", digits, 5, 5, false, "00123"},
        {"empty content padded to full length", "", digits, 12, 12, true, "000000000000"},
        {"a minimum without maximum pads nothing", "1", digits, 3, 0, true, "1"},
        {"lower case becomes capitals", "ab1", lettersAndDigits, 0, 0, true, "AB1"},
        {"lower case kept where the set has it", "ab1", withLowerCase, 0, 0, true, "ab1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto barcode = barcodeWithCharacterSet(row.allowed);
        // The limits must be in place before setContent.
        barcode->minimum = row.minimum;
        barcode->maximum = row.maximum;
        barcode->padRight = row.padRight;
        barcode->setContent(QString::fromLatin1(row.content));
        EXPECT_EQ(barcode->validatedContentString(), QString::fromLatin1(row.validated));
        // Repairs are silent: dropping, cutting or padding characters does not count as an error.
        EXPECT_TRUE(barcode->validatedErrorString().isEmpty());
    }
    auto barcode = KWTDataEntry::create<ConfigurableBarcode>();
    EXPECT_EQ(barcode->numberOfValidateContentCharacters(), 0);
    barcode->setContent(QStringLiteral("1x2y3"));
    // Counts the repaired content "123", not the five characters that were set.
    EXPECT_EQ(barcode->numberOfValidateContentCharacters(), 3);
}

TEST(KWTGenericBarcode, EffectiveCheckSwitchAndModuleString)
{
    auto barcode = KWTDataEntry::create<ConfigurableBarcode>();
    barcode->setContent(QStringLiteral("135"));
    // All three digits are odd, so each encodes as "1".
    EXPECT_EQ(barcode->completeEncodedBarcode(), "111");
    barcode->setCalculateChecksum(true);
    EXPECT_EQ(barcode->checksum(), "7");
    EXPECT_EQ(barcode->completeEncodedBarcode(), "1111");
    EXPECT_EQ(barcode->caption(), "1357");
    // Three digits and the check character, one module each.
    EXPECT_DOUBLE_EQ(barcode->width(), 4 * barcode->barWidth());
    barcode->setCalculateChecksum(false);
    EXPECT_EQ(barcode->checksum(), "");

    // The barcode loses its check characters while the user's switch goes on, so the effective
    // switch must differ from the requested one.
    barcode->hasCheckCharacters = false;
    barcode->setCalculateChecksum(true);
    EXPECT_FALSE(barcode->calculateChecksum());

    // A symbology that always carries its check character keeps it when the user switches off.
    auto checked = KWTDataEntry::create<ConfigurableBarcode>();
    checked->alwaysChecked = true;
    checked->setContent(QStringLiteral("2"));
    EXPECT_EQ(checked->checksum(), "7");
    checked->setCalculateChecksum(false);
    EXPECT_TRUE(checked->calculateChecksum());
    // "2" is even and gives "0"; the check character "7" gives "1".
    EXPECT_EQ(checked->completeEncodedBarcode(), "01");
}

TEST(KWTGenericBarcode, CopyKeepsEverySettingOfTheTemplate)
{
    // A class with check characters, so that the user's check switch is one the template can hold.
    auto original = KWTDataEntry::create<ConfigurableBarcode>();
    // Every value from here on has to differ from a new barcode's, or the comparison with the
    // untouched one below fails. Caption positions, for instance, swap their defaults of 1 and 0.
    original->setContent(QStringLiteral("4711"));
    original->setAddOnContent(QStringLiteral("12"));
    original->setCalculateChecksum(true);
    original->setChecksum("9");
    original->setBarColor(Qt::darkGreen);
    original->setBackgroundColor(Qt::yellow);
    original->setFontSize(14);
    original->setBarWidth(1.5);
    original->setHeight(40);
    original->setDrawCaption(false);
    original->setCalcQuietZone(false);
    original->setQuietZone(QRectF(1, 2, 3, 4));
    original->setShouldDrawBackground(false);
    original->setConvertTextToVector(true);
    original->setFontOffset(2.5);
    original->setDrawLightMarginIndicators(true);
    original->setInfoString(QStringLiteral("info"));
    original->setVerticalCaptionPosition(0);
    original->setAddOnVerticalCaptionPosition(1);
    original->setAddonOffset(6);
    original->setAddOn(KWTDataEntry::create<KWTGenericBarcode>());

    const auto copy = std::dynamic_pointer_cast<KWTGenericBarcode>(original->copy());
    ASSERT_NE(copy, nullptr);
    const auto untouched = KWTDataEntry::create<ConfigurableBarcode>();
    // These two are calculated results, added by hand to the stored keys to show that the copy's
    // layout matches as well.
    QStringList keys = {"workAreaSize", "width"};
    // A key added to storedBarcodeKeys() is checked here automatically, so it also needs a
    // non-default value in the setup above.
    for (const StoredBarcodeKey& key : storedBarcodeKeys())
        keys << key.valueKey;
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        // A setting the template leaves at its default would match in a copy that dropped it.
        EXPECT_NE(original->valueForKey(key), untouched->valueForKey(key));
        EXPECT_EQ(copy->valueForKey(key), original->valueForKey(key));
    }
    // Stops the test here, since the next checks go through the add-on pointer.
    ASSERT_TRUE(copy->hadAddOn());
    // The add-on is duplicated, not shared, and the duplicate points back to the copy.
    EXPECT_NE(copy->addOn(), original->addOn());
    EXPECT_EQ(copy->addOn()->addOnParent(), copy);
}

TEST(KWTGenericBarcode, NilValuesAreIgnoredForTheFourNumberFields)
{
    auto barcode = KWTDataEntry::create<KWTGenericBarcode>();
    const double barWidth = barcode->barWidth();
    for (const char* key : {"barWidth", "height", "fontSize", "fontOffset"})
        EXPECT_NO_THROW(barcode->setValueForKey(QVariant(), QString::fromLatin1(key))) << key;
    EXPECT_EQ(barcode->barWidth(), barWidth);
    // A switch has no such exception: a null value for it throws.
    EXPECT_THROW(barcode->setValueForKey(QVariant(), QStringLiteral("drawCaption")), PlatformException);
    barcode->setValueForKey(2.0, QStringLiteral("barWidth"));
    EXPECT_EQ(barcode->barWidth(), 2.0);
    EXPECT_THROW(barcode->valueForKey(QStringLiteral("noSuchKey")), PlatformException);
}

// A length that is not finite, also as the float an archive holds, would leave nothing to draw and
// a document that does not read back: the setters keep what they had.
TEST(KWTGenericBarcode, LengthsThatAreNotFiniteAreIgnored)
{
    const char* keys[] = {"barWidth", "height", "fontSize", "fontOffset", "addonOffset",
                          "quietZoneLeft", "quietZoneBottom", "quietZoneRight", "quietZoneTop"};
    // 1e39 is finite as a double but exceeds the float limit of about 3.4e38, so it would become
    // infinite in an archive.
    for (const double value : {qQNaN(), qInf(), -qInf(), 1e39}) {
        for (const char* key : keys) {
            SCOPED_TRACE(testing::Message() << key << " = " << value);
            // A new barcode for each pair of key and value keeps one failure from affecting the
            // next.
            auto barcode = KWTDataEntry::create<KWTGenericBarcode>();
            barcode->setContent(QStringLiteral("ABC"));
            const QVariant before = barcode->valueForKey(QString::fromLatin1(key));
            const QSizeF workArea = barcode->workAreaSize();
            barcode->setValueForKey(value, QString::fromLatin1(key));
            EXPECT_EQ(barcode->valueForKey(QString::fromLatin1(key)), before);
            // An unchanged work area shows that the refused value did not reach the layout either.
            EXPECT_EQ(barcode->workAreaSize(), workArea);
        }
    }
    auto barcode = KWTDataEntry::create<KWTGenericBarcode>();
    barcode->setBarWidth(3.4e38);   // the largest float: kept
    // Exact equality shows that the setter keeps the double as given; the float range limits it
    // but does not round it.
    EXPECT_EQ(barcode->barWidth(), 3.4e38);
}
