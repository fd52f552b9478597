/*
 * Checks a titled rounded box in two ways: by the outline it computes for its title and by the
 * pixels it paints. The first test hands frames of chosen widths straight to the path method and
 * looks at how far right the outline reaches. The second grabs the widget after each change of
 * state and compares one pixel at its left edge.
 */
#include "Widgets/Controls/TRVRoundedBox.h"

#include "Drawing/SystemColor.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Colours as an 8-bit image keeps them: within one step per channel.
testing::AssertionResult isNearBoxColor(const QColor& actual, const QColor& expected)
{
    if (std::abs(actual.red() - expected.red()) <= 1 && std::abs(actual.green() - expected.green()) <= 1
        && std::abs(actual.blue() - expected.blue()) <= 1)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual.name().toStdString() << " is not " << expected.name().toStdString();
}

} // namespace

TEST(TRVRoundedBox, ANarrowFrameGetsTheBarForm)
{
    TRVRoundedBox box;
    box.resize(200, 80);
    box.setTitle(QStringLiteral("Title"));
    const QRectF title = box.titleRect();
    struct Row
    {
        const char* name;
        double spare; // frame width beyond the title's
        bool fullTitleBar;
        bool isBar;
    };
    const Row rows[] = {
        {"19 to spare: bar", 19, false, true},
        {"20 to spare: tab", 20, false, false},
        {"asked for the bar", 60, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        box.setDrawsFullTitleBar(row.fullTitleBar);
        // Widths are relative to the measured title, so the font in use does not matter: 19 to
        // spare is too little for a tab, 20 is just enough.
        const QRectF frame(0.5, 0.5, title.width() + row.spare, 79);
        const QRectF path = box.titlePathWithinRect(frame, TRVRoundedBox::cornerRadius, title).bounds();
        // A bar reaches the frame's right edge and a tab stops short of it; the half unit leaves
        // room for rounding in the path's bounds.
        EXPECT_EQ(path.right() >= frame.right() - 0.5, row.isBar);
    }
}

TEST(TRVRoundedBox, BorderInTheSelectionColourAndNoneForWidthZero)
{
    TRVRoundedBox box;
    box.resize(120, 60);
    EXPECT_EQ(box.titleColor(), SystemColor::whiteColor());
    QImage image = box.grab().toImage();
    EXPECT_TRUE(isNearBoxColor(image.pixelColor(1, 40), SystemColor::grayColor().color()));
    box.setSelected(true);
    image = box.grab().toImage();
    EXPECT_TRUE(isNearBoxColor(image.pixelColor(1, 40), SystemColor::alternateSelectedControlColor().color()));
    box.setSelected(false);
    // Deselected beforehand, so the pixel shows the effect of the width alone.
    box.setBorderWidth(0);
    image = box.grab().toImage();
    EXPECT_TRUE(isNearBoxColor(image.pixelColor(1, 40), PlatformColor::white(0.9).color()));
}
