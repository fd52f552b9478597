/*
 * Checks the preset lists for font heights, font offsets, module widths and bar heights against
 * the shared settings store. The tests report a value as used, or put raw data under a list's key,
 * then read the list back through Preferences. A second reader over the same settings folder tells
 * a list that was written from one that is merely registered as a default. The four list keys are
 * removed before and after each test, since the store outlives the fixture.
 */
#include "Application/PreferencePanels/Preferences.h"

#include "TestSupport.h"

#include "Measurement/TRVNumberContainer.h"
#include "UserDefaults/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// 1 inch = 25.4 mm = 72 points.
float pointsFromMillimetres(double millimetres)
{
    // The arithmetic runs in double and narrows once at the end: 17.7 mm gives 50.173229 points.
    return float(millimetres * 72.0 / 25.4);
}

struct Preset
{
    double millimetres;
    const char* infoString;
};

class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        // A list left under one of these keys would replace the registered presets in the next
        // test.
        for (const QString& key : {KWTSVFontHeightArrayKey, KWTSVFontOffsetArrayKey, KWTSVModulWidthArrayKey,
                                   KWTSVBarcodeHeightArrayKey})
            UserDefaults::standardUserDefaults().removeObjectForKey(key);
    }

    // Compares a run of entries starting at firstIndex and ignores what follows it, so callers
    // check the list's size themselves. A list that ends too early stops this helper, not the
    // calling test.
    static void expectPresets(const QList<std::shared_ptr<TRVNumberContainer>>& containers,
                              std::initializer_list<Preset> expected, qsizetype firstIndex = 0)
    {
        qsizetype index = firstIndex;
        for (const Preset& preset : expected) {
            SCOPED_TRACE(preset.infoString);
            ASSERT_LT(index, containers.size());
            // toFloat() would also convert a double or a string, so the stored type is checked on
            // its own.
            EXPECT_EQ(containers.at(index)->numberObject().typeId(), QMetaType::Float);
            EXPECT_FLOAT_EQ(containers.at(index)->numberObject().toFloat(), pointsFromMillimetres(preset.millimetres));
            EXPECT_EQ(containers.at(index)->infoString(), QString::fromUtf8(preset.infoString));
            ++index;
        }
    }

    // What a second program reading the same settings file sees.
    static QVariant storedValue(const QString& key)
    {
        // This new object has not been given the registered defaults, so a key that was not
        // written comes back as an invalid variant.
        UserDefaults reader(UserDefaults::defaultStorageFolder());
        return reader.objectForKey(key);
    }
};

QVariantList floats(std::initializer_list<float> values)
{
    QVariantList list;
    for (float value : values)
        list.append(value);
    return list;
}

} // namespace

TEST_F(PreferencesTest, PresetListsStartWithTheMagnificationSteps)
{
    EXPECT_EQ(Preferences::fontHeightArray(), floats({7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20}));
    EXPECT_EQ(Preferences::fontOffsetArray(),
              floats({-10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    const auto widths = Preferences::modulWidthArray();
    EXPECT_EQ(widths.size(), 10);
    expectPresets(widths, {{0.27, "(SC 0)"}, {0.297, "(SC 1)"}, {0.33, "(SC 2)"}, {0.363, "(SC 3)"},
                           {0.396, "(SC 4)"}, {0.445, "(SC 5)"}, {0.495, "(SC 6)"}, {0.544, "(SC 7)"},
                           {0.61, "(SC 8)"}, {0.66, "(SC 9)"}});

    // The GTIN-8 and GTIN-13 heights interleave once sorted.
    const auto heights = Preferences::barcodeHeightArray();
    ASSERT_EQ(heights.size(), 20);
    // Strictly rising, so two equal heights would fail too.
    for (qsizetype index = 1; index < heights.size(); ++index)
        EXPECT_LT(heights.at(index - 1)->numberObject().toFloat(), heights.at(index)->numberObject().toFloat());
    expectPresets(heights, {{17.7, "(SC 0 GTIN-8)"}, {19.48, "(SC 1 GTIN-8)"}, {21.48, "(SC 0 GTIN-13)"},
                            {21.64, "(SC 2 GTIN-8)"}});
    expectPresets(heights, {{43.28, "(SC 9 GTIN-8)"}, {43.33, "(SC 7 GTIN-13)"}, {48.58, "(SC 8 GTIN-13)"},
                            {52.52, "(SC 9 GTIN-13)"}}, 16);

    // Registered defaults are never written to the settings file.
    EXPECT_FALSE(storedValue(KWTSVFontHeightArrayKey).isValid());
    EXPECT_FALSE(storedValue(KWTSVModulWidthArrayKey).isValid());
}

TEST_F(PreferencesTest, UsedFontHeightInsertsAndStoresANewValueOnce)
{
    // 15 belongs between 14 and 16, so it lands at index 8.
    Preferences::usedFontHeight(15);
    const QVariantList expected = floats({7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20});
    EXPECT_EQ(Preferences::fontHeightArray(), expected);
    EXPECT_EQ(storedValue(KWTSVFontHeightArrayKey).toList(), expected);

    // 15 is now in the list and 7 was there from the start, so neither may add an entry.
    Preferences::usedFontHeight(15);
    Preferences::usedFontHeight(7);
    EXPECT_EQ(Preferences::fontHeightArray(), expected);
}

TEST_F(PreferencesTest, UsedWidthKeepsAPresetAndAddsAnOtherValueWithoutLabel)
{
    // The same formula gives the same float as the preset, so nothing is added or written.
    Preferences::usedModulWidth(pointsFromMillimetres(0.33));
    EXPECT_FALSE(storedValue(KWTSVModulWidthArrayKey).isValid());
    auto widths = Preferences::modulWidthArray();
    ASSERT_EQ(widths.size(), 10);
    EXPECT_EQ(widths.at(2)->infoString(), QStringLiteral("(SC 2)"));

    // About 0.0000028 points above the 0.33 mm preset, which is dozens of float steps: enough to
    // count as another value and for EXPECT_FLOAT_EQ to tell the two apart.
    const float typed = pointsFromMillimetres(0.330001);
    ASSERT_NE(typed, pointsFromMillimetres(0.33));
    Preferences::usedModulWidth(typed);
    widths = Preferences::modulWidthArray();
    ASSERT_EQ(widths.size(), 11);
    EXPECT_EQ(widths.at(2)->infoString(), QStringLiteral("(SC 2)"));
    EXPECT_FLOAT_EQ(widths.at(3)->numberObject().toFloat(), typed);
    EXPECT_EQ(widths.at(3)->infoString(), QStringLiteral(""));
    EXPECT_EQ(widths.at(4)->infoString(), QStringLiteral("(SC 3)"));
    EXPECT_TRUE(storedValue(KWTSVModulWidthArrayKey).isValid());

    // Ten presets are lower than 30 mm, so the new height takes index 10 and moves the 31.51 mm
    // preset to 11.
    Preferences::usedBarcodeHeight(pointsFromMillimetres(30));
    const auto heights = Preferences::barcodeHeightArray();
    ASSERT_EQ(heights.size(), 21);
    EXPECT_EQ(heights.at(10)->infoString(), QStringLiteral(""));
    EXPECT_EQ(heights.at(11)->infoString(), QStringLiteral("(SC 4 GTIN-13)"));   // 31.51 mm
}

// Bar heights as earlier versions stored them: an array of containers under the class name
// "NumberContainer", in the platform's keyed-archive layout.
TEST_F(PreferencesTest, ListsStoredUnderTheEarlierClassNameStillRead)
{
    // CF$UID numbers are positions in $objects, counted from 0: the root is 1 (the array), which
    // holds 2 (the container), whose number is 3, label 4 and class 5; 6 is the array's class.
    // Adding or moving an entry means renumbering these references.
    constexpr char earlierArchive[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>$archiver</key><string>NSKeyedArchiver</string>
    <key>$objects</key>
    <array>
        <string>$null</string>
        <dict>
            <key>$class</key><dict><key>CF$UID</key><integer>6</integer></dict>
            <key>NS.objects</key><array><dict><key>CF$UID</key><integer>2</integer></dict></array>
        </dict>
        <dict>
            <key>$class</key><dict><key>CF$UID</key><integer>5</integer></dict>
            <key>infoString</key><dict><key>CF$UID</key><integer>4</integer></dict>
            <key>numberObject</key><dict><key>CF$UID</key><integer>3</integer></dict>
        </dict>
        <real>50.173229</real>
        <string>(SC 0 GTIN-8)</string>
        <dict>
            <key>$classes</key><array><string>NumberContainer</string><string>NSObject</string></array>
            <key>$classname</key><string>NumberContainer</string>
        </dict>
        <dict>
            <key>$classes</key><array><string>NSMutableArray</string><string>NSArray</string><string>NSObject</string></array>
            <key>$classname</key><string>NSMutableArray</string>
        </dict>
    </array>
    <key>$top</key>
    <dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>
    <key>$version</key><integer>100000</integer>
</dict>
</plist>)";
    // With the presets registered, a result of one entry shows that the stored list replaces them
    // and is not merged with them.
    Preferences::registerDefaults();
    UserDefaults::standardUserDefaults().setObjectForKey(QByteArray(earlierArchive), KWTSVBarcodeHeightArrayKey);
    const auto heights = Preferences::barcodeHeightArray();
    ASSERT_EQ(heights.size(), 1);
    EXPECT_FLOAT_EQ(heights.at(0)->numberObject().toFloat(), pointsFromMillimetres(17.7));
    EXPECT_EQ(heights.at(0)->infoString(), QStringLiteral("(SC 0 GTIN-8)"));
}

TEST_F(PreferencesTest, DamagedListDataGivesNoPresets)
{
    // Registered presets are in place, so the empty result shows that unreadable data does not
    // fall back to them.
    Preferences::registerDefaults();
    UserDefaults::standardUserDefaults().setObjectForKey(QByteArray("not an archive"), KWTSVModulWidthArrayKey);
    EXPECT_TRUE(Preferences::modulWidthArray().isEmpty());
}
