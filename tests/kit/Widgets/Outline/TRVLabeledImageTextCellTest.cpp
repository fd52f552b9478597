/*
 * Checks how an outline cell divides its row among label, images, info text and title, and what it
 * then paints. The geometry tests call calcDrawInfo with a style option and read the resulting
 * rectangles back from the cell, with no painter involved. The painting tests draw into an image
 * and sample pixels at the centres of those rectangles, which paint leaves filled in. The last
 * test requires an inline editor to cover the same title rectangle. Expected values are worked out
 * for rows of 200 x 18.
 */
#include "Outline/TRVLabeledImageTextCell.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The row is enabled in both cases, so selection is the one state that differs between the
// options.
QStyleOptionViewItem rowOption(QRect rect, bool selected)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    return option;
}

// Compares red, green and blue separately with a margin of 6 and ignores alpha, which leaves room
// for rounding and antialiasing in painted pixels.
bool isNearCellColor(QColor actual, QColor expected)
{
    const int tolerance = 6;
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace

// A row of 200 x 18 points: the text field's drawing rectangle is (2, 0, 196, 18), so the cap
// radius is 9 and a quarter of the height is 4.5.
TEST(TRVLabeledImageTextCell, LabelTwoIsACapsuleUnselectedAndADotSelected)
{
    // Its pixels are never filled because this test reads rectangles only; just the size of 16 x
    // 16 matters.
    QImage statusImage(16, 16, QImage::Format_ARGB32_Premultiplied);
    struct Case {
        const char* name;
        bool selected;
        bool withStatusImage;
        QRectF labelRect;
        QRectF textRect;
    };
    // An unselected title lies over the capsule: it starts at 2 + 4.5 = 6.5 and is 196 - 9 = 187
    // wide. With the dot it ends at 6.5 + 169.5 = 176, four points before the dot at 180. With the
    // status image it ends at 178, three points before the image at 181.
    const Case cases[] = {
        {"unselected: a capsule over the free width", false, false, QRectF(2, 0, 196, 18), QRectF(6.5, 0, 187, 18)},
        {"selected: a dot at the right end", true, false, QRectF(180, 0, 18, 17), QRectF(6.5, 0, 169.5, 18)},
        {"selected with a status image: no dot", true, true, QRectF(), QRectF(6.5, 0, 171.5, 18)},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        TRVLabeledImageTextCell cell;
        cell.setColorLabelType(2);
        if (example.withStatusImage)
            cell.setStatusImage(statusImage);
        cell.calcDrawInfo(QRectF(0, 0, 200, 18), rowOption(QRect(0, 0, 200, 18), example.selected));
        EXPECT_EQ(cell.labelRect(), example.labelRect);
        EXPECT_EQ(cell.textRect(), example.textRect);
        if (example.withStatusImage) {
            EXPECT_EQ(cell.statusImageRect(), QRectF(181, 0, 16, 16));
        }
    }

    TRVLabeledImageTextCell unlabelled;
    // Numbers outside 1 to 7 give no label. The same cell is used for the three, so each
    // calculation must leave the label rectangle empty, while the title keeps the place it has
    // over a capsule.
    for (const qint32 label : {0, -1, 8}) {
        unlabelled.setColorLabelType(label);
        unlabelled.calcDrawInfo(QRectF(0, 0, 200, 18), rowOption(QRect(0, 0, 200, 18), false));
        EXPECT_TRUE(unlabelled.labelRect().isEmpty()) << label;
        EXPECT_EQ(unlabelled.textRect(), QRectF(6.5, 0, 187, 18)) << label;
    }
}

// The same row without a label: a quarter of the height (4.5) keeps the title from the free width's ends.
TEST(TRVLabeledImageTextCell, ImagesInfoTextAndMiddleAlignmentTakeTheirPlaces)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    QImage rightImage(10, 10, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option = rowOption(QRect(0, 0, 200, 18), false);
    option.font = QFont(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text width independent of the screen's resolution. The metrics
    // below use this same font, so a substituted font would change the expected and the actual
    // values alike.
    option.font.setPixelSize(12);
    const QFontMetricsF metrics(option.font);
    const double info = metrics.horizontalAdvance(QStringLiteral("Info")) + 4;
    // Only the top edge moves; the rectangle stays 18 high. A line height of 14, for example,
    // would give -0.5 + 2 = 1.5.
    const double middleY = -0.5 + (18 - metrics.height()) / 2;
    struct Case
    {
        const char* name;
        std::function<void(TRVLabeledImageTextCell&)> setUp;
        QRectF textRect;
        // Holds a pointer to one of the cell's rectangle getters, which std::function calls on the
        // cell passed to it.
        std::function<QRectF(const TRVLabeledImageTextCell&)> placed;
        QRectF placedRect;
    };
    // An element takes its own width plus 4 from the free 196. The right image's slice is 10 + 4 =
    // 14, so it starts at 198 - 14 = 184 and leaves the title 196 - 14 - 9 = 173.
    const Case cases[] = {
        {"a minimum image width wider than the image widens the slice, the image keeps its size",
         [&](TRVLabeledImageTextCell& cell) {
             // The slice is 30 + 4 = 34 wide though the image has only 16, so the title starts at
             // 2 + 34 + 4.5 = 40.5 and is 196 - 34 - 9 = 153 wide.
             cell.setImage(image);
             cell.setMinImageWidth(30);
         },
         QRectF(40.5, 0, 153, 18), &TRVLabeledImageTextCell::imageRect, QRectF(5, 0, 16, 16)},
        {"an info text stands left of the title",
         [&](TRVLabeledImageTextCell& cell) { cell.setInfoText(QStringLiteral("Info")); },
         QRectF(2 + info + 4.5, 0, 196 - info - 9, 18), &TRVLabeledImageTextCell::infoTextRect, QRectF(2, 0, info, 18)},
        {"a right image takes its slice from the right end, unmoved",
         [&](TRVLabeledImageTextCell& cell) { cell.setRightImage(rightImage); },
         QRectF(6.5, 0, 173, 18), &TRVLabeledImageTextCell::rightImageRect, QRectF(184, 0, 10, 10)},
        {"middle-aligned text moves down by half the room its line leaves",
         [&](TRVLabeledImageTextCell& cell) { cell.setMiddleAlignedText(true); },
         QRectF(6.5, middleY, 187, 18), &TRVLabeledImageTextCell::textRect, QRectF(6.5, middleY, 187, 18)},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        TRVLabeledImageTextCell cell;
        example.setUp(cell);
        cell.calcDrawInfo(QRectF(0, 0, 200, 18), option);
        EXPECT_EQ(cell.textRect(), example.textRect);
        EXPECT_EQ(example.placed(cell), example.placedRect);
    }
}

// Like a text field cell, the cell draws no background until asked; then each image sits on it, and
// a selected row's dot fills only its own area, leaving the title and images drawn before it.
TEST(TRVLabeledImageTextCell, ABackgroundFillsTheImagesAndOnlyTheDotsOwnArea)
{
    QStandardItemModel model;
    // The title is empty, so no glyph can cover a sampled pixel.
    model.appendRow(new QStandardItem(QString()));
    QImage clear(16, 16, QImage::Format_ARGB32_Premultiplied);
    // Fully transparent, so a pixel sampled inside an image shows what was painted beneath it.
    clear.fill(Qt::transparent);
    const QColor background(0, 200, 0);
    for (const bool drawsBackground : {false, true}) {
        SCOPED_TRACE(drawsBackground);
        TRVLabeledImageTextCell cell;
        EXPECT_FALSE(TRVLabeledImageTextCell().drawsBackground());
        cell.setDrawsBackground(drawsBackground);
        cell.setBackgroundColor(background);
        cell.setImage(clear);
        cell.setRightImage(clear);
        QImage row(200, 18, QImage::Format_ARGB32);
        row.fill(Qt::white);
        cell.setColorLabelType(2);
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter painter(&row);
            cell.paint(&painter, rowOption(row.rect(), true), model.index(0, 0));
        }
        // Both sides are truth values: the pixel must have the background colour when drawing it
        // is on, and must not when it is off.
        EXPECT_EQ(isNearCellColor(row.pixelColor(cell.rightImageRect().center().toPoint()), background), drawsBackground);
        EXPECT_EQ(isNearCellColor(row.pixelColor(cell.imageRect().center().toPoint()), background), drawsBackground);
        // The centre of an empty rectangle would point at an unrelated pixel, so the test stops
        // here if there is no dot.
        ASSERT_FALSE(cell.labelRect().isEmpty());
        EXPECT_FALSE(isNearCellColor(row.pixelColor(cell.labelRect().center().toPoint()), background));   // the dot
        EXPECT_FALSE(isNearCellColor(row.pixelColor(cell.textRect().center().toPoint()), background));
    }
}

TEST(TRVLabeledImageTextCell, CapsuleRunsFromTheLabelColourAtTheBottomToItsLightBlendAtTheTop)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QString()));
    TRVLabeledImageTextCell cell;
    cell.setColorLabelType(2);
    QImage row(200, 18, QImage::Format_ARGB32);
    row.fill(Qt::white);
    {
        QPainter painter(&row);
        cell.paint(&painter, rowOption(row.rect(), false), model.index(0, 0));
    }
    const QColor orange(246, 170, 62);
    const QColor lightOrange(250, 212, 158);   // half-way to white
    // Pixel rows 1 and 16 sit at 1/12 of the gradient from either end.
    EXPECT_TRUE(isNearCellColor(row.pixelColor(100, 16), QColor(246, 173, 70))) << row.pixelColor(100, 16).name().toStdString();
    EXPECT_TRUE(isNearCellColor(row.pixelColor(100, 1), QColor(250, 209, 151))) << row.pixelColor(100, 1).name().toStdString();
    // Blue is near 70 at the bottom and 151 at the top, far more than the margin of 6 apart, so an
    // upside-down gradient cannot pass.
    EXPECT_FALSE(isNearCellColor(row.pixelColor(100, 16), lightOrange));
    EXPECT_FALSE(isNearCellColor(row.pixelColor(100, 1), orange));
}

TEST(TRVLabeledImageTextCell, EditorCoversTheTitleOfOneReduction)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Entry")));
    TRVLabeledImageTextCell cell;
    cell.setColorLabelType(2);
    QLineEdit editor;
    cell.updateEditorGeometry(&editor, rowOption(QRect(0, 0, 200, 18), false), model.index(0, 0));
    // toAlignedRect widens to whole pixels: 6.5 to 193.5 becomes 6 to 194, so the editor is 188
    // wide.
    EXPECT_EQ(editor.geometry(), cell.textRect().toAlignedRect());
    // Taking the quarter height off a second time would give a start of 11 and a width of 178.
    EXPECT_EQ(cell.textRect(), QRectF(6.5, 0, 187, 18));
}
