/*
 * Checks named colours against the application's palette and blending against worked numbers. A
 * themed colour keeps its catalog name while its value comes from the palette, and an unknown name
 * gives no colour.
 */
#include "Drawing/SystemColor.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

TEST(SystemColor, ThemedNamesFollowThePaletteAndFixedOnesKeepTheirSpace)
{
    const std::optional<PlatformColor> text = SystemColor::colorNamed(u"controlTextColor");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->colorSpace(), PlatformColor::ColorSpace::Catalog);
    EXPECT_EQ(text->colorName(), QStringLiteral("controlTextColor"));
    EXPECT_EQ(text->color(), QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText));

    const PlatformColor white = SystemColor::whiteColor();
    EXPECT_EQ(white.colorSpace(), PlatformColor::ColorSpace::CalibratedWhite);
    EXPECT_EQ(white.components(), QList<double> {1.0});
    EXPECT_EQ(SystemColor::clearColor().alpha(), 0.0);
    EXPECT_FALSE(SystemColor::colorNamed(u"noSuchColor"));
}

TEST(SystemColor, BlendsEveryComponentLinearly)
{
    // The fraction is the share of the last colour: green is 0.2 + 0.25 * (0.6 - 0.2) = 0.3. Alpha
    // is blended like the others and does not weight them. The tolerance covers QColor's 16-bit
    // components.
    const QColor blend = SystemColor::blended(QColor::fromRgbF(0, 0.2f, 1, 0), 0.25, QColor::fromRgbF(1, 0.6f, 0, 1));
    EXPECT_NEAR(blend.redF(), 0.25, 1e-4);
    EXPECT_NEAR(blend.greenF(), 0.3, 1e-4);
    EXPECT_NEAR(blend.blueF(), 0.75, 1e-4);
    EXPECT_NEAR(blend.alphaF(), 0.25, 1e-4);
    EXPECT_EQ(SystemColor::blended(Qt::black, 2, Qt::white), QColor::fromRgbF(1, 1, 1, 1));   // clamped
}
