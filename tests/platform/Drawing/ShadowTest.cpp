/*
 * Draws red content with a black shadow on white and reads back pixels to see where the shadow
 * falls. The helper draws the same image row with y running up or down, and also checks that the
 * painter's state is restored. A second test looks at blur alone, without setting an offset.
 */
#include "Drawing/Shadow.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage drawLineWithShadow(bool isYUp, QTransform* transformAfter = nullptr, QPen* penAfter = nullptr)
{
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (isYUp) {
        painter.translate(0, 10);
        painter.scale(1, -1);
    }
    painter.setPen(QPen(Qt::green));
    // Taken after the flip, so the check below also notices a lost orientation.
    const QTransform before = painter.worldTransform();
    Shadow shadow;
    shadow.shadowColor = PlatformColor::white(0);
    shadow.shadowOffset = {0, -1};
    // One row at row 4 of the image, whichever way y runs.
    drawWithShadow(painter, shadow, [&](QPainter& content) { content.fillRect(QRectF(0, isYUp ? 5 : 4, 10, 1), Qt::red); });
    EXPECT_EQ(painter.worldTransform(), before);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_EQ(painter.opacity(), 1.0);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    return image;
}

} // namespace

TEST(Shadow, FallsBelowTheContentInBothOrientationsAndLeavesThePainterAsItWas)
{
    for (bool isYUp : {true, false}) {
        SCOPED_TRACE(isYUp ? "y up" : "y down");
        const QImage image = drawLineWithShadow(isYUp);
        EXPECT_EQ(image.pixel(5, 3), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(5, 4), qRgb(255, 0, 0));
        // The offset of -1 moves the shadow one row down the image in both orientations, so it
        // does not simply follow the painter's y axis.
        EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(5, 6), qRgb(255, 255, 255));
    }
}

TEST(Shadow, BlurSpreadsTheShadowBeyondItsEdge)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    Shadow shadow;
    shadow.shadowColor = PlatformColor::white(0);
    shadow.shadowBlurRadius = 4;
    drawWithShadow(painter, shadow, [](QPainter& content) { content.fillRect(QRectF(8, 8, 4, 4), Qt::red); });
    painter.end();
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
    // The content ends at row 11, so row 13 can only be darkened by blur. Neither full black nor
    // plain white will do.
    const int grey = qRed(image.pixel(10, 13));
    EXPECT_GT(grey, 0);
    EXPECT_LT(grey, 255);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
}
