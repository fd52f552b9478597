/*
 * Checks the drawing of the themed pop-up and image cells pixel by pixel. For the pop-up this
 * covers the place and size of its arrows, its side strips, how light its titles are, and its
 * fallback to the application style's combo box when the theme is unknown. For the image cell it
 * covers opacity and orientation. The tests paint into an image over a known fill and then measure
 * it with small helpers: the box of covered pixels, the lightest grey, or single pixels.
 */
#include "ThemedControls/TRVTImageCell.h"
#include "ThemedControls/TRVTPopUpButtonCell.h"
#include "Themes/TRVThemeManager.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

namespace {

// The box of the pixels the painting covered at least half.
QRect coveredBox(const QImage& image)
{
    // Starts null, and uniting a null QRect with a pixel gives just that pixel, so an image with
    // nothing covered returns a null box. The threshold of 128 out of 255 leaves out faint
    // antialiased edges, which would otherwise widen the box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) >= 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

TEST(TRVTPopUpButtonCell, ArrowsSitAtTheRightEndSizedByTheControlSize)
{
    struct Row {
        const char* name;
        Cell::ControlSize size;
        bool isBordered;
        bool pullsDown;
        // Width of the strip at the right end of the rectangle; the arrows are centred in it.
        double areaWidth;
        double halfWidth;
        double halfHeight;   // of the whole drawing: 2b + 2 for a pop-up's pair, b for a pull-down
    };
    // At each control size the bordered area is 10 wider than the borderless one: 21 and 11, 18
    // and 8, 15 and 5. For the height, b = 5 gives a pop-up's pair 2 * 5 + 2 = 12, so half is 6; a
    // regular pull-down has the single arrow's 5, so half is 2.5.
    const Row rows[] = {
        {"regular pop-up, bordered", Cell::RegularControlSize, true, false, 21, 2.5, 6},
        {"regular pull-down, borderless", Cell::RegularControlSize, false, true, 11, 3.5, 2.5},
        {"small pop-up, borderless", Cell::SmallControlSize, false, false, 8, 2.5, 6},
        {"small pull-down, bordered", Cell::SmallControlSize, true, true, 18, 3.5, 2.5},
        {"mini pop-up, bordered", Cell::MiniControlSize, true, false, 15, 2.0, 5},
        {"mini pull-down, borderless", Cell::MiniControlSize, false, true, 5, 2.5, 1.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRVTPopUpButtonCell cell;
        cell.setThemeKey(TRVWhiteThemeKey);
        cell.setControlSize(row.size);
        cell.setBordered(row.isBordered);
        cell.setPullsDown(row.pullsDown);
        QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            cell.drawArrowsInRect(painter, QRectF(0, 0, 100, 40));
        }
        // For the first row the centre is at x = 100 - 10.5 = 89.5 and y = 20, so the drawing
        // should span x from 87 to 92 and y from 14 to 26.
        const QRectF expected(100 - row.areaWidth / 2 - row.halfWidth, 20 - row.halfHeight, 2 * row.halfWidth,
                              2 * row.halfHeight);
        const QRect box = coveredBox(image);
        EXPECT_NEAR(box.left(), expected.left(), 1);
        // QRect::right() is the last pixel inside the box, one less than the edge that
        // QRectF::right() gives, hence the + 1 here and for the bottom.
        EXPECT_NEAR(box.right() + 1, expected.right(), 1);
        EXPECT_NEAR(box.top(), expected.top(), 1);
        EXPECT_NEAR(box.bottom() + 1, expected.bottom(), 1);
        if (!row.pullsDown) {   // the gap between the two arrows
            EXPECT_EQ(qAlpha(image.pixel(int(100 - row.areaWidth / 2), 20)), 0);
        }
    }
}

TEST(TRVTPopUpButtonCell, DrawsFourSideStripsForMaskFifteen)
{
    TRVTPopUpButtonCell cell;
    cell.setBordered(false);
    // Image-only with no image set and no border, so the strips are what is left to paint; the
    // blank centre pixel checked below confirms it.
    cell.setImagePosition(ButtonCell::ImageOnly);
    cell.setThemeKey(TRVGrayThemeKey);
    cell.setBorderSideMask(15);
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        cell.drawWithFrame(painter, QRectF(0, 0, 40, 20), nullptr);
    }
    for (const QPoint point : {QPoint(0, 10), QPoint(39, 10), QPoint(20, 0), QPoint(20, 19)})
        EXPECT_GT(qAlpha(image.pixel(point)), 0) << point.x() << "," << point.y();
    // The first three points lie on the outer edge but within two pixels of a corner, where the
    // strips have not yet begun.
    for (const QPoint point : {QPoint(0, 1), QPoint(39, 18), QPoint(1, 0), QPoint(20, 10)})
        EXPECT_EQ(qAlpha(image.pixel(point)), 0) << point.x() << "," << point.y();
}

namespace {

QImage whiteImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Draws the interior alone, optionally with the y axis pointing up as in a flipped painter.
QImage drawnImageCell(const TRVTImageCell& cell, const QRectF& frame, bool yUp)
{
    QImage image(frame.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (yUp) {
        // Together these send y to height - y, so in a 20 point image 0 lands at the bottom edge.
        // The translation has to come first; the other way round, y would go to -(y + height),
        // outside the image.
        painter.translate(0, image.height());
        painter.scale(1, -1);
    }
    cell.drawInteriorWithFrame(painter, frame, nullptr);
    return image;
}

} // namespace

namespace {

// The lightest grey of the pixels in the rectangle.
int lightestGrey(const QImage& image, const QRect& rect)
{
    // qGray ignores alpha, so the result means something only on an image that started from an
    // opaque fill. An empty rectangle gives 0.
    int lightest = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            lightest = std::max(lightest, qGray(image.pixel(x, y)));
    }
    return lightest;
}

} // namespace

TEST(TRVTPopUpButtonCell, TitlesAreLightOnTheDarkThemes)
{
    // Both limits are inclusive. The disabled row needs a lower limit as well as an upper one: the
    // title must be dimmed but still visible.
    const struct {
        const char* name;
        QString themeKey;
        bool isEnabled;
        int lightestAtLeast;
        int lightestAtMost;
    } rows[] = {
        {"flat dark", TRVFlatDarkThemeKey, true, 230, 255},
        {"HUD", TRVHUDThemeKey, true, 230, 255},
        {"flat dark, disabled: dimmed", TRVFlatDarkThemeKey, false, 80, 180},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TRVTPopUpButtonCell cell;
        cell.addItemWithTitle(QStringLiteral("MMMM"));
        cell.setThemeKey(row.themeKey);
        cell.setBackgroundStyle(Cell::BackgroundStyleDark);
        cell.setEnabled(row.isEnabled);
        QImage image(120, 24, QImage::Format_ARGB32_Premultiplied);
        // From black, only what the cell paints can raise the lightest grey.
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            cell.drawWithFrame(painter, QRectF(image.rect()), nullptr);
        }
        // The title's half, clear of the arrows at the right end.
        const int lightest = lightestGrey(image, QRect(0, 0, 60, 24));
        EXPECT_GE(lightest, row.lightestAtLeast);
        EXPECT_LE(lightest, row.lightestAtMost);
    }
}

TEST(TRVTPopUpButtonCell, WithoutAThemeItDrawsTheStylesComboBoxPressedOrNot)
{
    const QRect frame(0, 0, 120, 26);
    for (const bool isPressed : {false, true}) {
        SCOPED_TRACE(isPressed ? "pressed" : "not pressed");
        TRVTPopUpButtonCell cell;
        cell.setThemeKey(QStringLiteral("NoSuchTheme"));
        cell.addItemWithTitle(QStringLiteral("Pop-up"));
        cell.setHighlighted(isPressed);
        QImage drawn(frame.size(), QImage::Format_ARGB32_Premultiplied);
        // Both images start from the same white, so translucent parts of the style blend to equal
        // colours.
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            cell.drawWithFrame(painter, QRectF(frame), nullptr);
        }

        // What a combo box of the style shows, sunken with its arrow active while pressed.
        QStyle* style = QApplication::style();
        // The option has to match what the cell hands to the style, field by field as far as the
        // style uses them, because the images are compared exactly and without tolerance.
        QStyleOptionComboBox option;
        option.palette = QApplication::palette();
        option.state = QStyle::State_Active | QStyle::State_Enabled;
        option.rect = frame;
        option.fontMetrics = QFontMetrics(Cell::systemFontForControlSize(Cell::RegularControlSize));
        option.editable = false;
        option.frame = true;
        option.subControls = QStyle::SC_All;
        option.activeSubControls = QStyle::SC_None;
        option.iconSize = QSize(16, 16);
        option.currentText = QStringLiteral("Pop-up");
        if (isPressed) {
            option.state |= QStyle::State_Sunken | QStyle::State_On;
            option.activeSubControls = QStyle::SC_ComboBoxArrow;
        }
        QImage expected(frame.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            // The style option carries font metrics but no font, so the font for the label has to
            // be set on the painter.
            painter.setFont(Cell::systemFontForControlSize(Cell::RegularControlSize));
            painter.setPen(option.palette.color(QPalette::Text));
            // The frame comes first; drawn after the label, it could cover the text.
            style->drawComplexControl(QStyle::CC_ComboBox, &option, &painter);
            style->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter);
        }
        EXPECT_EQ(drawn, expected);
    }
}

TEST(TRVTImageCell, OpacityFollowsThemeStyleAndState)
{
    struct Row {
        const char* name;
        QString themeKey;
        Cell::BackgroundStyle style;
        bool isEnabled;
        double opacity;
    };
    // The disabled rows give 0.2 whatever the background style, so being disabled outweighs the
    // 1.0 that the grey theme gives on dark.
    const Row rows[] = {
        {"grey, light", TRVGrayThemeKey, Cell::BackgroundStyleLight, true, 0.6},
        {"grey, dark", TRVGrayThemeKey, Cell::BackgroundStyleDark, true, 1.0},
        {"grey, disabled", TRVGrayThemeKey, Cell::BackgroundStyleDark, false, 0.2},
        {"HUD, light", TRVHUDThemeKey, Cell::BackgroundStyleLight, true, 0.7},
        {"white, disabled", TRVWhiteThemeKey, Cell::BackgroundStyleLight, false, 0.2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRVTImageCell cell;
        cell.setImage(whiteImage(QSize(4, 4)));
        cell.setThemeKey(row.themeKey);
        cell.setBackgroundStyle(row.style);
        cell.setEnabled(row.isEnabled);
        const QImage image = drawnImageCell(cell, QRectF(0, 0, 10, 10), false);
        // The source is opaque white, so the alpha at the centre is the opacity itself: 0.6 gives
        // 153 and 0.2 gives 51. The tolerance allows for rounding.
        EXPECT_NEAR(qAlpha(image.pixel(5, 5)), row.opacity * 255, 1.5);
    }
}

TEST(TRVTImageCell, StretchesTheImageUprightWhicheverWayYRuns)
{
    // Top row red, bottom row blue.
    QImage source(1, 2, QImage::Format_ARGB32_Premultiplied);
    source.setPixel(0, 0, qRgb(255, 0, 0));
    source.setPixel(0, 1, qRgb(0, 0, 255));
    TRVTImageCell cell;
    cell.setImage(source);
    cell.setThemeKey(TRVGrayThemeKey);
    // On a dark background the grey theme draws at full opacity, so the source colours can be
    // compared exactly.
    cell.setBackgroundStyle(Cell::BackgroundStyleDark);
    for (const bool yUp : {false, true}) {
        SCOPED_TRACE(yUp ? "y up" : "y down");
        const QImage image = drawnImageCell(cell, QRectF(0, 0, 40, 20), yUp);
        // The points lie near the four corners, which shows that the 1 by 2 source fills the
        // frame, and far from the middle, where scaling may mix red and blue.
        EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(38, 2), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(1, 18), qRgb(0, 0, 255));
        EXPECT_EQ(image.pixel(38, 17), qRgb(0, 0, 255));
    }
    // With no image set the cell must leave the fill untouched, even under a known theme.
    TRVTImageCell empty;
    empty.setThemeKey(TRVGrayThemeKey);
    EXPECT_EQ(drawnImageCell(empty, QRectF(0, 0, 4, 4), false).pixel(1, 1), qRgba(0, 0, 0, 0));
}
