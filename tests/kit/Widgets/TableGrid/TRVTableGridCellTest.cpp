/*
 * Draws one grid cell into an image and checks single pixels: a half-transparent background
 * replaces what lay below, and grey lines run along the right and bottom edges.
 */
#include "TableGrid/TRVTableGridCell.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// 0.83 white, as an 8-bit channel.
constexpr int gridLineGrey = 212;

TEST(TRVTableGridCell, FillsItsBackgroundThenDrawsGridLinesAtRightAndBottom)
{
    QImage image(60, 20, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    TRVTableGridCell().drawWithFrameInViewWithBackgroundColor(painter, QRectF(0, 0, 60, 20), QColor(255, 0, 0, 128));
    painter.end();

    EXPECT_EQ(image.pixelColor(30, 10), QColor(255, 0, 0, 128));   // copied, not blended
    // The last pixel inside the lines: in a frame of 60 x 20 they take column 59 and row 19.
    EXPECT_EQ(image.pixelColor(58, 18), QColor(255, 0, 0, 128));
    for (QPoint line : {QPoint(59, 0), QPoint(59, 19), QPoint(0, 19), QPoint(30, 19)})
        EXPECT_EQ(image.pixelColor(line), QColor(gridLineGrey, gridLineGrey, gridLineGrey)) << line.x() << "," << line.y();
}

} // namespace
