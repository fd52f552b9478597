/*
 * Checks how button, segmented and image cells divide their bounds, and how a button cell moves
 * through its states. Most tests build a bare cell, set a few properties and compare rectangles or
 * states, with no widget involved. One test goes through a host widget instead: the host supplies
 * a cell subclass, the widget is grabbed to an image, and single pixels tell which drawing step
 * ran.
 */
#include "Controls/Button.h"
#include "Controls/ImageCell.h"
#include "Controls/SegmentedCell.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A cell that themes one step: its title is a red block, the bezel stays the desktop's.
class RedTitleCell : public ButtonCell
{
public:
    // Copies as its own type, so the replaced title step goes along with the copy.
    std::shared_ptr<Cell> copy() const override { return std::make_shared<RedTitleCell>(*this); }
    // Fills the whole frame it is given, so the title step can be found by colour without
    // depending on fonts or glyph shapes.
    QRectF drawTitle(QPainter& painter, const QString&, const QRectF& frame, QWidget*) const override
    {
        painter.fillRect(frame, Qt::red);
        return frame;
    }
};

class RedTitleButton : public Button
{
protected:
    // The host takes its cell from this hook, which is how the subclass gets into the button
    // without a call to set it.
    std::shared_ptr<Cell> cellClass() const override { return std::make_shared<RedTitleCell>(); }
};

} // namespace

TEST(ButtonCell, ControlSizesTakeTheSystemFontAtTheirPixelSize)
{
    EXPECT_EQ(Cell::systemFontForControlSize(Cell::RegularControlSize).pixelSize(), 13);
    EXPECT_EQ(Cell::systemFontForControlSize(Cell::SmallControlSize).pixelSize(), 11);
    EXPECT_EQ(Cell::systemFontForControlSize(Cell::MiniControlSize).pixelSize(), 9);
    ButtonCell cell;
    cell.setControlSize(Cell::MiniControlSize);
    EXPECT_EQ(cell.font().pixelSize(), 9);
}

TEST(ButtonCell, SubclassReplacesOneDrawingStepThroughTheHostsCellClass)
{
    RedTitleButton button;
    button.buttonCell()->setTitle(QStringLiteral("Title"));
    ASSERT_TRUE(std::dynamic_pointer_cast<RedTitleCell>(button.cell()));
    button.setFixedSize(100, 30);
    const QImage image = button.grab().toImage();
    // Measured from the grabbed image and not from 100 × 30, because a grab on a scaled display
    // has more pixels than the widget has units.
    const QPoint center(image.width() / 2, image.height() / 2);
    EXPECT_EQ(image.pixel(center), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(image.width() / 2, 0), qRgb(255, 0, 0));   // the bezel's edge
}

TEST(ButtonCell, TypesSetTheirMasksAndClicksMoveTheStateOn)
{
    ButtonCell cell;
    EXPECT_EQ(cell.highlightsBy(), ButtonCell::PushInCellMask | ButtonCell::ChangeGrayCellMask);
    EXPECT_FALSE(cell.changesStateOnClick());
    cell.setButtonType(ButtonCell::ToggleButton);
    cell.setAlternateTitle(QStringLiteral("On"));
    cell.setTitle(QStringLiteral("Off"));
    EXPECT_EQ(cell.displayedTitle(), QStringLiteral("Off"));
    // The same cell now shows its alternate title, as a toggle swaps the titles with its state.
    cell.setState(Cell::OnState);
    EXPECT_EQ(cell.displayedTitle(), QStringLiteral("On"));
    cell.setButtonType(ButtonCell::SwitchButton);
    EXPECT_FALSE(cell.isBordered());
    EXPECT_EQ(cell.imagePosition(), ButtonCell::ImageLeft);
    // On, off, mixed, on once mixed is allowed; without it mixed reads as on.
    cell.setAllowsMixedState(true);
    // The cell is still on from the toggle steps above, so the cycle is followed from on.
    EXPECT_EQ(cell.nextState(), Cell::OffState);
    cell.setState(Cell::OffState);
    EXPECT_EQ(cell.nextState(), Cell::MixedState);
    cell.setState(Cell::MixedState);
    EXPECT_EQ(cell.nextState(), Cell::OnState);
    cell.setAllowsMixedState(false);
    cell.setState(Cell::MixedState);
    EXPECT_EQ(cell.state(), Cell::OnState);
}

TEST(ButtonCell, ImageAndTitleShareTheBoundsByImagePosition)
{
    ButtonCell cell;
    // Without a border the bounds are divided with no bezel inset. The image sits at y = (20 - 10)
    // / 2 = 5, at x = 100 - 16 = 84 on the right, and at x = (100 - 16) / 2 = 42 when it stands
    // alone.
    cell.setBordered(false);
    QImage image(16, 10, QImage::Format_ARGB32);
    cell.setImage(image);
    const QRectF bounds(0, 0, 100, 20);
    cell.setImagePosition(ButtonCell::ImageLeft);
    EXPECT_EQ(cell.imageRectForBounds(bounds), QRectF(0, 5, 16, 10));
    EXPECT_EQ(cell.titleRectForBounds(bounds).left(), 16 + ButtonCell::imageTitleSpacing);
    cell.setImagePosition(ButtonCell::ImageRight);
    EXPECT_EQ(cell.imageRectForBounds(bounds), QRectF(84, 5, 16, 10));
    EXPECT_EQ(cell.titleRectForBounds(bounds).right(), 84 - ButtonCell::imageTitleSpacing);
    cell.setImagePosition(ButtonCell::ImageOnly);
    EXPECT_EQ(cell.imageRectForBounds(bounds), QRectF(42, 5, 16, 10));
    EXPECT_TRUE(cell.titleRectForBounds(bounds).isEmpty());
}

TEST(SegmentedCell, AutomaticSegmentsShareWhatFixedWidthsLeave)
{
    SegmentedCell cell;
    cell.setSegmentCount(3);
    // Segment 1 takes 40 of the 100, and the other two share the remaining 60 as 30 each. Starting
    // from the bounds' left edge at 10, the segments begin at 10, 40 and 80.
    cell.segment(1).width = 40;
    const QRectF bounds(10, 0, 100, 20);
    EXPECT_EQ(cell.rectForSegment(0, bounds), QRectF(10, 0, 30, 20));
    EXPECT_EQ(cell.rectForSegment(1, bounds), QRectF(40, 0, 40, 20));
    EXPECT_EQ(cell.rectForSegment(2, bounds), QRectF(80, 0, 30, 20));
    EXPECT_EQ(cell.segmentAtPoint({85, 5}, bounds), 2);
    // x = 5 lies left of the bounds, which start at 10, so no segment is hit.
    EXPECT_EQ(cell.segmentAtPoint({5, 5}, bounds), -1);
}

TEST(ImageCell, ScalesAndAlignsTheImageInsideItsFrame)
{
    ImageCell cell;
    cell.setImage(QImage(40, 20, QImage::Format_ARGB32));
    const QRectF bounds(0, 0, 24, 24);
    // The width decides: 24 / 40 = 0.6, so 20 becomes 12 in height, and (24 - 12) / 2 = 6 centres
    // it.
    EXPECT_EQ(cell.imageRectForBounds(bounds), QRectF(0, 6, 24, 12));   // proportionally down
    cell.setImageScaling(ImageCell::ImageScaleNone);
    cell.setImageAlignment(ImageCell::ImageAlignTopLeft);
    // An unscaled image keeps its size even where it is larger than the bounds.
    EXPECT_EQ(cell.imageRectForBounds(bounds), QRectF(0, 0, 40, 20));
    cell.setImageScaling(ImageCell::ImageScaleAxesIndependently);
    cell.setImageFrameStyle(ImageCell::ImageFrameGrayBezel);
    // The bezel takes 2 from each side, 24 - 4 = 20, and scaling both axes fills what is left, so
    // the alignment no longer matters.
    EXPECT_EQ(cell.imageRectForBounds(bounds), QRectF(2, 2, 20, 20));
}
