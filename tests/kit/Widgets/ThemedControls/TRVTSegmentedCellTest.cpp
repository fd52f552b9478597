/*
 * Checks which segment styles the themed segmented cell accepts and what it paints with a given
 * theme. The drawing tests fill in a ThemedTestTheme with flat colours, register it under a key,
 * give the cell that key and then read pixels from a transparent image. A theme's outline colour
 * decides whether the cell draws at all.
 */
#include "ThemedControls/TRVTSegmentedCell.h"
#include "ThemedTestTheme.h"

#include <QPainter>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::LogCapture;

// A new QImage has undefined pixels; after the fill, zero alpha reliably means untouched.
QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

TEST(TRVTSegmentedCell, TakesOnlyTheRoundedAndSmallSquareStyles)
{
    TRVTSegmentedCell cell;
    LogCapture log;
    cell.setSegmentStyle(SegmentedCell::SegmentStyleSmallSquare);
    cell.setSegmentStyle(SegmentedCell::SegmentStyleRounded);
    EXPECT_TRUE(log.lines().isEmpty());
    // A refused style leaves the last accepted one, Rounded, in place and logs one warning, so two
    // attempts give two identical lines.
    cell.setSegmentStyle(SegmentedCell::SegmentStyleTexturedSquare);
    cell.setSegmentStyle(SegmentedCell::SegmentStyleCapsule);
    EXPECT_EQ(cell.segmentStyle(), SegmentedCell::SegmentStyleRounded);
    EXPECT_EQ(log.lines(), QStringList(2, QStringLiteral("Warning: unsupported segment style for:TRVTSegmentedCell")));
}

TEST(TRVTSegmentedCell, AThemeWithoutOutlineColourDrawsNothing)
{
    ThemedTestTheme theme;
    // Gradients are there but no stroke, so the missing outline colour has to suppress the segment
    // fills and the label too. The theme must be complete before registerAs, which stores a copy
    // that later changes here would not reach.
    theme.gradients = {{0, Qt::blue}, {4, Qt::green}};
    TRVTSegmentedCell cell;
    cell.setThemeKey(theme.registerAs(QStringLiteral("SegmentedNoStroke")));
    cell.setSegmentCount(2);
    cell.segment(0).label = QStringLiteral("One");
    QImage image = transparentImage(80, 24);
    QPainter painter(&image);
    const QTransform before = painter.transform();
    cell.drawWithFrame(painter, QRectF(0, 0, 80, 24), nullptr);
    // Drawing nothing must also leave the painter as it was, with no clip or transform behind;
    // this is read before end(), while the painter is still active.
    EXPECT_FALSE(painter.hasClipping());
    EXPECT_EQ(painter.transform(), before);
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
}

TEST(TRVTSegmentedCell, GradientsBySelectionAndSeparatorsBetweenSegments)
{
    ThemedTestTheme theme;
    theme.stroke = PlatformColor::fromColor(Qt::red);
    // Mask 0 is a plain segment, 4 a selected one and 1 a disabled one. There is no entry for 5,
    // so a selected segment in a disabled cell must ask for 1 to come out grey.
    theme.gradients = {{0, Qt::blue}, {4, Qt::green}, {1, Qt::gray}};
    const QString key = theme.registerAs(QStringLiteral("SegmentedSolid"));
    for (const bool isEnabled : {true, false}) {
        SCOPED_TRACE(isEnabled ? "enabled" : "disabled");
        TRVTSegmentedCell cell;
        cell.setThemeKey(key);
        cell.setSegmentStyle(SegmentedCell::SegmentStyleSmallSquare);
        cell.setSegmentCount(3);
        // The segments end at 30, 60 and 80. A separator takes the last pixel column of its
        // segment, hence x = 29 and x = 59 below.
        cell.segment(0).width = 30;
        cell.segment(1).width = 30;
        cell.segment(2).width = 20; // ends at 80, inside the outline
        cell.setSelectedSegment(1);
        cell.setEnabled(isEnabled);
        QImage image = transparentImage(100, 24);
        {
            QPainter painter(&image);
            cell.drawWithFrame(painter, QRectF(0, 0, 100, 24), nullptr);
        }
        const QColor selected = isEnabled ? QColor(Qt::green) : QColor(Qt::gray);
        const QColor other = isEnabled ? QColor(Qt::blue) : QColor(Qt::gray);
        EXPECT_EQ(image.pixelColor(15, 12), other);
        EXPECT_EQ(image.pixelColor(45, 12), selected);
        EXPECT_EQ(image.pixelColor(70, 12), other);
        // Separators after the first and second segments; none after the last.
        EXPECT_EQ(image.pixelColor(29, 12), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(59, 12), QColor(Qt::red));
        EXPECT_NE(image.pixelColor(79, 12), QColor(Qt::red));
    }
}

TEST(TRVTSegmentedCell, ACentredLabelStartsNoFurtherLeftThanThree)
{
    ThemedTestTheme theme;
    // A stroke has to be present or the cell would draw nothing; at zero alpha it leaves no ink,
    // so the first painted column belongs to the label.
    theme.stroke = PlatformColor::white(0, 0); // present, invisible
    TRVTSegmentedCell cell;
    cell.setThemeKey(theme.registerAs(QStringLiteral("SegmentedLabel")));
    cell.setSegmentCount(1);
    // Centring would put the start left of the frame: text 100 wide in 40 would begin at -30. It
    // has to be held at 3.
    cell.segment(0).label = QStringLiteral("A label far wider than its segment");
    QImage image = transparentImage(40, 20);
    {
        QPainter painter(&image);
        cell.drawWithFrame(painter, QRectF(0, 0, 40, 20), nullptr);
    }
    // Starts at the width, so an image without ink fails the upper limit below instead of passing
    // unnoticed.
    int firstInk = image.width();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                firstInk = std::min(firstInk, x);
    EXPECT_GE(firstInk, 3);
    EXPECT_LT(firstInk, 6);
    EXPECT_TRUE(cell.hasText());
}
