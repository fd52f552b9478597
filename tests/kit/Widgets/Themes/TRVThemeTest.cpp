/*
 * Checks how themes are looked up and which colours, gradients and alphas they give for a state
 * mask or background style. Most tests fetch their themes from the shared TRVThemeManager and walk
 * a table of masks, including sums such as 5 and 6 that show which bit wins. The manager outlives
 * each test, so a test that changes the default key or a registration has to put it back.
 */
#include "Themes/TRVFlatDarkTheme.h"
#include "Themes/TRVNSGradient_Extensions.h"
#include "Themes/TRVThemeManager.h"
#include "Themes/TRVWhiteTheme.h"

#include "Drawing/SystemColor.h"

#include <gtest/gtest.h>

using namespace TRVNSGradientExtensions;

namespace {

std::shared_ptr<const TRVTheme> theme(const QString& key)
{
    const auto found = TRVThemeManager::sharedThemeManager().themeForKey(key);
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. The failure is recorded with its key, and the caller still gets
    // the null pointer.
    EXPECT_TRUE(found) << key.toStdString();
    return found;
}

// Restores the default key, so that tests leave the shared registry as they found it.
struct DefaultKeyGuard {
    // Doing this in a destructor resets the key however the test is left, also by an early return
    // from an ASSERT.
    ~DefaultKeyGuard() { TRVThemeManager::setKeyOfDefaultThemeKey(QString()); }
};

} // namespace

TEST(TRVThemeManager, MakesTheDefaultThemesOnFirstUse)
{
    // The key is spelled out here instead of using the constant, and the cast checks the concrete
    // class behind it.
    EXPECT_TRUE(std::dynamic_pointer_cast<const TRVWhiteTheme>(theme(QStringLiteral("TRVWhiteTheme"))));
    for (const QString& key : {TRVGlassThemeKey, TRVFlatDarkThemeKey, TRVHUDThemeKey, TRVGrayThemeKey,
                               TRVLightGrayThemeKey, TRVWhiteThemeKey})
        EXPECT_TRUE(TRVThemeManager::sharedThemeManager().themeForKey(key)) << key.toStdString();
}

TEST(TRVThemeManager, FallsBackToTheDefaultKeyOnlyWhileItNamesATheme)
{
    DefaultKeyGuard guard;
    TRVThemeManager& manager = TRVThemeManager::sharedThemeManager();
    const QString unknown = QStringLiteral("NoSuchTheme");
    // Without a usable default key, an unknown key gives null.
    EXPECT_EQ(manager.themeForKey(unknown), nullptr);
    TRVThemeManager::setKeyOfDefaultThemeKey(TRVGrayThemeKey);
    EXPECT_EQ(TRVThemeManager::keyOfDefaultTheme(), TRVGrayThemeKey);
    EXPECT_EQ(manager.themeForKey(unknown), manager.themeForKey(TRVGrayThemeKey));
    // A default key that names no theme itself is no fallback, so the lookup gives null again.
    TRVThemeManager::setKeyOfDefaultThemeKey(QStringLiteral("AlsoNoTheme"));
    EXPECT_EQ(manager.themeForKey(unknown), nullptr);
}

TEST(TRVThemeManager, ARegistrationReplacesTheThemeOfItsKey)
{
    TRVThemeManager& manager = TRVThemeManager::sharedThemeManager();
    // Kept so that the theme can be registered again at the end. The pointer also holds it alive
    // while the replacement has its place in the registry.
    const auto original = manager.themeForKey(TRVGrayThemeKey);
    const auto replacement = std::make_shared<TRVWhiteTheme>();
    manager.setThemeForKey(replacement, TRVGrayThemeKey);
    EXPECT_EQ(manager.themeForKey(TRVGrayThemeKey), replacement);
    // Without this, later tests asking for the gray theme would get the white one. The check above
    // is an EXPECT, so this line is reached even when it fails.
    manager.setThemeForKey(original, TRVGrayThemeKey);
}

TEST(TRVTheme, LightThemeGradientsAndFillsFollowTheMask)
{
    const auto gray = theme(TRVGrayThemeKey);
    const auto glass = theme(TRVGlassThemeKey);
    struct Row {
        unsigned mask;
        TRVGradientPtr grayGradient;
        bool hasFill;
    };
    // Bit 2 picks the light gray gradient and bit 4 adds a fill, independently of each other: mask
    // 6 has both, mask 5 only the fill. Bit 1 changes neither.
    const Row rows[] = {
        {0, grayBarGradient(), false}, {1, grayBarGradient(), false}, {2, lightGrayBarGradient(), false},
        {4, grayBarGradient(), true},  {5, grayBarGradient(), true},  {6, lightGrayBarGradient(), true},
    };
    const PlatformColor shade = SystemColor::controlShadowColor();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        EXPECT_EQ(gray->gradientForStateMask(row.mask), row.grayGradient);
        // The glass theme keeps one gradient for all these masks.
        EXPECT_EQ(glass->gradientForStateMask(row.mask), glassBarGradient());
        for (const auto& lightTheme : {gray, glass}) {
            const std::optional<PlatformColor> fill = lightTheme->fillColorForStateMask(row.mask);
            ASSERT_EQ(fill.has_value(), row.hasFill);
            if (fill) {
                // The fill is the control shadow colour at an alpha of 0.7, so alpha and RGB are
                // compared separately.
                EXPECT_DOUBLE_EQ(fill->alpha(), 0.7);
                EXPECT_EQ(fill->color().rgb(), shade.color().rgb());
            }
        }
    }
    EXPECT_FALSE(theme(TRVLightGrayThemeKey)->borderSideGradientForStateMask(0));
    EXPECT_FALSE(theme(TRVWhiteThemeKey)->borderSideGradientForStateMask(0));
    EXPECT_EQ(theme(TRVWhiteThemeKey)->fillColorForStateMask(0), SystemColor::whiteColor());
}

TEST(TRVTheme, TheDefaultsFollowTheMaskAndStyle)
{
    // The base class is used directly, so these values are what a theme gets when it overrides
    // nothing.
    const TRVTheme defaults;
    EXPECT_EQ(defaults.textColorForBackgroundStyle(Cell::BackgroundStyleLight, 1), SystemColor::disabledControlTextColor());
    // Mask 5 is 4 + 1: bit 1 wins over bit 4, and the text takes the disabled colour.
    EXPECT_EQ(defaults.textColorForBackgroundStyle(Cell::BackgroundStyleLight, 5), SystemColor::disabledControlTextColor());
    EXPECT_EQ(defaults.textColorForBackgroundStyle(Cell::BackgroundStyleLight, 4), SystemColor::controlTextColor());
    EXPECT_EQ(defaults.fillColorForStateMask(4), SystemColor::controlHighlightColor());
    EXPECT_EQ(defaults.fillColorForStateMask(6), SystemColor::controlHighlightColor());
    EXPECT_EQ(defaults.fillColorForStateMask(0), SystemColor::controlBackgroundColor());
    EXPECT_DOUBLE_EQ(defaults.alphaValueForBackgroundStyle(Cell::BackgroundStyleDark, 0), 1.0);
    // The expected value is the single-precision 0.6 widened to double, about 0.60000002. That is
    // too far from the double 0.6 for EXPECT_DOUBLE_EQ, so the f suffix has to stay.
    EXPECT_DOUBLE_EQ(defaults.alphaValueForBackgroundStyle(Cell::BackgroundStyleLight, 0), double(0.6f));
    EXPECT_DOUBLE_EQ(defaults.alphaValueForBackgroundStyle(Cell::BackgroundStyleRaised, 1), double(0.2f));
    EXPECT_FALSE(defaults.dropShadowForBackgroundStyle(Cell::BackgroundStyleRaised));
    EXPECT_EQ(defaults.dropShadowForBackgroundStyle(Cell::BackgroundStyleDark)->shadowColor, PlatformColor::white(1));
    EXPECT_EQ(defaults.dropShadow().shadowOffset, QSizeF(0, -1));
}

TEST(TRVTheme, FlatDarkTextColoursFollowTheMask)
{
    const auto dark = theme(TRVFlatDarkThemeKey);
    struct Row {
        unsigned mask;
        PlatformColor expected;
    };
    const PlatformColor fadedWhite = PlatformColor::rgb(1, 1, 1, double(0.2f), PlatformColor::ColorSpace::DeviceRGB);
    // Bit 1 wins here too: mask 5 gives the faded white, though bit 4 alone gives dark gray. Bit 2
    // alone gives the same dark gray.
    const Row rows[] = {
        {0, SystemColor::whiteColor()},   {1, fadedWhite}, {5, fadedWhite},
        {4, SystemColor::darkGrayColor()}, {2, SystemColor::darkGrayColor()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        EXPECT_EQ(dark->textColorForBackgroundStyle(Cell::BackgroundStyleDark, row.mask), row.expected);
    }
    EXPECT_EQ(dark->gridColorForStateMask(0), SystemColor::gridColor());
}

TEST(TRVTheme, FlatDarkComplexGradientIgnoresTheInactiveWindow)
{
    const auto dark = theme(TRVFlatDarkThemeKey);
    // Mask 6: raised four stops, though the two-colour gradient is the dark pair.
    const TRVGradientPtr complex = dark->complexGradientForStateMask(6);
    ASSERT_EQ(complex->numberOfColorStops(), 4);
    EXPECT_NEAR(complex->colorStopAtIndex(0).color.components()[0], 0.524, 1e-6);
    // Stops 1 and 2 share the location 0.5, so the colour jumps in the middle instead of blending
    // across it.
    EXPECT_DOUBLE_EQ(complex->colorStopAtIndex(1).location, 0.5);
    EXPECT_DOUBLE_EQ(complex->colorStopAtIndex(2).location, 0.5);
    // Without bit 4 the first component is 0.2 lower, 0.324 against 0.524.
    EXPECT_NEAR(dark->complexGradientForStateMask(1)->colorStopAtIndex(0).color.components()[0], 0.324, 1e-6);
    const TRVGradientPtr pair = dark->gradientForStateMask(6);
    ASSERT_EQ(pair->numberOfColorStops(), 2);
    // The two-colour gradient does follow bit 2: mask 6 starts at 0.251, where mask 4 alone starts
    // at 0.451.
    EXPECT_EQ(pair->colorStopAtIndex(0).color.components()[0], double(0.251f));
    EXPECT_EQ(dark->gradientForStateMask(4)->colorStopAtIndex(0).color.components()[0], double(0.451f));
}

TEST(TRVTheme, HUDIsMoreOpaqueAtRest)
{
    const auto hud = theme(TRVHUDThemeKey);
    const auto dark = theme(TRVFlatDarkThemeKey);
    // The HUD stroke has an alpha of 0.7 with no bits set and becomes fully opaque with bit 4.
    EXPECT_DOUBLE_EQ(hud->strokeColorForStateMask(0)->alpha(), double(0.7f));
    EXPECT_DOUBLE_EQ(hud->strokeColorForStateMask(4)->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(dark->strokeColorForStateMask(2)->alpha(), double(0.6f));
    // This 0.7 is a double, unlike the 0.7f of the stroke above. The two are not interchangeable
    // under EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(hud->alphaValueForStateMask(0), 0.7);
    EXPECT_DOUBLE_EQ(hud->alphaValueForStateMask(1), double(0.2f));
    // The flat dark colours ask the receiver for their alpha.
    EXPECT_DOUBLE_EQ(hud->fillColorForStateMask(0)->alpha(), 0.7);
    EXPECT_DOUBLE_EQ(dark->fillColorForStateMask(0)->alpha(), double(0.6f));
    // With no bits set the HUD gradient has four stops; bit 2 reduces it to two.
    EXPECT_EQ(hud->gradientForStateMask(0)->numberOfColorStops(), 4);
    EXPECT_EQ(hud->gradientForStateMask(2)->numberOfColorStops(), 2);
    // Bit 8 selects a light fill, 0.941, while mask 6 gives a dark one, 0.141.
    EXPECT_EQ(dark->fillColorForStateMask(8)->components()[0], double(0.941f));
    EXPECT_EQ(dark->fillColorForStateMask(6)->components()[0], double(0.141f));
}
